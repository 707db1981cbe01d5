#include "lint_run.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <functional>
#include <iterator>
#include <memory>
#include <mutex>
#include <set>
#include <system_error>
#include <thread>
#include <unordered_map>

#include "baseline.h"
#include "baseline_index.h"
#include "lint_document.h"
#include "options.h"
#include "pragma/rules.h"

namespace plchook::lint {
namespace {

std::vector<std::string> SplitExtensions(const std::string& list) {
  std::vector<std::string> items;
  std::size_t start = 0;
  while (start <= list.size()) {
    const std::size_t comma = std::min(list.find(',', start), list.size());
    std::string item = list.substr(start, comma - start);
    if (!item.empty() && item[0] == '.') item.erase(0, 1);
    if (!item.empty()) items.push_back(item);
    start = comma + 1;
  }
  return items;
}

char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool HasExtension(const std::string& name, const std::vector<std::string>& extensions) {
  const std::size_t dot = name.find_last_of('.');
  if (dot == std::string::npos) return false;
  const std::string ext = name.substr(dot + 1);
  return std::any_of(extensions.begin(), extensions.end(), [&](const std::string& wanted) {
    return wanted.size() == ext.size() &&
           std::equal(ext.begin(), ext.end(), wanted.begin(),
                      [](char a, char b) { return AsciiLower(a) == AsciiLower(b); });
  });
}

std::string Joined(const std::string& folder, const std::string& name) {
  const bool separated = !folder.empty() && (folder.back() == '/' || folder.back() == '\\');
  return folder.empty() || separated ? folder + name : folder + "/" + name;
}

// What the run does, in the order of its report: lint a file, or report what went wrong.
struct Item {
  explicit Item(std::string file, std::string what = {}, std::string_view folder = {})
      : path(std::move(file)), error(std::move(what)), root(folder) {}
  std::string path;
  std::string error;                 // not empty: this, instead of a file
  std::unique_ptr<SourceText> read;  // standard input, read before the others start
  bool readOk = false;
  std::string readReason;
  std::string_view root;  // the folder it was found in; empty when named itself
};

struct Walk {
  std::string_view root;
  const std::vector<std::string>& extensions;
  SourceFiles& files;
  std::vector<Item>& items;
  std::set<std::string> walked;  // folder identities
  std::size_t found = 0;

  void Error(const std::string& file, const std::string& text) { items.emplace_back(file, text); }

  void Collect(const std::string& folder) {
    // A folder met again through a link has been walked: so a loop of links ends.
    if (const std::string id = files.Identity(folder); !id.empty() && !walked.insert(id).second) {
      return;
    }
    FolderListing listing;
    std::string reason;
    if (!files.List(folder, listing, reason)) {
      Error(folder, "cannot list " + DisplayName(folder) + ": " + reason);
      return;
    }
    const auto isSource = [&](const std::string& n) { return HasExtension(n, extensions); };
    std::vector<std::string> names;
    std::copy_if(listing.files.begin(), listing.files.end(), std::back_inserter(names), isSource);
    for (const std::string& name : listing.others) {
      if (isSource(name)) names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    std::sort(listing.folders.begin(), listing.folders.end());
    const std::set<std::string> others(listing.others.begin(), listing.others.end());
    for (const std::string& name : names) {
      const std::string path = Joined(folder, name);
      if (others.count(name) != 0) {
        Error(path, "cannot read " + DisplayName(path) + ": " + kNotRegularFile);
      } else {
        items.emplace_back(path, std::string(), root);
        ++found;
      }
    }
    for (const std::string& name : listing.folders) Collect(Joined(folder, name));
  }
};

std::vector<Item> MakeItems(const LintArguments& args, SourceFiles& files) {
  std::vector<Item> items;
  for (const std::string& path : args.paths) {
    if (path == "-") {
      // Read here, in the order given: a second - reads what the first left.
      Item item(path);
      item.read = std::make_unique<SourceText>();
      item.readOk = files.Read(path, *item.read, item.readReason);
      items.push_back(std::move(item));
      continue;
    }
    if (!files.IsDirectory(path)) {
      items.emplace_back(path);
      continue;
    }
    const std::size_t before = items.size();
    Walk walk{path, args.extensions, files, items, {}, 0};
    walk.Collect(path);
    if (items.size() == before) {
      items.emplace_back(
          path, "no IEC source files (" + args.extensionList + ") in " + DisplayName(path));
    }
  }
  return items;
}

// An item's findings in parts, in order; with the report's text of each when a worker wrote it.
struct Parts {
  std::vector<LintResult> results;
  std::vector<std::string> written;

