// Metropolis update of the intercept. A proposal shifts all n residuals and
// evaluates their terms afresh, about the cost of one coordinate update; an
// accepted one swaps the new residuals and terms in.
#include "sampler/intercept.h"

#include <algorithm>
#include <cmath>

namespace {

double chain0_intercept(const ChainState& chains) {
    return chains.intercept[0];
}

MoveResults intercept_results() {
    MoveResults results;
    results.trace_name = "intercept_draws";
    results.trace = &chain0_intercept;
    results.rates = {"intercept_acceptance"};
    return results;
}

}  // namespace

// The posterior sd of the intercept is about sigma / sqrt(n); adaptation takes
// the step from there.
InterceptMove::InterceptMove(const SamplerConfig& cfg)
    : RandomWalkMove(cfg, intercept_results(), 2.4 * std::sqrt(cfg.sigma2 / std::max(cfg.n, 1)),
                     MoveStage::coefficients) {}

bool InterceptMove::test_and_commit(MoveContext& ctx, int k, double proposed) {
    ChainState& chains = ctx.chains;
    const InterceptProposal proposal =
        evaluate_intercept_change(ctx.cfg, chains, ctx.workers, k, proposed);
    const bool accepted =
        tempered_accept(ctx.host, chain_tempering(ctx.cfg, k), {proposal.logpost, proposal.loglik},
                        {chains.logpost[k], chains.loglik[k]});
    if (accepted) commit_intercept_change(chains, k, proposal);
    return accepted;
}
