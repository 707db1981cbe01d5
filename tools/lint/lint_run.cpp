#include "lint_run.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "baseline_index.h"
#include "lint_document.h"
#include "lint_threads.h"
#include "pragma/rules.h"
#include "report_set.h"
#include "walk.h"

namespace plchook::lint {
namespace {

// Reads and lints sources, with a thread's own scratch and buffer.
struct SourceLinter {
  const LintContext& context;
  const LintChoices& choices;
  const SourceReading& reading;
  SourceFiles& files;
  LintScratch scratch;
  SourceText text;

  // The entry's findings in parts, in order; its error alone when it cannot be read or checked.
  std::unique_ptr<SourceFindings> Lint(SourceEntry& entry) {
    auto found = std::make_unique<SourceFindings>();
    const auto error = [&](std::string reason) {
      found->results.clear();
      found->results.emplace_back().errors.push_back({entry.path, std::move(reason)});
    };
    if (!entry.error.empty()) {
      error(entry.error);
      return found;
    }
    SourceText* source = entry.read != nullptr ? entry.read.get() : &text;
    std::string reason = entry.readReason;
    const bool read = entry.read != nullptr ? entry.readOk : files.Read(entry.path, text, reason);
    if (!read) {
      error("cannot read " + DisplayName(entry.path) + ": " + reason);
    } else if (LintDocument(entry.path == "-" ? "<stdin>" : entry.path,
                            entry.path == "-" ? SourceReader::Plain : ReaderOf(entry.path),
                            source->View(), reading, context, choices, found->results,
                            scratch) == DocumentOutcome::PassedOver) {
      // Met in a walk, it is one of the folder's other XML files; named, it was meant as a source.
      if (!entry.walked) {
        error("cannot check " + DisplayName(entry.path) + ": it is no PLCopen XML file");
      } else {
        found->results.emplace_back().passedOver = 1;
      }
    }
    if (!source->Release()) {
      error("cannot read " + DisplayName(entry.path) + ": it was cut short while it was read");
    }
    return found;
  }
};

// One run: the sources listed, the baseline loaded, each source linted (on threads when asked)
// and its findings handed on to the report in the sources' order, then the baseline written.
class LintRun {
 public:
  // `records` and `fingerprints`: what the report shows of each finding, besides what a baseline
  // needs.
  LintRun(const LintArguments& args, bool records, bool fingerprints, const LintContext& context,
          SourceFiles& files, ReportWriter& report, void (*complain)(const std::string& reason))
      : args_(args),
        records_(records),
        fingerprints_(fingerprints),
        context_(context),
        files_(files),
        report_(report),
        complain_(complain) {}

  LintTotals Run() {
    if (TargetsCollide()) return totals_;
    entries_ = ListSources(args_, files_, &totals_.notFollowed);
    if (TargetIsASource() || !TargetsWritable() || !LoadBaseline()) return totals_;
    ReadStandardInput();
    totals_.baselined = baseline_.Active();
    choices_.ignored = args_.ignored;
    choices_.fingerprints = totals_.baselined || fingerprints_;
    choices_.records = records_;
    choices_.version1Fingerprints = baseline_.Version1();
    reading_.encoding = args_.encoding;
    reading_.codePage = args_.codePage;
    if (args_.nestingGiven) reading_.nestedComments = args_.nestedComments;
    if (std::max(1u, args_.jobs) == 1) {
      SourceLinter linter{context_, choices_, reading_, files_, {}, {}};
      for (SourceEntry& entry : entries_) HandOn(entry, *linter.Lint(entry));
    } else {
      LintOnThreads();
    }
    Finish();
    return totals_;
  }

 private:
  // An error that stops the run before anything is linted.
  void Refuse(const std::string& file, const std::string& reason) {
    complain_(reason);
    totals_.errors.push_back({file, reason});
    totals_.refused = true;
  }

  // What the run writes besides standard output: the reports (by the caller) and the baseline.
  struct Target {
    const std::string& path;
    const char* what;
    const char* option;
  };
  std::vector<Target> Targets() const {
    std::vector<Target> targets;
    if (!args_.output.empty()) targets.push_back({args_.output, "the report", "--output"});
    for (const ReportRequest& report : args_.reports) {
      if (report.file != "-") targets.push_back({report.file, "the report", "--report"});
    }
    if (!args_.writeBaseline.empty()) {
      targets.push_back({args_.writeBaseline, "the baseline", "--write-baseline"});
    }
    return targets;
  }

