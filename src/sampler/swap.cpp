// The predictor swap's attempts: the pick of the coefficient that goes out,
// the one pass over the columns at the mid state that gives every candidate's
// chance to come in, the pick of the one that does, and the
// Metropolis-Hastings test through the pair evaluation of chain_state.h.
#include "sampler/swap.h"

#include <algorithm>
#include <cmath>

#include "sampler/chain_approximation.h"
#include "sampler/chain_state.h"
#include "sampler/informed.h"
#include "sampler/metropolis.h"

namespace {

MoveResults swap_results() {
    MoveResults results;
    results.rates = {"predictor_swap_acceptance"};
    return results;
}

}  // namespace

PredictorSwapMove::PredictorSwapMove(const SamplerConfig& cfg)
    : Move(cfg, MoveStage::coefficients, swap_results()),
      in_(cfg.p),
      slab_share_(cfg.p),
      mid_resid_(cfg.n),
      mid_weight_(cfg.n) {}

void PredictorSwapMove::update(MoveContext& ctx, int k) {
    // An accepted swap keeps the number in and changes only j and l, so the
    // marks are taken once and kept up to date by try_swap.
    const int in_count = mark_in(ctx, k, in_);
    if (in_count == 0) return;
    for (int attempt = 0; attempt < ctx.cfg.predictor_swaps.attempts; ++attempt)
        count(ctx, 0, k, try_swap(ctx, k, in_count));
}

void PredictorSwapMove::fill_mid_state(const MoveContext& ctx, int k, int j, double new_j) {
    const SamplerConfig& cfg = ctx.cfg;
    const ChainApproximation chain(cfg, ctx.chains, k);
    const double* beta = ctx.chains.chain_beta(k);
    const double* resid = ctx.chains.resid[k];
    const double* x = cfg.column(j);
    const double delta = new_j - beta[j];
    double* mid = mid_resid_.data();
    double* weight = mid_weight_.data();
    // By the expression the evaluation of a change uses (rows.h).
    for (int i = 0; i < cfg.n; ++i) {
        mid[i] = resid[i] - x[i] * delta;
        weight[i] = chain.omega(mid[i]);
    }
    mid_state_sums(
        cfg, mid, weight, [&](int m) { return !in_[m] || m == j; },
        [&](int m) { return m == j ? new_j : beta[m]; },
        [&](int m, const WeightedSums& sums) {
            slab_share_[m] = std::exp(chain.from_sums(sums).log_slab);
        });
}

double PredictorSwapMove::candidate_sum(int j, int left) const {
    long double sum = 0.0L;
    for (int m = 0; m < static_cast<int>(in_.size()); ++m)
        if ((!in_[m] || m == j) && m != left) sum += slab_share_[m];
    return static_cast<double>(sum);
}

bool PredictorSwapMove::try_swap(MoveContext& ctx, int k, int in_count) {
    const SamplerConfig& cfg = ctx.cfg;
    Host& host = ctx.host;
    ChainState& chains = ctx.chains;
    const ChainApproximation chain(cfg, chains, k);
    const double* beta = chains.chain_beta(k);
    const double* resid = chains.resid[k];

    // Step 1.
    const int j = nth_in(in_, std::min(in_count - 1, static_cast<int>(host.uniform() * in_count)));
    const double old_j = beta[j];

    // Step 2: j's spike draw from the current state.
    const InformedProposal start_j = chain.proposal(j, old_j, [resid](int i) { return resid[i]; });
    const double new_j = draw_informed_spike(host, start_j);
    if (!std::isfinite(new_j) || in_slab(cfg.prior, chain.odds, host, new_j)) return false;

    // Steps 3 and 4: the mid state and l.
    fill_mid_state(ctx, k, j, new_j);
    const double norm_j = candidate_sum(j, j);
    const double target = host.uniform() * norm_j;
    int l = -1;
    long double running = 0.0L;
    for (int m = 0; m < cfg.p; ++m) {
        if (in_[m] || m == j) continue;
        running += slab_share_[m];
        if (static_cast<double>(running) > target) {
            l = m;
            break;
        }
    }
    if (l < 0) return false;
    const double old_l = beta[l];

    // Step 5: l's slab draw from the mid state.
    const double* mid = mid_resid_.data();
    const double* weight = mid_weight_.data();
    const auto mid_residual = [mid](int i) { return mid[i]; };
    const auto mid_weight = [weight](int i, double) { return weight[i]; };
    const InformedProposal mid_l = chain.proposal(l, old_l, mid_residual, mid_weight);
    const double new_l = draw_informed_slab(host, mid_l);
    if (!std::isfinite(new_l) || !in_slab(cfg.prior, chain.odds, host, new_l)) return false;

    // Step 6.
    const PairProposal proposal =
        evaluate_pair_change(cfg, host, chains, ctx.workers, k, j, l, new_j, new_l);

    // Step 7: the reverse spike of l from the proposed residuals, and j's slab
    // from the mid state.
    const double* x_j = cfg.column(j);
    const double* x_l = cfg.column(l);
    const double delta_j = proposal.delta_a;
    const double delta_l = proposal.delta_b;
    const InformedProposal end_l = chain.proposal(
        l, new_l, [=](int i) { return (resid[i] - x_j[i] * delta_j) - x_l[i] * delta_l; });
    const InformedProposal mid_j = chain.proposal(j, new_j, mid_residual, mid_weight);
    const double log_q_forward =
        (informed_spike_log_density(start_j, new_j) + std::log(slab_share_[l] / norm_j)) +
        informed_slab_log_density(mid_l, new_l);
    const double log_q_reverse = (informed_spike_log_density(end_l, old_l) +
                                  std::log(slab_share_[j] / candidate_sum(j, l))) +
                                 informed_slab_log_density(mid_j, old_j);
    const bool accepted = tempered_hastings_accept(
        host, chain_tempering(cfg, k), {proposal.logpost, proposal.loglik},
        {chains.logpost[k], chains.loglik[k]}, log_q_reverse, log_q_forward);
    if (accepted) {
        commit_pair_change(cfg, chains, k, j, l, proposal);
        in_[j] = 0;
        in_[l] = 1;
    }
    return accepted;
}
