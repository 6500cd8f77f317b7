// Metropolis update of the prior inclusion probability. The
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
    : RandomWalkMove(cfg, inclusion_results(), initial_logit_step(cfg)) {}

bool InclusionMove::test_and_commit(MoveContext& ctx, int k, double proposed) {
    ChainState& chains = ctx.chains;
    const InclusionProposal proposal =
        evaluate_inclusion_change(ctx.cfg, ctx.host, chains, k, proposed);
    const bool accepted =
        tempered_accept(ctx.host, chain_tempering(ctx.cfg, k), {proposal.logpost, chains.loglik[k]},
                        {chains.logpost[k], chains.loglik[k]});
    if (accepted) commit_inclusion_change(chains, k, proposal);
    return accepted;
}
