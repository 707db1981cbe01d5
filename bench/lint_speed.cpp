// The lint's speed against the tools that read the same bytes:
//   lint_speed PLCHOOK_LINT WORK [ROUNDS]
// makes the inputs in WORK (a clean 100 MB source, the same as 2,000 files in a folder tree and
// as 2,000 object files with the text in CDATA, a tree shaped as repositories are (3,000 files in
// 885 folders, few files each), a flat folder of 200,000 small files, 250,000 findings one a line),
// runs each command and its floor in turn ROUNDS times (default 7;
// the lint with every processor unless told one),
// and prints the best wall time of each, their ratio and the lint's peak memory. A benchmark, not a
// test: it fails only when a command does.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

extern char** environ;

namespace {

constexpr std::size_t kCleanBytes = 100'000'000;
constexpr std::size_t kTreeFiles = 2000;
constexpr std::size_t kRealFiles = 3000, kRealFolders = 885, kRealFileBytes = 8000;
constexpr std::size_t kFlatFiles = 200'000, kFlatFileBytes = 400;
constexpr std::size_t kFindings = 250'000;

// The same text on every machine: a small generator of our own.
class Random {
 public:
  std::uint32_t Next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 7;
    state_ ^= state_ << 17;
    return static_cast<std::uint32_t>(state_ >> 11);
  }
  std::size_t Below(std::size_t n) { return Next() % n; }

 private:
  std::uint64_t state_ = 0x5eed1;
};

// Ordinary declarations: types, initial values, comments of both kinds, strings, and a pragma
// the check passes on one line in twenty.
std::string CleanLine(Random& random, std::size_t i) {
  static const char* const types[] = {"INT", "DINT", "BOOL", "REAL", "WORD", "TIME"};
  std::string line = "    station_" + std::to_string(i) + " : " + types[random.Below(6)];
  switch (random.Below(5)) {
    case 0:
      line += " := " + std::to_string(random.Below(10000)) + ";";
      break;
    case 1:
      line += "; (* the value of station " + std::to_string(random.Below(100)) + " *)";
      break;
    case 2:
      line += "; // set by the cell controller";
      break;
    case 3:
      line = "    name_" + std::to_string(i) + " : STRING := 'conveyor belt $'A$'';";
      break;
    default:
      line += ";";
  }
  if (i % 20 == 0) line += " {MIN=0 MAX=100 value=5}";
  return line + "\n";
}

bool WriteFile(const std::string& path, const std::string& text) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  const bool ok = std::fwrite(text.data(), 1, text.size(), file) == text.size();
  return std::fclose(file) == 0 && ok;
}

bool MakeInputs(const std::string& work) {
  Random random;
  std::string clean = "VAR_GLOBAL\n";
  for (std::size_t i = 0; clean.size() < kCleanBytes; ++i) clean += CleanLine(random, i);
  clean += "END_VAR\n";
  if (!WriteFile(work + "/clean.st", clean)) return false;
  // The same bytes as files of whole lines, 20 folders of 100.
  const std::string tree = work + "/tree";
  ::mkdir(tree.c_str(), 0755);
  const std::size_t piece = clean.size() / kTreeFiles;
  std::size_t start = 0;
  for (std::size_t f = 0; f < kTreeFiles; ++f) {
    const std::size_t end =
        f + 1 == kTreeFiles ? clean.size() : clean.find('\n', (f + 1) * piece) + 1;
    const std::string folder = tree + "/unit" + std::to_string(f / 100);
    ::mkdir(folder.c_str(), 0755);
    if (!WriteFile(folder + "/part" + std::to_string(f) + ".st",
                   clean.substr(start, end - start))) {
      return false;
    }
    start = end;
  }
  // The same files again as object files, the text in CDATA.
  const std::string objects = work + "/objects";
  ::mkdir(objects.c_str(), 0755);
  start = 0;
  for (std::size_t f = 0; f < kTreeFiles; ++f) {
    const std::size_t end =
        f + 1 == kTreeFiles ? clean.size() : clean.find('\n', (f + 1) * piece) + 1;
    const std::string folder = objects + "/unit" + std::to_string(f / 100);
    ::mkdir(folder.c_str(), 0755);
    const std::string object =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<TcPlcObject>\n  <GVL Name=\"G\">\n"
        "    <Declaration><![CDATA[" +
        clean.substr(start, end - start) + "]]></Declaration>\n  </GVL>\n</TcPlcObject>\n";
    if (!WriteFile(folder + "/part" + std::to_string(f) + ".TcGVL", object)) return false;
    start = end;
  }
  // As repositories hold their sources: many folders, each a child of one of the last few made
  // (so some deep, most shallow), a few files in each, and other files beside them.
  const std::string real = work + "/real";
  std::vector<std::string> folders{real};
  ::mkdir(real.c_str(), 0755);
  while (folders.size() < kRealFolders) {
    const std::size_t recent = std::min<std::size_t>(folders.size(), 40);
    const std::string folder = folders[folders.size() - 1 - random.Below(recent)] + "/lib" +
                               std::to_string(folders.size());
    ::mkdir(folder.c_str(), 0755);
    folders.push_back(folder);
  }
  start = 0;
  for (std::size_t f = 0; f < kRealFiles; ++f) {
    const std::size_t size = kRealFileBytes / 2 + random.Below(kRealFileBytes);
    if (start + 2 * size > clean.size()) start = 0;
    const std::size_t end = clean.find('\n', start + size) + 1;
    const std::string& folder = folders[random.Below(folders.size())];
    if (!WriteFile(folder + "/fb" + std::to_string(f) + ".st", clean.substr(start, end - start)) ||
        (f % 3 == 0 && !WriteFile(folder + "/README" + std::to_string(f) + ".md", "notes\n"))) {
      return false;
    }
    start = end;
  }
  const std::string flat = work + "/flat";
  ::mkdir(flat.c_str(), 0755);
  start = 0;
  for (std::size_t f = 0; f < kFlatFiles; ++f) {
    if (start + 2 * kFlatFileBytes > clean.size()) start = 0;
    const std::size_t end = clean.find('\n', start + kFlatFileBytes) + 1;
    if (!WriteFile(flat + "/s" + std::to_string(f) + ".st", clean.substr(start, end - start))) {
      return false;
    }
    start = end;
  }
  std::string findings;
  for (std::size_t i = 0; i < kFindings; ++i) findings += "{MIN=x}\n";
  return WriteFile(work + "/findings.st", findings);
}

