// Metropolis update of the degrees of freedom. Like the scale's, a proposal
// re-evaluates all n terms of the chain at its current residuals and scale,
// about the cost of one coordinate update, plus two lgamma calls; an accepted
// one swaps the new terms and constants in.
#include "sampler/degrees_of_freedom.h"

#include <cmath>

namespace {

double chain0_nu(const ChainState& chains) {
    return chains.tail[0].nu;
}

MoveResults degrees_of_freedom_results() {
    MoveResults results;
    results.trace_name = "nu_draws";
    results.trace = &chain0_nu;
    results.rates = {"nu_acceptance"};
    return results;
}

// The posterior sd of log(nu - 1) runs from about 0.3 (a few hundred
// observations with tails near nu = 4) to about 0.8 (the Gamma(2, 0.1) prior
// alone, where the data say little); the step starts at 2.4 times 0.4, and
// adaptation takes it from there.
constexpr double kInitialStep = 2.4 * 0.4;

}  // namespace

DegreesOfFreedomMove::DegreesOfFreedomMove(const SamplerConfig& cfg)
    : RandomWalkMove(cfg, degrees_of_freedom_results(), kInitialStep) {}

bool DegreesOfFreedomMove::test_and_commit(MoveContext& ctx, int k, double proposed) {
    const SamplerConfig& cfg = ctx.cfg;
    ChainState& chains = ctx.chains;
    const double nu = 1.0 + std::exp(proposed);
    const DegreesOfFreedomProposal proposal =
        evaluate_nu_change(cfg, chains, ctx.workers, k, proposed,
                           nu_log_prior(cfg.degrees_of_freedom.prior, proposed, nu));
    const bool accepted = tempered_accept(ctx.host, chain_tempering(cfg, k),
                                          {proposal.logpost, proposal.error.loglik},
                                          {chains.logpost[k], chains.loglik[k]});
    if (accepted) commit_nu_change(chains, k, proposal);
    return accepted;
}
