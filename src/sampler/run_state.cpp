// Allocation and per-run reset of RunState; its arrays are allocated once per
// call and reused by every run.
#include "sampler/run_state.h"

#include <algorithm>
#include <cmath>

#include "binding/host.h"

RunState::RunState(const SamplerConfig& cfg, const SamplerOptions& options)
    : t(1),
      swap_parity(0),
      saved_count(0),
      proposal_scale(cfg.n_temps),
      move_accepts(cfg.n_temps),
      move_attempts(cfg.n_temps),
      batch_accepts(cfg.n_temps),
      batch_attempts(cfg.n_temps),
      large_jump_accepts(cfg.n_temps),
      large_jump_attempts(cfg.n_temps),
      swap_accepts(cfg.n_temps - 1),
      swap_attempts(cfg.n_temps - 1),
      twin_accepts(cfg.n_temps),
      twin_attempts(cfg.n_temps),
      ridge_accepts(cfg.n_temps),
      ridge_attempts(cfg.n_temps),
      beta_sums(cfg.p),
      burn_in_(cfg.burn_in),
      record_coefficients_(options.record_coefficients),
      learn_sigma2_(options.learn_sigma2),
      // The posterior sd of log(sigma2) is about sqrt(2 / n); adaptation
      // takes the step from there.
      initial_sigma_step_(2.4 * std::sqrt(2.0 / std::max(cfg.n, 1))) {
    if (learn_sigma2_) {
        for (std::vector<std::int64_t>* counter :
             {&sigma_accepts, &sigma_attempts, &sigma_batch_accepts, &sigma_batch_attempts})
            counter->resize(cfg.n_temps);
        sigma_step.resize(cfg.n_temps);
    }
}

void RunState::reset(const SamplerConfig& cfg) {
    t = 1;
    swap_parity = 0;
    saved_count = 0;
    std::fill(proposal_scale.begin(), proposal_scale.end(), 2.4);
    for (std::vector<std::int64_t>* counter :
         {&move_accepts, &move_attempts, &batch_accepts, &batch_attempts, &large_jump_accepts,
          &large_jump_attempts, &swap_accepts, &swap_attempts, &twin_accepts, &twin_attempts,
          &ridge_accepts, &ridge_attempts})
        std::fill(counter->begin(), counter->end(), 0);
    run_draws = new_zero_matrix(cfg.n_saved, cfg.p);
    if (record_coefficients_) coefficient_draws = new_zero_matrix(cfg.n_saved, cfg.p);
    if (learn_sigma2_) {
        std::fill(sigma_step.begin(), sigma_step.end(), initial_sigma_step_);
        for (std::vector<std::int64_t>* counter :
             {&sigma_accepts, &sigma_attempts, &sigma_batch_accepts, &sigma_batch_attempts})
            std::fill(counter->begin(), counter->end(), 0);
        sigma2_draws = new_zero_vector(cfg.n_saved);
    }
    std::fill(beta_sums.begin(), beta_sums.end(), 0.0);
}

void adapt_step(double& step, std::int64_t& batch_accepts, std::int64_t& batch_attempts) {
    double rate = 0.0;
    if (batch_attempts > 0)
        rate = static_cast<double>(batch_accepts) / static_cast<double>(batch_attempts);
    double d = rate - 0.44;
    if (d >= 0.5)
        d = 0.5;
    else
        d = std::max(d, -0.5);
    step = std::exp(d) * step;
    batch_attempts = 0;
    batch_accepts = 0;
}
