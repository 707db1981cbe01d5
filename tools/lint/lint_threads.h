#ifndef PLCHOOK_LINT_LINT_THREADS_H
#define PLCHOOK_LINT_LINT_THREADS_H

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "lint.h"

namespace plchook::lint {

// What a thread made of one source: its findings in parts, in order; with the report's text of
// each when the thread wrote it too.
struct SourceFindings {
  std::vector<LintResult> results;
  std::vector<std::string> written;

  // What they hold, about.
  std::size_t Bytes() const;
};

// The threads of a run. Each takes the next source, in order, and leaves its findings in the
// source's slot, from which one thread hands them on in that order (Collect). So that memory stays
// flat they take no new source while the findings not yet handed on hold much, or are many sources
// ahead; a window much wider than the threads keeps one held up on a source from holding up the
// rest. A thread with a large source lends its stretches to the others (through Lending()), which
// take those first; threads beyond one a source start only for that.
class LintThreads {
 public:
  // What each thread runs: its own state, then Work.
  using ThreadBody = std::function<void(LintThreads&)>;
  // Makes source i's findings.
  using MakeFindings = std::function<std::unique_ptr<SourceFindings>(std::size_t i)>;

  LintThreads(std::size_t sources, unsigned width, ThreadBody body);
  LintThreads(const LintThreads&) = delete;
  LintThreads& operator=(const LintThreads&) = delete;
  ~LintThreads() { Stop(); }

  // For LintChoices::parallel: runs a task's pieces on the threads and the caller.
  const Parallel& Lending() const { return lending_; }

  // One thread a source, up to the width; each goes to work as soon as it has started. False
  // when not one could start: then no source is taken here, and the caller does them all.
  bool Start();
  // A thread's loop, until Stop: lent stretches first, then the next source if there is room. What
  // a source throws (memory running out, say) ends the work: Collect throws it.
  void Work(const MakeFindings& make);
  // Source i's findings, once made; call for each in order, from one thread. Throws what a thread
  // threw, once any did.
  std::unique_ptr<SourceFindings> Collect(std::size_t i);
  // Once every source is collected: no thread lends stretches any more, and each is joined.
  void Stop();

 private:
  struct Batch {
    const std::function<void(std::size_t)>* task;
    std::size_t count, next, done;
    std::exception_ptr thrown;  // by one of its tasks, for the lender to throw
  };

  bool SourceReady() const;
  bool Grow(std::size_t count);
  void RunTask(Batch& batch, std::unique_lock<std::mutex>& lock);
  void ForEach(std::size_t count, const std::function<void(std::size_t)>& task);

  static constexpr std::size_t kHeldBytes = std::size_t{64} << 20;
  const unsigned width_;
  const std::size_t ahead_;
  std::vector<std::unique_ptr<SourceFindings>> slots_;
  ThreadBody body_;
  Parallel lending_;
  std::mutex mutex_;
  std::condition_variable work_;      // for the threads: a source or a stretch to take, or the end
  std::condition_variable made_;      // for the one who collects
  std::condition_variable finished_;  // for a lender: its stretches are done
  std::deque<Batch*> batches_;        // those with tasks not yet taken
  std::size_t next_ = 0, collected_ = 0;
  std::size_t held_ = 0;  // bytes in the slots
  bool over_ = false;
  std::exception_ptr thrown_;         // by a source, for Collect to throw
  std::vector<std::thread> threads_;  // guarded by mutex_: a lender grows it too
};

}  // namespace plchook::lint

#endif
