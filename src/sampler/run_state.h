// RunState: the driver's per-run state besides the chains: adapted proposal
// scales, acceptance counters, the exchange parity and the recorded draws.
#ifndef TEVKA_RUN_STATE_H
#define TEVKA_RUN_STATE_H

#include <Rcpp.h>

#include <cstdint>
#include <vector>

#include "sampler/config.h"
#include "sampler/options.h"

struct RunState {
    int t;            // iteration number, from 1
    int swap_parity;  // 0 or 1, flipped before every exchange sweep
    int saved_count;  // recordings made so far
    std::vector<double> proposal_scale;  // K
    // Counters are 64-bit: p times the iterations of a run can pass 2^31.
    std::vector<std::int64_t> move_accepts;         // K, after burn-in, all updates
    std::vector<std::int64_t> move_attempts;        // K
    std::vector<std::int64_t> batch_accepts;        // K, burn-in local moves since last adaptation
    std::vector<std::int64_t> batch_attempts;       // K
    std::vector<std::int64_t> large_jump_accepts;   // K, after burn-in
    std::vector<std::int64_t> large_jump_attempts;  // K
    std::vector<std::int64_t> swap_accepts;         // K - 1, after burn-in
    std::vector<std::int64_t> swap_attempts;        // K - 1
    std::vector<std::int64_t> twin_accepts;         // K, after burn-in, all twin pairs
    std::vector<std::int64_t> twin_attempts;        // K
    std::vector<std::int64_t> ridge_accepts;        // K, after burn-in, all twin pairs
    std::vector<std::int64_t> ridge_attempts;       // K
    Rcpp::NumericMatrix run_draws;  // n_saved x p
    std::vector<double> beta_sums;  // p
    // n_saved x p when coefficients are recorded; otherwise empty.
    Rcpp::NumericMatrix coefficient_draws;
    // When the error scale is learnt: its random-walk step on the log scale
    // and counters (as for the coefficients, per chain position), and chain
    // 0's sigma2 at every recording (n_saved); otherwise empty.
    std::vector<double> sigma_step;
    std::vector<std::int64_t> sigma_accepts;
    std::vector<std::int64_t> sigma_attempts;
    std::vector<std::int64_t> sigma_batch_accepts;
    std::vector<std::int64_t> sigma_batch_attempts;
    Rcpp::NumericVector sigma2_draws;

    RunState(const SamplerConfig& cfg, const SamplerOptions& options);

    // Back to the state at the start of a run, with fresh draw matrices.
    void reset(const SamplerConfig& cfg);

    bool in_burn_in() const { return t <= burn_in_; }
    bool records_coefficients() const { return record_coefficients_; }
    bool learns_sigma2() const { return learn_sigma2_; }

private:
    int burn_in_;
    bool record_coefficients_;
    bool learn_sigma2_;
    double initial_sigma_step_;
};

// Moves a proposal step towards an acceptance rate of 0.44, by a factor
// between exp(-0.5) and exp(0.5), from the batch of moves since the last
// adaptation (factor exp(-0.44) for an empty batch), and empties the batch.
void adapt_step(double& step, std::int64_t& batch_accepts, std::int64_t& batch_attempts);

#endif