  // What they hold, about.
  std::size_t Bytes() const {
    std::size_t bytes = 0;
    for (const LintResult& r : results) {
      bytes += r.findings.capacity() * sizeof(Finding) + r.texts.capacity();
    }
    for (const std::string& w : written) bytes += w.capacity();
    return bytes;
  }
};

// One thread's part of a run.
struct Worker {
  const LintContext& context;
  const LintChoices& choices;
  const SourceReading& reading;
  SourceFiles& files;
  LintScratch scratch;
  SourceText text;

  // The item's parts, in order.
  std::unique_ptr<Parts> Do(Item& item) {
    auto parts = std::make_unique<Parts>();
    const auto error = [&](std::string reason) {
      parts->results.clear();
      parts->results.emplace_back().errors.push_back({item.path, std::move(reason)});
    };
    if (!item.error.empty()) {
      error(item.error);
      return parts;
    }
    SourceText* source = item.read != nullptr ? item.read.get() : &text;
    std::string reason = item.readReason;
    const bool read = item.read != nullptr ? item.readOk : files.Read(item.path, text, reason);
    if (!read) {
      error("cannot read " + DisplayName(item.path) + ": " + reason);
    } else if (LintDocument(item.path == "-" ? "<stdin>" : item.path,
                            item.path == "-" ? SourceReader::Plain : ReaderOf(item.path),
                            source->View(), reading, context, choices, parts->results,
                            scratch) == DocumentOutcome::PassedOver) {
      // Met in a walk, it is one of the folder's other XML files; named, it was meant as a source.
      if (item.root.empty()) {
        error("cannot check " + DisplayName(item.path) + ": it is no PLCopen XML file");
      } else {
        parts->results.emplace_back().passedOver = 1;
      }
    }
    if (!source->Release()) {
      error("cannot read " + DisplayName(item.path) + ": it was cut short while it was read");
    }
    return parts;
  }
};

// A comma-separated list of rule ids, each marked in `marked`.
std::string MarkRules(const std::string& option, const std::string& list,
                      std::vector<bool>& marked) {
  marked.assign(Rules().size(), false);
  std::size_t start = 0;
  while (start <= list.size()) {
    const std::size_t comma = std::min(list.find(',', start), list.size());
    const std::string id = list.substr(start, comma - start);
    start = comma + 1;
    const std::size_t rule = RuleIndexOfId(id);
    if (rule == Rules().size()) {
      return option + ": '" + id + "' is no rule id (--list-rules lists them)";
    }
    marked[rule] = true;
  }
  return {};
}

// The run's threads. Each takes the next item, in order, and leaves its parts in the item's slot,
// from which one thread hands them on in that order. So that memory stays flat they take no
// new item while the parts not yet handed on hold much, or are many items ahead; a window of
// items much wider than the threads keeps one held up on an item from holding up the rest. A thread
// with a large source lends its stretches to the others (Lender), which take those first; threads
// beyond one an item start only for that.
class Crew {
 public:
  using Body = std::function<void(Crew&)>;
  Crew(std::size_t items, unsigned width, Body body)
      : width_(width),
        ahead_(64 * static_cast<std::size_t>(width)),
        slots_(items),
        body_(std::move(body)) {
    lender_.width = width;
    lender_.forEach = [this](std::size_t count, const std::function<void(std::size_t)>& task) {
      ForEach(count, task);
    };
  }
  Crew(const Crew&) = delete;
  Crew& operator=(const Crew&) = delete;
  ~Crew() { Stop(); }

  const Parallel& Lender() const { return lender_; }

  // One thread an item, up to the width; each goes to work as soon as it has started. False
  // when not one could start: then no item is taken here, and the caller does them all.
  bool Start() {
    const std::size_t count =
        std::min<std::size_t>(width_, std::max<std::size_t>(slots_.size(), 1));
    const std::lock_guard<std::mutex> lock(mutex_);
    for (std::size_t i = 0; i < count && Grow(i + 1); ++i) {
      mutex_.unlock();
      mutex_.lock();
    }
    if (threads_.empty()) next_ = slots_.size();
    return !threads_.empty();
  }

  // A thread's loop: `item(i)` makes item i's parts.
  template <class Item>
  void Work(Item item) {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      work_.wait(lock, [&] { return over_ || !batches_.empty() || ItemReady(); });
      if (!batches_.empty()) {
        RunTask(*batches_.front(), lock);
      } else if (ItemReady()) {
        const std::size_t i = next_++;
        lock.unlock();
        std::unique_ptr<Parts> done = item(i);
        const std::size_t bytes = done->Bytes();
        lock.lock();
        held_ += bytes;
        slots_[i] = std::move(done);
        if (i == handed_) {
          lock.unlock();
          parts_.notify_one();
          lock.lock();
        }
      } else {
        return;
      }
    }
  }