  // Whether `a` and `b` name one file: by identity when either exists, else by where they are.
  bool SameFile(const std::string& a, const std::string& b) {
    const std::string first = files_.Identity(a), second = files_.Identity(b);
    if (!first.empty() || !second.empty()) return first == second;
    return files_.Absolute(a) == files_.Absolute(b);
  }

  void RefuseOverwrite(const Target& target, const std::string& file, const std::string& whose) {
    Refuse(file, std::string(target.what) + " " + DisplayName(target.path) + " would overwrite " +
                     whose + ": give " + target.option + " another file");
  }

  // What needs no walk: a report that is the baseline read, a target that is standard input's
  // file or another target. A baseline read and written again is the one file both read and
  // replaced, on purpose.
  bool TargetsCollide() {
    const bool readsInput =
        std::find(args_.paths.begin(), args_.paths.end(), "-") != args_.paths.end();
    const std::string input = readsInput ? files_.Identity("-") : std::string();
    const std::vector<Target> targets = Targets();
    for (std::size_t t = 0; t < targets.size(); ++t) {
      const Target& target = targets[t];
      if (&target.path != &args_.writeBaseline && !args_.baseline.empty() &&
          SameFile(target.path, args_.baseline)) {
        RefuseOverwrite(target, args_.baseline, "the baseline " + DisplayName(args_.baseline));
        return true;
      }
      if (!input.empty() && files_.Identity(target.path) == input) {
        RefuseOverwrite(target, "-", "the source - (standard input)");
        return true;
      }
      for (std::size_t other = t + 1; other < targets.size(); ++other) {
        if (SameFile(target.path, targets[other].path)) {
          RefuseOverwrite(target, targets[other].path,
                          std::string(targets[other].what) + " " +
                              DisplayName(targets[other].path) + " it writes");
          return true;
        }
      }
    }
    return false;
  }

  // A target written as the run goes, or at its end, would replace a source: none is read then.
  bool TargetIsASource() {
    for (const Target& target : Targets()) {
      const std::string identity = files_.Identity(target.path);
      if (identity.empty()) continue;
      for (const SourceEntry& entry : entries_) {
        if (entry.error.empty() && entry.path != "-" && files_.Identity(entry.path) == identity) {
          RefuseOverwrite(target, entry.path, "the source " + DisplayName(entry.path));
          return true;
        }
      }
    }
    return false;
  }

  // Each target's folder is there and takes a file, before the work that ends in writing it.
  bool TargetsWritable() {
    for (const Target& target : Targets()) {
      std::string reason;
      if (!files_.CanWrite(target.path, reason)) {
        Refuse(target.path, "cannot write " + std::string(target.what) + " " +
                                DisplayName(target.path) + ": " + reason);
        return false;
      }
    }
    return true;
  }

  void ReadStandardInput() {
    for (SourceEntry& entry : entries_) {
      if (entry.path != "-") continue;
      entry.read = std::make_unique<SourceText>();
      entry.readOk = files_.Read(entry.path, *entry.read, entry.readReason);
    }
  }

  // False, refused, when a baseline to read, or the one to be replaced, cannot be read or is none.
  bool LoadBaseline() {
    if (const std::string reason = baseline_.Load(args_, files_); !reason.empty()) {
      Refuse(args_.baseline.empty() ? args_.writeBaseline : args_.baseline, reason);
      return false;
    }
    return true;
  }

  // One thread lints the sources in turn when only one is given (the others help with its
  // stretches only), and when no thread can be started.
  void LintOnThreads() {
    lent_ = choices_;
    // The report's text of each part is written on the threads too, unless a baseline, which
    // this thread keeps in the run's order, is still to leave findings out.
    writeOnThreads_ = !totals_.baselined && report_.NewPartWriter() != nullptr;
    const bool alone = entries_.size() == 1;
    LintThreads threads(alone ? 0 : entries_.size(), args_.jobs, [this](LintThreads& self) {
      SourceLinter linter{context_, lent_, reading_, files_, {}, {}};
      self.Work([&](std::size_t i) { return LintAndWrite(linter, i); });
    });
    lent_.parallel = &threads.Lending();
    if (!alone && threads.Start()) {
      for (std::size_t i = 0; i < entries_.size(); ++i) HandOn(entries_[i], *threads.Collect(i));
    } else {
      SourceLinter linter{context_, lent_, reading_, files_, {}, {}};
      for (std::size_t i = 0; i < entries_.size(); ++i) {
        HandOn(entries_[i], *LintAndWrite(linter, i));
      }
    }
    threads.Stop();
  }

