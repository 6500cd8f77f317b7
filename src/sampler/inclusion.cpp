// Metropolis update of the prior inclusion probability and its step. The
// likelihood does not depend on w, so a proposal costs p coefficient log
// priors and no pass over the rows; an accepted one swaps them in.
#include "sampler/inclusion.h"

#include <algorithm>
#include <cmath>

namespace {

double chain0_inclusion(const ChainState& chains) {
    return std::exp(chains.odds[0].log_w);
}

MoveResults inclusion_results() {
    MoveResults results;
    results.trace_name = "prior_inclusion_draws";
    results.trace = &chain0_inclusion;
    results.rates = {"prior_inclusion_acceptance"};
    return results;
}

// The posterior of w is about Beta(a + s, b + p - s) with s coefficients in
// the slab, so the sd of logit(w) is about 1 / sqrt(a + s) while few are in.
// With s taken as p w at the call's w, the step starts at 2.4 times that, and
// adaptation takes it from there.
double initial_logit_step(const SamplerConfig& cfg) {
    const double expected_in = static_cast<double>(cfg.p) * std::exp(cfg.prior.odds.log_w);
    return 2.4 / std::sqrt(std::max(1.0, cfg.inclusion.prior.a + expected_in));
}

}  // namespace

InclusionMove::InclusionMove(const SamplerConfig& cfg)
    : Move(cfg, MoveStage::hyperparameters, inclusion_results()),
      chains_(cfg.n_temps),
      initial_step_(initial_logit_step(cfg)) {}

void InclusionMove::start_run() {
    steps_.reset(chains_, initial_step_);
}

void InclusionMove::update(MoveContext& ctx, int k) {
    const SamplerConfig& cfg = ctx.cfg;
    ChainState& chains = ctx.chains;
    const double inverse_temperature = cfg.inverse_temperatures[k];
    const double temperature_factor = 1.0 / std::sqrt(inverse_temperature);
    const double sd = steps_.step(k) * temperature_factor;
    const double logit_w = chains.logit_w[k] + ctx.host.normal(sd);
    const InclusionProposal proposal = evaluate_inclusion_change(cfg, ctx.host, chains, k, logit_w);

    const bool accepted =
        tempered_accept(ctx.host, proposal.logpost, chains.logpost[k], inverse_temperature);
    if (accepted) commit_inclusion_change(chains, k, proposal);
    if (ctx.burn_in) steps_.count(k, accepted);
    count(ctx, 0, k, accepted);
}
