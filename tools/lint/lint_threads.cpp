#include "lint_threads.h"

#include <algorithm>
#include <new>
#include <system_error>

namespace plchook::lint {

std::size_t SourceFindings::Bytes() const {
  std::size_t bytes = 0;
  for (const LintResult& r : results) {
    bytes += r.findings.capacity() * sizeof(Finding) + r.texts.capacity();
  }
  for (const std::string& w : written) bytes += w.capacity();
  return bytes;
}

LintThreads::LintThreads(std::size_t sources, unsigned width, ThreadBody body)
    : width_(width),
      ahead_(64 * static_cast<std::size_t>(width)),
      slots_(sources),
      body_(std::move(body)) {
  lending_.width = width;
  lending_.forEach = [this](std::size_t count, const std::function<void(std::size_t)>& task) {
    ForEach(count, task);
  };
}

bool LintThreads::Start() {
  const std::size_t count = std::min<std::size_t>(width_, std::max<std::size_t>(slots_.size(), 1));
  std::unique_lock<std::mutex> lock(mutex_);
  for (std::size_t i = 0; i < count && Grow(i + 1); ++i) {
    // Let go between starts, so that each thread takes its first source while the next starts:
    // the lock only guards threads_, which a lender may grow meanwhile.
    lock.unlock();
    lock.lock();
  }
  if (threads_.empty()) next_ = slots_.size();
  return !threads_.empty();
}

void LintThreads::Work(const MakeFindings& make) {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    work_.wait(lock, [&] { return over_ || !batches_.empty() || SourceReady(); });
    if (!batches_.empty()) {
      RunTask(*batches_.front(), lock);
    } else if (SourceReady()) {
      const std::size_t i = next_++;
      lock.unlock();
      std::unique_ptr<SourceFindings> done;
      std::exception_ptr thrown;
      try {
        done = make(i);
      } catch (...) {
        thrown = std::current_exception();
      }
      lock.lock();
      if (thrown) {
        // No source more is taken; the one who collects throws it.
        if (!thrown_) thrown_ = thrown;
        next_ = slots_.size();
        lock.unlock();
        made_.notify_one();
        lock.lock();
        continue;
      }
      const std::size_t bytes = done->Bytes();
      held_ += bytes;
      slots_[i] = std::move(done);
      if (i == collected_) {
        lock.unlock();
        made_.notify_one();
        lock.lock();
      }
    } else {
      return;
    }
  }
}

std::unique_ptr<SourceFindings> LintThreads::Collect(std::size_t i) {
  std::unique_lock<std::mutex> lock(mutex_);
  made_.wait(lock, [&] { return slots_[i] != nullptr || thrown_; });
  if (thrown_) std::rethrow_exception(thrown_);
  collected_ = i + 1;
  std::unique_ptr<SourceFindings> done = std::move(slots_[i]);
  const bool heldMuch = held_ >= kHeldBytes;
  held_ -= std::min(held_, done->Bytes());
  // More sources may be taken, by threads that wait for that or by those at work. Threads that
  // wait for room in the window are woken once half of it is free, all at once: woken one a
  // source collected, each would sleep again after one small source, a wake and a sleep each.
  const bool more = SourceReady() && (heldMuch || next_ - collected_ <= ahead_ / 2);
  lock.unlock();
  if (more) work_.notify_all();
  return done;
}

void LintThreads::Stop() {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    if (over_) return;
    over_ = true;
  }
  work_.notify_all();
  for (std::thread& thread : threads_) thread.join();
}

bool LintThreads::SourceReady() const {
  return next_ < slots_.size() && next_ < collected_ + ahead_ && held_ < kHeldBytes;
}

// False when the system would start no more threads: the run goes on with those it has. The lock
// is held.
bool LintThreads::Grow(std::size_t count) {
  try {
    while (threads_.size() < count) threads_.emplace_back([this] { body_(*this); });
  } catch (const std::system_error&) {
    return false;
  } catch (const std::bad_alloc&) {
    return false;  // no room for one more thread's state: the same
  }
  return true;
}

// One task of `batch`; the lock is held before and after.
void LintThreads::RunTask(Batch& batch, std::unique_lock<std::mutex>& lock) {
  const std::size_t i = batch.next++;
  if (batch.next == batch.count) {
    batches_.erase(std::find(batches_.begin(), batches_.end(), &batch));
  }
  lock.unlock();
  std::exception_ptr thrown;
  try {
    (*batch.task)(i);
  } catch (...) {
    thrown = std::current_exception();
  }
  lock.lock();
  if (thrown && !batch.thrown) batch.thrown = thrown;
  if (++batch.done == batch.count) finished_.notify_all();
}

// Runs task(0..count-1) on this thread and any that take a piece; returns when all are done, and
// throws what one of them threw.
void LintThreads::ForEach(std::size_t count, const std::function<void(std::size_t)>& task) {
  if (count == 0) return;
  Batch batch{&task, count, 0, 0, nullptr};
  std::unique_lock<std::mutex> lock(mutex_);
  batches_.push_back(&batch);
  Grow(width_);
  lock.unlock();
  work_.notify_all();
  lock.lock();
  while (batch.next < batch.count) RunTask(batch, lock);
  finished_.wait(lock, [&] { return batch.done == batch.count; });
  if (batch.thrown) std::rethrow_exception(batch.thrown);
}

}  // namespace plchook::lint