  // Source i's findings, with their report's text when the threads write it.
  std::unique_ptr<SourceFindings> LintAndWrite(SourceLinter& linter, std::size_t i) {
    std::unique_ptr<SourceFindings> found = linter.Lint(entries_[i]);
    if (!writeOnThreads_) return found;
    found->written.resize(found->results.size());
    const auto write = [&](std::size_t p) {
      report_.NewPartWriter()->Write(found->results[p], found->written[p]);
    };
    if (found->results.size() == 1) {
      write(0);
    } else {
      lent_.parallel->forEach(found->results.size(), write);
    }
    return found;
  }

  // A source's findings, to the report in the run's order; each part's memory goes back as soon
  // as it has been written. A source read whole is one whose baseline entries can be fixed.
  void HandOn(const SourceEntry& entry, SourceFindings& found) {
    const std::string name = totals_.baselined ? baseline_.NameOf(entry.path) : std::string();
    bool whole = entry.error.empty();
    for (std::size_t i = 0; i < found.results.size(); ++i) {
      LintResult& part = found.results[i];
      whole = whole && part.errors.empty();
      for (const FileError& error : part.errors) complain_(error.reason);
      if (found.written.empty()) {
        LeaveOutKnown(name, part);
        totals_.Count(part);
        report_.Add(part);
      } else {
        totals_.Count(part);
        report_.AddWritten(found.written[i]);
        found.written[i] = std::string();
      }
      part = LintResult();
    }
    if (whole && totals_.baselined) baseline_.Read(name);
  }

  // Takes the findings the baseline knows out of `part` (the report never sees them); the
  // baseline keeps them for the one written.
  void LeaveOutKnown(const std::string& name, LintResult& part) {
    if (!totals_.baselined || part.findings.empty()) return;
    const auto kept =
        std::remove_if(part.findings.begin(), part.findings.end(), [&](const Finding& f) {
          return !f.suppressed && IsHideable(f.rule) && baseline_.Know(name, f);
        });
    totals_.known += static_cast<std::size_t>(part.findings.end() - kept);
    part.findings.erase(kept, part.findings.end());
  }

  // What the baseline held that the run did not meet, and the baseline the run writes.
  void Finish() {
    totals_.fixed = baseline_.Fixed();
    if (args_.writeBaseline.empty()) return;
    if (const std::string reason = baseline_.Write(files_); !reason.empty()) {
      complain_(reason);
      totals_.baselineUnwritten = true;
    }
  }

  const LintArguments& args_;
  const bool records_;
  const bool fingerprints_;
  const LintContext& context_;
  SourceFiles& files_;
  ReportWriter& report_;
  void (*complain_)(const std::string& reason);

  std::vector<SourceEntry> entries_;
  BaselineIndex baseline_;
  LintChoices choices_;
  LintChoices lent_;  // choices_ with the threads' lending
  SourceReading reading_;
  bool writeOnThreads_ = false;
  LintTotals totals_;
};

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

LintTotals LintPaths(const LintArguments& args, const LintContext& context, SourceFiles& files,
                     ReportWriter& report, void (*complain)(const std::string& reason)) {
  return LintRun(args, ReportsShowRecords(args), ReportsShowFingerprints(args), context, files,
                 report, complain)
      .Run();
}

std::string WriteRuleList(const LintArguments& args, std::string_view list, SourceFiles& files) {
  if (!files.Identity(args.output).empty() && IsSourceName(args.output, args.extensions) &&
      ReaderOf(args.output) != SourceReader::PlcOpenXml) {
    return "the rule list " + DisplayName(args.output) + " would overwrite the source " +
           DisplayName(args.output) + ": give --output another file";
  }
  std::string reason;
  if (files.Write(args.output, list, reason)) return {};
  return "cannot write the rule list " + DisplayName(args.output) + ": " + reason;
}

void LintPaths(const LintArguments& args, const LintContext& context, SourceFiles& files,
               LintResult& result, void (*complain)(const std::string& reason)) {
  Collector collector(result);
  const LintTotals totals = LintRun(args, true, false, context, files, collector, complain).Run();
  if (totals.refused) result.errors = totals.errors;
}

}  // namespace plchook::lint
