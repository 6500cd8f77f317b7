// Metropolis update of the error scale. The proposal re-evaluates all n terms
// of the chain, about the cost of one coordinate update; an accepted one swaps
// the new terms in.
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

// The posterior sd of log(sigma2) is about sqrt(2 / n); adaptation takes the
// step from there.
ScaleMove::ScaleMove(const SamplerConfig& cfg)
    : RandomWalkMove(cfg, scale_results(), 2.4 * std::sqrt(2.0 / std::max(cfg.n, 1))) {}

bool ScaleMove::test_and_commit(MoveContext& ctx, int k, double proposed) {
    const SamplerConfig& cfg = ctx.cfg;
    ChainState& chains = ctx.chains;
    const ScaleProposal proposal = evaluate_scale_change(
        cfg, chains, ctx.workers, k, proposed, sigma2_log_prior(cfg.scale.prior, proposed));
    const bool accepted = tempered_accept(ctx.host, chain_tempering(cfg, k),
                                          {proposal.logpost, proposal.error.loglik},
                                          {chains.logpost[k], chains.loglik[k]});
    if (accepted) commit_scale_change(chains, k, proposal);
    return accepted;
}
