// Allocation and per-run reset of RunState; its arrays are allocated once per
// call and reused by every run.
#include "sampler/run_state.h"

#include <algorithm>

// Sizes the per-chain counters from the configuration and restores starting values between runs;
// reset() must precede each run, the first included, because only it gives proposal_scale its
// chain count and 2.4 start.
RunState::RunState(const SamplerConfig& cfg)
    : t(1),
      swap_parity(0),
      saved_count(0),
      move_accepts(cfg.n_temps),
      move_attempts(cfg.n_temps),
      large_jump_accepts(cfg.n_temps),
      large_jump_attempts(cfg.n_temps),
      swap_accepts(cfg.n_temps - 1),
      swap_attempts(cfg.n_temps - 1),
      beta_sums(cfg.p),
      scan(cfg),
      burn_in_(cfg.burn_in),
      chains_(cfg.n_temps) {}

void RunState::reset() {
    // With burn_in 0, in_burn_in() is already false here, since 1 <= 0 fails.
    t = 1;
    swap_parity = 0;
    saved_count = 0;
    proposal_scale.reset(chains_, 2.4);
    // Overwrites in place, keeping lengths; one temperature leaves both swap counters empty.
    for (std::vector<std::int64_t>* counter : {&move_accepts, &move_attempts, &large_jump_accepts,
                                               &large_jump_attempts, &swap_accepts, &swap_attempts})
        std::fill(counter->begin(), counter->end(), 0);
    std::fill(beta_sums.begin(), beta_sums.end(), 0.0);
    scan.reset();
}
