// Cost of one pragma check by size, and its heap allocations.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "plchook.h"
#include "pragma/checker.h"
#include "pragma/scanner.h"
#include "pragma_corpus.h"

namespace {
// Never reset, so each benchmark takes the difference between two readings. Relaxed order is
// enough for the increments because the count guards no other data.
std::atomic<long long> gAllocations{0};
}  // namespace

// Counts every allocation the program makes, so a check's share can be reported.
void* operator new(std::size_t size) {
  gAllocations.fetch_add(1, std::memory_order_relaxed);
  // malloc(0) may return null, which would look like exhaustion here, while operator new must
  // return a distinct pointer even for size zero.
  if (void* p = std::malloc(size != 0 ? size : 1)) return p;
  throw std::bad_alloc();
}
// Both forms must release with free because the replaced operator new takes its memory from
// malloc.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

// The caller has already built the text when this starts, so its allocation falls before the first
// reading and isn't charged to the checks.
void RunChecks(benchmark::State& state, const std::string& text) {
  PragmaMessage records[PLCHOOK_PRAGMA_MAX_MESSAGES];
  int32_t count = 0;
  const long long before = gAllocations.load();
  for (auto _ : state) {
    benchmark::DoNotOptimize(plchook::pragma::CheckPragma(text.c_str(), &count, records));
    // Makes the compiler treat the records and count as read, so their stores can't be dropped
    // between iterations.
    benchmark::ClobberMemory();
  }
  const long long allocations = gAllocations.load() - before;
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(text.size()));
  state.counters["bytes"] = static_cast<double>(text.size());
  // The count left by the last check stands for all, since every iteration checks the same text.
  state.counters["messages"] = count;
  state.counters["allocs/check"] =
      static_cast<double>(allocations) / static_cast<double>(state.iterations());
}

void BM_CheckShort(benchmark::State& state) { RunChecks(state, pragma_corpus::kShort); }
void BM_CheckTypical(benchmark::State& state) { RunChecks(state, pragma_corpus::kTypical); }
void BM_CheckLong(benchmark::State& state) { RunChecks(state, pragma_corpus::Long(64 * 1024)); }

// A few thousand realistic declarations of 80 to 400 bytes, one check each per iteration.
void BM_CheckCorpus(benchmark::State& state) {
  // Static because the library may call this function several times while it settles the iteration
  // count; the corpus is then generated once.
  static const std::vector<std::string> corpus = pragma_corpus::Declarations(4000);
  PragmaMessage records[PLCHOOK_PRAGMA_MAX_MESSAGES];
  int32_t count = 0;
  std::size_t bytes = 0;
  for (const std::string& text : corpus) bytes += text.size();
  const long long before = gAllocations.load();
  for (auto _ : state) {
    for (const std::string& text : corpus) {
      benchmark::DoNotOptimize(plchook::pragma::CheckPragma(text.c_str(), &count, records));
    }
    benchmark::ClobberMemory();
  }
  // One iteration checks the whole corpus: 10 iterations over 4000 texts are 40,000 checks, the
  // divisor for the allocations.
  const double checks =
      static_cast<double>(state.iterations()) * static_cast<double>(corpus.size());
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes));
  // items_per_second: checks per second.
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(corpus.size()));
  state.counters["allocs/check"] = static_cast<double>(gAllocations.load() - before) / checks;
}

// Linear in the text's length: the same pragma shape from 256 bytes to 64 KiB.
void BM_CheckBySize(benchmark::State& state) {
  RunChecks(state, pragma_corpus::Long(static_cast<std::size_t>(state.range(0))));
  // Gives the library the N against which it fits the measured times.
  state.SetComplexityN(state.range(0));
}

// One key searched alone in the typical pragma, folded while compared.
void BM_FindKeyTypical(benchmark::State& state) {
  // Built outside the loop, so the time and the allocations are those of the search alone.
  const plchook::pragma::PragmaText text(pragma_corpus::kTypical);
  const long long before = gAllocations.load();
  for (auto _ : state) benchmark::DoNotOptimize(plchook::pragma::FindKeyPos(text, "value="));
  state.counters["allocs/search"] =
      static_cast<double>(gAllocations.load() - before) / static_cast<double>(state.iterations());
}

}  // namespace

BENCHMARK(BM_CheckShort);
BENCHMARK(BM_CheckTypical);
BENCHMARK(BM_CheckLong);
BENCHMARK(BM_CheckCorpus);
// Steps by four through 256, 1024, 4096, 16384 and 65536 bytes, then fits the times to a linear
// cost.
BENCHMARK(BM_CheckBySize)->RangeMultiplier(4)->Range(256, 64 << 10)->Complexity(benchmark::oN);
BENCHMARK(BM_FindKeyTypical);

BENCHMARK_MAIN();
