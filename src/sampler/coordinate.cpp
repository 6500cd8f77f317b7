// The coordinate update and its counters: the local moves during burn-in feed
// the adaptation of the chain's local scale; after burn-in every update, and
// every large jump (informed or blind), is counted.
#include "sampler/coordinate.h"

#include <cmath>

#include "sampler/informed.h"
#include "sampler/metropolis.h"

namespace {

// A normal step from the current value: of slab scale for a large jump, else
// the coefficient's adapted local scale; widened by the chain's temperature.
bool random_walk_update(MoveContext& ctx, const RunState& run, int k, int j, bool large_jump) {
    const SamplerConfig& cfg = ctx.cfg;
    ChainState& chains = ctx.chains;
    const double inverse_temperature = cfg.inverse_temperatures[k];
    const double temperature_factor = 1.0 / std::sqrt(inverse_temperature);
    const double sd = large_jump
                          ? cfg.prior.tau * temperature_factor
                          : (cfg.coef_scales[j] * run.proposal_scale.step(k)) * temperature_factor;
    const double current = chains.chain_beta(k)[j];
    const double proposed = current + ctx.host.normal(sd);
    const CoordinateProposal proposal =
        evaluate_coordinate_change(cfg, ctx.host, chains, ctx.workers, k, j, proposed);
    const bool accepted =
        tempered_accept(ctx.host, chain_tempering(cfg, k), {proposal.logpost, proposal.loglik},
                        {chains.logpost[k], chains.loglik[k]});
    if (accepted) commit_coordinate_change(cfg, chains, k, j, proposal);
    return accepted;
}

}  // namespace

void update_coordinate(MoveContext& ctx, RunState& run, int k, int j) {
    const SamplerConfig& cfg = ctx.cfg;
    const double u = ctx.host.uniform();
    const bool large_jump = cfg.large_jump_prob > u;
    const bool accepted = (large_jump && cfg.informed.on)
                              ? informed_jump(ctx, k, j)
                              : random_walk_update(ctx, run, k, j, large_jump);

    if (ctx.burn_in) {
        if (!large_jump) run.proposal_scale.count(k, accepted);
    } else {
        ++run.move_attempts[k];
        if (accepted) ++run.move_accepts[k];
        if (large_jump) {
            ++run.large_jump_attempts[k];
            if (accepted) ++run.large_jump_accepts[k];
        }
    }
}
