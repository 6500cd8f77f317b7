// RunState: the driver's per-run state besides the chains: the iteration, the
// coordinate updates' adapted scales and counters, the exchange parity and
// counters, the adaptive scan's visit probabilities and the recording's
// running sums.
#ifndef TEVKA_RUN_STATE_H
#define TEVKA_RUN_STATE_H

#include <cstdint>
#include <vector>

#include "sampler/config.h"
#include "sampler/metropolis.h"
#include "sampler/scan.h"

struct RunState {
    int t;            // iteration number, from 1
    int swap_parity;  // 0 or 1, flipped before every exchange sweep
    int saved_count;  // recordings made so far
    // The coordinate updates' local scales, adapted from their local moves
    // during burn-in.
    AdaptedSteps proposal_scale;  // K
    // Counters are 64-bit: p times the iterations of a run can pass 2^31. The
    // large jumps are the informed ones when informed moves are on.
    std::vector<std::int64_t> move_accepts;         // K, after burn-in, all updates
    std::vector<std::int64_t> move_attempts;        // K
    std::vector<std::int64_t> large_jump_accepts;   // K, after burn-in
    std::vector<std::int64_t> large_jump_attempts;  // K
    std::vector<std::int64_t> swap_accepts;         // K - 1, after burn-in
    std::vector<std::int64_t> swap_attempts;        // K - 1
    std::vector<double> beta_sums;                  // p
    ScanState scan;

    explicit RunState(const SamplerConfig& cfg);

    // Back to the state at the start of a run.
    void reset();

    bool in_burn_in() const { return t <= burn_in_; }

private:
    int burn_in_;
    int chains_;
};

#endif
