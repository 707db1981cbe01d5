// Seeded choices: the same sequence for the same seed everywhere, so that --seed replays a run.
#ifndef PLCHOOK_CONFORM_SHARED_RANDOM_H
#define PLCHOOK_CONFORM_SHARED_RANDOM_H

#include <cstdint>

namespace plchook::conform {

// xorshift32; a seed of 0, which would stay 0, starts from another constant.
class Random {
 public:
  explicit Random(uint32_t seed) : state_(seed == 0 ? 0x9E3779B9u : seed) {}
  uint32_t Next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return state_;
  }
  // Below `n`, 0 when `n` is.
  uint32_t Below(uint32_t n) { return n == 0 ? 0 : Next() % n; }

 private:
  uint32_t state_;
};

}  // namespace plchook::conform

#endif