  // Item i's parts, once made; items are taken in order.
  std::unique_ptr<Parts> Take(std::size_t i) {
    std::unique_lock<std::mutex> lock(mutex_);
    parts_.wait(lock, [&] { return slots_[i] != nullptr; });
    handed_ = i + 1;
    std::unique_ptr<Parts> done = std::move(slots_[i]);
    held_ -= std::min(held_, done->Bytes());
    // More items may be taken, by threads that wait for that or by those at work.
    const bool more = ItemReady();
    lock.unlock();
    if (more) work_.notify_one();
    return done;
  }

  // Once every item is taken: no thread lends stretches any more, and none is started.
  void Stop() {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      if (over_) return;
      over_ = true;
    }
    work_.notify_all();
    for (std::thread& thread : threads_) thread.join();
  }

 private:
  struct Batch {
    const std::function<void(std::size_t)>* task;
    std::size_t count, next, done;
  };

  bool ItemReady() const {
    return next_ < slots_.size() && next_ < handed_ + ahead_ && held_ < kHeldBytes;
  }

  // False when the system would start no more threads: the run goes on with those it has.
  bool Grow(std::size_t count) {
    try {
      while (threads_.size() < count) threads_.emplace_back([this] { body_(*this); });
    } catch (const std::system_error&) {
      return false;
    }
    return true;
  }

  // One task of `batch`; the lock is held before and after.
  void RunTask(Batch& batch, std::unique_lock<std::mutex>& lock) {
    const std::size_t i = batch.next++;
    if (batch.next == batch.count) {
      batches_.erase(std::find(batches_.begin(), batches_.end(), &batch));
    }
    lock.unlock();
    (*batch.task)(i);
    lock.lock();
    if (++batch.done == batch.count) finished_.notify_all();
  }

  void ForEach(std::size_t count, const std::function<void(std::size_t)>& task) {
    if (count == 0) return;
    Batch batch{&task, count, 0, 0};
    std::unique_lock<std::mutex> lock(mutex_);
    batches_.push_back(&batch);
    Grow(width_);
    lock.unlock();
    work_.notify_all();
    lock.lock();
    while (batch.next < batch.count) RunTask(batch, lock);
    finished_.wait(lock, [&] { return batch.done == batch.count; });
  }

