// Metropolis update of the error scale and its step. The proposal
// re-evaluates all n terms of the chain, about the cost of one coordinate
// update; an accepted one swaps the new terms in.
#include "sampler/scale.h"

#include <algorithm>
#include <cmath>

namespace {

double chain0_sigma2(const ChainState& chains) {
    return std::exp(chains.log_sigma2[0]);
}

MoveResults scale_results() {
    MoveResults results;
    results.trace_name = "sigma2_draws";
    results.trace = &chain0_sigma2;
    results.rates = {"sigma2_acceptance"};
    return results;
}

}  // namespace

ScaleMove::ScaleMove(const SamplerConfig& cfg)
    : Move(cfg, MoveStage::hyperparameters, scale_results()),
      chains_(cfg.n_temps),
      // The posterior sd of log(sigma2) is about sqrt(2 / n); adaptation takes
      // the step from there.
      initial_step_(2.4 * std::sqrt(2.0 / std::max(cfg.n, 1))) {}

void ScaleMove::start_run() {
    steps_.reset(chains_, initial_step_);
}

void ScaleMove::update(MoveContext& ctx, int k) {
    const SamplerConfig& cfg = ctx.cfg;
    ChainState& chains = ctx.chains;
    const double inverse_temperature = cfg.inverse_temperatures[k];
    const double temperature_factor = 1.0 / std::sqrt(inverse_temperature);
    const double sd = steps_.step(k) * temperature_factor;
    const double theta = chains.log_sigma2[k] + ctx.host.normal(sd);
    const ScaleProposal proposal = evaluate_scale_change(cfg, chains, ctx.workers, k, theta,
                                                         sigma2_log_prior(cfg.scale.prior, theta));

    const bool accepted =
        tempered_accept(ctx.host, proposal.logpost, chains.logpost[k], inverse_temperature);
    if (accepted) commit_scale_change(chains, k, proposal);
    if (ctx.burn_in) steps_.count(k, accepted);
    count(ctx, 0, k, accepted);
}
