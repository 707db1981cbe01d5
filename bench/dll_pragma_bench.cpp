// The pragma check as the host runs it: plchook.dll loaded by name, HDllCheckPragma called through
// its export. Beside it in the same run, a plain baseline: the text raised with CharUpperBuffA in a
// copy, then strstr for every key the check looks for.
//
//   dll_pragma_bench [--dll PATH] [--ms N]
//
// --ms is the time each case is measured for, per implementation (default 400); every figure is the
// median of five rounds.
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "plchook.h"
#include "pragma_corpus.h"
#include "win32_handles.h"

namespace {

using CheckPragmaFn = int32_t __cdecl(PlcHookUnused, PlcHookUnused, PlcHookUnused, const char*,
                                      int32_t*, PragmaMessage*);

// The keys the check searches for, upper case.
const char* const kKeys[] = {"PARAMETER LIST", "SUBINDEX=",     "INSTANCE LIST", "TEMPLATE=ARRAY",
                             "BASESUBINDEX=",  "SELECTTEXT=\"", "VALUE='",       "MININTERN=",
                             "MAXINTERN=",     "MIN=",          "MAX=",          "VALUE="};

double Seconds(LARGE_INTEGER from, LARGE_INTEGER to) {
  static const double frequency = [] {
    LARGE_INTEGER f;
    ::QueryPerformanceFrequency(&f);
    return static_cast<double>(f.QuadPart);
  }();
  return static_cast<double>(to.QuadPart - from.QuadPart) / frequency;
}

struct Baseline {
  std::vector<char> copy;

  int32_t Check(const std::string& text) {
    copy.assign(text.c_str(), text.c_str() + text.size() + 1);
    ::CharUpperBuffA(copy.data(), static_cast<DWORD>(text.size()));
    int32_t found = 0;
    for (const char* key : kKeys) found += std::strstr(copy.data(), key) != nullptr ? 1 : 0;
    return found;
  }
};

volatile int32_t gSink;

// Nanoseconds per check of `run` over `texts`, the median of five rounds of about `ms` / 5 each.
template <class Run>
double NsPerCheck(const std::vector<std::string>& texts, double ms, Run run) {
  // Calibrate: enough passes over the texts for a round of the wanted length.
  long passes = 1;
  for (;;) {
    LARGE_INTEGER a, b;
    ::QueryPerformanceCounter(&a);
    for (long p = 0; p < passes; ++p) {
      for (const std::string& t : texts) gSink = run(t);
    }
    ::QueryPerformanceCounter(&b);
    const double s = Seconds(a, b);
    if (s * 1000.0 >= ms / 5.0 || passes > (1L << 28)) break;
    passes = s <= 0 ? passes * 16
                    : (std::max)(passes + 1,
                                 static_cast<long>(passes * (ms / 5.0) / (s * 1000.0) * 1.1));
  }
  double rounds[5];
  for (double& r : rounds) {
    LARGE_INTEGER a, b;
    ::QueryPerformanceCounter(&a);
    for (long p = 0; p < passes; ++p) {
      for (const std::string& t : texts) gSink = run(t);
    }
    ::QueryPerformanceCounter(&b);
    r = Seconds(a, b) * 1e9 / static_cast<double>(passes) / static_cast<double>(texts.size());
  }
  std::sort(rounds, rounds + 5);
  return rounds[2];
}

}  // namespace

int main(int argc, char** argv) {
  std::string dllPath = "plchook.dll";
  double ms = 400;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--dll" && i + 1 < argc) {
      dllPath = argv[++i];
    } else if (arg == "--ms" && i + 1 < argc) {
      ms = std::atof(argv[++i]);
    } else {
      std::fprintf(stderr, "usage: dll_pragma_bench [--dll PATH] [--ms N]\n");
      return 2;
    }
  }
  plchook::Module dll(::LoadLibraryA(dllPath.c_str()));
  if (!dll) {
    std::fprintf(stderr, "dll_pragma_bench: cannot load %s (error %lu)\n", dllPath.c_str(),
                 ::GetLastError());
    return 2;
  }
  auto* check = reinterpret_cast<CheckPragmaFn*>(
      reinterpret_cast<void*>(::GetProcAddress(dll.get(), "HDllCheckPragma")));
  if (check == nullptr) {
    std::fprintf(stderr, "dll_pragma_bench: %s does not export HDllCheckPragma\n", dllPath.c_str());
    return 2;
  }

  PragmaMessage records[PLCHOOK_PRAGMA_MAX_MESSAGES];
  auto viaDll = [&](const std::string& t) {
    int32_t count = 0;
    return check(0, 0, 0, t.c_str(), &count, records) + count;
  };
  Baseline baseline;
  auto viaBaseline = [&](const std::string& t) { return baseline.Check(t); };

  struct Case {
    std::string name;
    std::vector<std::string> texts;
  };
  std::vector<Case> cases = {
      {"short", {pragma_corpus::kShort}},
      {"typical", {pragma_corpus::kTypical}},
      {"long 64 KiB", {pragma_corpus::Long(64 * 1024)}},
      {"corpus", pragma_corpus::Declarations(4000)},
  };
  for (std::size_t bytes : {1024u, 4096u, 16384u}) {
    cases.push_back(
        {"long " + std::to_string(bytes / 1024) + " KiB", {pragma_corpus::Long(bytes)}});
  }

  std::printf("HDllCheckPragma through the export of %s, ANSI code page %u\n", dllPath.c_str(),
              ::GetACP());
  std::printf("%-12s %8s %10s %8s %10s %7s\n", "case", "bytes", "dll ns", "dll MB/s", "base ns",
              "ratio");
  for (const Case& c : cases) {
    std::size_t bytes = 0;
    for (const std::string& t : c.texts) bytes += t.size();
    const double mean = static_cast<double>(bytes) / static_cast<double>(c.texts.size());
    const double dllNs = NsPerCheck(c.texts, ms, viaDll);
    const double baseNs = NsPerCheck(c.texts, ms, viaBaseline);
    std::printf("%-12s %8.0f %10.1f %8.0f %10.1f %7.3f\n", c.name.c_str(), mean, dllNs,
                mean / dllNs * 1e3, baseNs, dllNs / baseNs);
  }
  std::printf("(bytes: mean length; ns: per check, median of 5 rounds; ratio: dll / baseline)\n");
  return 0;
}