  static constexpr std::size_t kHeldBytes = std::size_t{64} << 20;
  const unsigned width_;
  const std::size_t ahead_;
  std::vector<std::unique_ptr<Parts>> slots_;
  Body body_;
  Parallel lender_;
  std::mutex mutex_;
  std::condition_variable work_;      // for the threads: an item or a stretch to take, or the end
  std::condition_variable parts_;     // for the one who hands parts on
  std::condition_variable finished_;  // for a lender: its stretches are done
  std::deque<Batch*> batches_;        // those with tasks not yet taken
  std::size_t next_ = 0, handed_ = 0;
  std::size_t held_ = 0;  // bytes in the slots
  bool over_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace

const char kLintOptionsHelp[] =
    "  --encoding E       what a source without a BOM or XML declaration is in: auto (default:\n"
    "                     UTF-8 when it is UTF-8 with a character past ASCII, else the ANSI\n"
    "                     code page), ansi or utf-8\n"
    "  --no-nested-comments\n"
    "                     block comments do not nest, whatever an export's header says\n"
    "  --select RULES     report only the findings of these rules (ids, comma-separated);\n"
    "                     unclosed-comment and unclosed-pragma are always reported\n"
    "  --ignore RULES     make no findings of these rules\n"
    "  --list-rules       every rule id with its summary, in the words of --format, and exit\n"
    "  --baseline FILE    leave out the findings FILE holds (known) and report the new ones;\n"
    "                     its entries of files read but not met are counted and named as fixed\n"
    "  --write-baseline FILE\n"
    "                     write the run's findings to FILE, to commit; they are known for\n"
    "                     this run; with --baseline, only the known ones still met (it shrinks);\n"
    "                     the entries of files the run did not read are kept\n"
    "A comment 'plchook-lint: ignore RULE[,RULE...]' (in any case) on a finding's line, or\n"
    "alone on the line above it, suppresses its findings of those rules; one that names an\n"
    "unknown rule or suppresses nothing is a finding. An unclosed comment or pragma, after\n"
    "which the rest of its file was not checked, is neither suppressed nor baselined.\n";

std::string ParseLintArguments(const std::vector<std::string>& args,
                               const std::vector<std::string>& extraValued, LintArguments& parsed) {
  std::vector<std::string> valued = {"--format", "--output",   "--extensions",     "--select",
                                     "--ignore", "--baseline", "--write-baseline", "--encoding"};
  valued.insert(valued.end(), extraValued.begin(), extraValued.end());
  Options options;
  if (std::string wrong = ParseOptions(
          args, valued, {"--nested-comments", "--no-nested-comments", "--list-rules"}, options);
      !wrong.empty()) {
    return wrong;
  }
  if (options.Has("--nested-comments") && options.Has("--no-nested-comments")) {
    return "--nested-comments and --no-nested-comments say the opposite";
  }
  parsed.nestedComments = options.Has("--nested-comments");
  parsed.nestingGiven = parsed.nestedComments || options.Has("--no-nested-comments");
  parsed.listRules = options.Has("--list-rules");
  std::vector<bool> selected, ignored;
  for (const auto& [name, value] : options.values) {
    if (name == "--format") {
      const ReportFormat* format = FindFormat(value);
      if (format == nullptr) return "--format is " + FormatNames(false) + ", not '" + value + "'";
      parsed.format = *format;
    } else if (name == "--output") {
      parsed.output = value;
    } else if (name == "--extensions") {
      parsed.extensionList = value;
      parsed.extensions = SplitExtensions(value);
      if (parsed.extensions.empty()) return "--extensions names no extension";
    } else if (name == "--select" || name == "--ignore") {
      std::vector<bool>& marked = name == "--select" ? selected : ignored;
      if (std::string wrong = MarkRules(name, value, marked); !wrong.empty()) return wrong;
    } else if (name == "--encoding") {
      if (value == "auto") {
        parsed.encoding = EncodingChoice::Auto;
      } else if (value == "ansi") {
        parsed.encoding = EncodingChoice::Ansi;
      } else if (value == "utf-8") {
        parsed.encoding = EncodingChoice::Utf8;
      } else {
        return "--encoding is auto, ansi or utf-8, not '" + value + "'";
      }
    } else if (name == "--baseline") {
      parsed.baseline = value;
    } else if (name == "--write-baseline") {
      parsed.writeBaseline = value;
    } else {
      parsed.extra.emplace_back(name, value);
    }
  }
  for (std::size_t rule = 0; rule < ignored.size(); ++rule) {
    if (ignored[rule] && StopsTheCheck(rule)) {
      return "--ignore: '" + std::string(Rules()[rule].id) +
             "' cannot be ignored: " + std::string(WhyNotHideable(rule));
    }
  }
  parsed.ignored.assign(Rules().size(), false);
  for (std::size_t rule = 0; rule < Rules().size(); ++rule) {
    const bool unselected = !selected.empty() && !selected[rule] && !StopsTheCheck(rule);
    parsed.ignored[rule] = unselected || (!ignored.empty() && ignored[rule]);
  }
  parsed.paths = options.positional;
  if (parsed.paths.empty() && !parsed.listRules) return "no file, folder or - given";
  return {};
}

namespace {

LintTotals Run(const LintArguments& args, bool records, bool fingerprints,
               const LintContext& context, SourceFiles& files, ReportWriter& report,
               void (*complain)(const std::string& reason)) {
  std::vector<Item> items = MakeItems(args, files);
  LintTotals totals;
  if (const std::string output = args.output.empty() ? "" : files.Identity(args.output);
      !output.empty()) {
    for (const Item& item : items) {
      if (item.error.empty() && item.path != "-" && files.Identity(item.path) == output) {
        const std::string reason = "the report " + DisplayName(args.output) +
                                   " would overwrite the source " + DisplayName(item.path) +
                                   ": give --output another file";
        complain(reason);
        totals.errors.push_back({item.path, reason});
        totals.refused = true;
        return totals;
      }
    }
  }
  BaselineIndex known;
  if (const std::string reason = known.Load(args, files); !reason.empty()) {
    complain(reason);
    totals.errors.push_back({args.baseline.empty() ? args.writeBaseline : args.baseline, reason});
    totals.refused = true;
    return totals;
  }
  const bool writing = !args.writeBaseline.empty();
  totals.baselined = known.Active();
  LintChoices choices{args.ignored, totals.baselined || fingerprints, records};
  choices.version1Fingerprints = known.Version1();
  SourceReading reading{args.encoding, args.codePage, std::nullopt};
  if (args.nestingGiven) reading.nestedComments = args.nestedComments;
  // Each part goes on in the run's order, without the findings the baseline knows: the report
  // never sees them.
  const auto takePart = [&](const std::string& name, LintResult& part) {
    for (const FileError& error : part.errors) complain(error.reason);
    if (totals.baselined && !part.findings.empty()) {
      const auto kept =
          std::remove_if(part.findings.begin(), part.findings.end(), [&](const Finding& f) {
            return !f.suppressed && IsHideable(f.rule) && known.Know(name, f);
          });
      totals.known += static_cast<std::size_t>(part.findings.end() - kept);
      part.findings.erase(kept, part.findings.end());
    }
    totals.Count(part);
    report.Add(part);
  };
  const auto take = [&](const Item& item, Parts& parts) {
    const std::string name = totals.baselined ? known.NameOf(item.path) : std::string();
    bool whole = item.error.empty();
    for (std::size_t i = 0; i < parts.results.size(); ++i) {
      LintResult& part = parts.results[i];
      whole = whole && part.errors.empty();
      if (parts.written.empty()) {
        takePart(name, part);
      } else {
        for (const FileError& error : part.errors) complain(error.reason);
        totals.Count(part);
        report.AddWritten(parts.written[i]);
        parts.written[i] = std::string();
      }
      part = LintResult();  // each part's memory goes back as soon as it has been written
    }
    if (whole && totals.baselined) known.Read(name);
  };
  // What the baseline held that the run did not meet, and the baseline the run writes.
  const auto finish = [&]() {
    totals.fixed = known.Fixed();
    if (!writing) return;
    if (const std::string reason = known.Write(files); !reason.empty()) {
      complain(reason);
      totals.errors.push_back({args.writeBaseline, reason});
    }
  };
  const unsigned jobs = std::max(1u, args.jobs);
  if (jobs == 1) {
    Worker worker{context, choices, reading, files, {}, {}};
    for (Item& item : items) take(item, *worker.Do(item));
    finish();
    return totals;
  }
  LintChoices lent = choices;
  // The report's text of each part is written on the workers too, unless a baseline, which this
  // thread keeps in the run's order, is still to leave findings out.
  const bool writeOnWorkers = !totals.baselined && report.NewPartWriter() != nullptr;
  const auto doItem = [&](Worker& worker, std::size_t i) {
    std::unique_ptr<Parts> done = worker.Do(items[i]);
    if (!writeOnWorkers) return done;
    done->written.resize(done->results.size());
    const auto one = [&](std::size_t p) {
      report.NewPartWriter()->Write(done->results[p], done->written[p]);
    };
    if (done->results.size() == 1) {
      one(0);
    } else {
      lent.parallel->forEach(done->results.size(), one);
    }
    return done;
  };
  // One item is linted on this thread, which the others only help with its stretches; so are
  // all when no thread can be started.
  const bool alone = items.size() == 1;
  Crew threads(alone ? 0 : items.size(), jobs, [&](Crew& self) {
    Worker worker{context, lent, reading, files, {}, {}};
    self.Work([&](std::size_t i) { return doItem(worker, i); });
  });
  lent.parallel = &threads.Lender();
  if (!alone && threads.Start()) {
    for (std::size_t i = 0; i < items.size(); ++i) take(items[i], *threads.Take(i));
  } else {
    Worker worker{context, lent, reading, files, {}, {}};
    for (std::size_t i = 0; i < items.size(); ++i) take(items[i], *doItem(worker, i));
  }
  threads.Stop();
  finish();
  return totals;
}

}  // namespace

LintTotals LintPaths(const LintArguments& args, const LintContext& context, SourceFiles& files,
                     ReportWriter& report, void (*complain)(const std::string& reason)) {
  return Run(args, args.format.records, args.format.fingerprints, context, files, report, complain);
}

namespace {

// Keeps every part, whole.
class Collector final : public ReportWriter {
 public:
  explicit Collector(LintResult& result) : result_(result) {}
  void Add(const LintResult& part) override { result_.Append(part); }
  void Finish(const LintTotals&) override {}

 private:
  LintResult& result_;
};

}  // namespace

void LintPaths(const LintArguments& args, const LintContext& context, SourceFiles& files,
               LintResult& result, void (*complain)(const std::string& reason)) {
  Collector collector(result);
  const LintTotals totals = Run(args, true, false, context, files, collector, complain);
  if (totals.refused) result.errors = totals.errors;
}

}  // namespace plchook::lint