struct Run {
  double seconds;
  long peakKiB;
  int status;
};

Run Start(const std::vector<std::string>& command, const std::string& output) {
  std::vector<char*> argv;
  for (const std::string& arg : command) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  const auto start = std::chrono::steady_clock::now();
  pid_t pid;
  if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
    std::fprintf(stderr, "lint_speed: cannot start %s\n", argv[0]);
    std::exit(2);
  }
  int status = 0;
  struct rusage usage {};
  ::wait4(pid, &status, 0, &usage);
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  posix_spawn_file_actions_destroy(&actions);
  return {took.count(), usage.ru_maxrss, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

struct Pair {
  const char* work;
  std::vector<std::string> lint;
  int lintStatus;
  std::vector<std::string> floor;
  const char* floorName;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: lint_speed PLCHOOK_LINT WORK [ROUNDS]\n");
    return 2;
  }
  const std::string lint = argv[1], work = argv[2];
  const int rounds = argc > 3 ? std::max(1, std::atoi(argv[3])) : 7;
  ::mkdir(work.c_str(), 0755);
  struct stat made;
  // Made again when one is missing (the findings last of all).
  if (::stat((work + "/findings.st").c_str(), &made) != 0 ||
      ::stat((work + "/flat").c_str(), &made) != 0) {
    // Made by a child, so that this process stays small: a child started later inherits its
    // parent's peak memory as its own starting peak.
    const pid_t maker = ::fork();
    if (maker == 0) ::_exit(MakeInputs(work) ? 0 : 1);
    int status = 1;
    ::waitpid(maker, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      std::fprintf(stderr, "lint_speed: cannot write the inputs in %s\n", work.c_str());
      return 2;
    }
  }
  const std::string clean = work + "/clean.st", tree = work + "/tree", objects = work + "/objects",
                    real = work + "/real", flat = work + "/flat", findings = work + "/findings.st",
                    report = work + "/report";
  const std::vector<Pair> pairs = {
      {"clean 100 MB source", {lint, clean}, 0, {"wc", "-l", clean}, "wc -l"},
      {"the same as 2,000 files", {lint, tree}, 0, {"grep", "-rc", "{", tree}, "grep -rc '{'"},
      {"2,000 CDATA object files", {lint, objects}, 0, {lint, tree}, "the same as 2,000 files"},
      {"3,000 in 885 folders", {lint, real}, 0, {"grep", "-rc", "{", real}, "grep -rc '{'"},
      {"200,000 in one folder", {lint, flat}, 0, {"grep", "-rc", "{", flat}, "grep -rc '{'"},
      {"250,000 findings, text", {lint, findings}, 1, {lint, clean}, "the clean scan"},
      // What a finding costs apart from the threads: both on one.
      {"the same on one thread",
       {lint, "--jobs", "1", findings},
       1,
       {lint, "--jobs", "1", clean},
       "the clean scan, one thread"},
      {"250,000 findings, SARIF",
       {lint, "--format", "sarif", findings},
       1,
       {lint, clean},
       "the clean scan"},
      {"250,000 findings, JSON",
       {lint, "--format", "json", findings},
       1,
       {lint, clean},
       "the clean scan"},
  };
  std::printf("%-26s %10s %10s %-28s %7s %9s\n", "work", "lint", "floor", "(floor)", "ratio",
              "peak");
  for (const Pair& pair : pairs) {
    double lintBest = 1e9, floorBest = 1e9;
    long peak = 0;
    for (int round = 0; round < rounds; ++round) {
      const Run l = Start(pair.lint, report);
      if (l.status != pair.lintStatus) {
        std::fprintf(stderr, "lint_speed: %s: exit status %d, expected %d\n", pair.work, l.status,
                     pair.lintStatus);
        return 1;
      }
      const Run f = Start(pair.floor, report + ".floor");
      lintBest = std::min(lintBest, l.seconds);
      floorBest = std::min(floorBest, f.seconds);
      peak = std::max(peak, l.peakKiB);
    }
    std::printf("%-26s %8.3f s %8.3f s %-28s %6.2f x %5ld MiB\n", pair.work, lintBest, floorBest,
                pair.floorName, lintBest / floorBest, peak / 1024);
  }
  return 0;
}
