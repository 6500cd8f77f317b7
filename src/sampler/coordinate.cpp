// The coordinate update and its counters: the local moves during burn-in feed
// the adaptation of the chain's local scale; after burn-in every update, and
// every large jump, is counted.
#include "sampler/coordinate.h"

#include <cmath>

#include "sampler/metropolis.h"

void update_coordinate(MoveContext& ctx, RunState& run, int k, int j) {
    const SamplerConfig& cfg = ctx.cfg;
    ChainState& chains = ctx.chains;
    const double u = ctx.host.uniform();
    const double inverse_temperature = cfg.inverse_temperatures[k];
    const double temperature_factor = 1.0 / std::sqrt(inverse_temperature);
    const bool large_jump = cfg.large_jump_prob > u;
    const double sd = large_jump
                          ? cfg.prior.tau * temperature_factor
                          : (cfg.coef_scales[j] * run.proposal_scale.step(k)) * temperature_factor;
    const double current = chains.chain_beta(k)[j];
    const double proposed = current + ctx.host.normal(sd);
    const CoordinateProposal proposal =
        evaluate_coordinate_change(cfg, ctx.host, chains, ctx.workers, k, j, proposed);

    const bool accepted =
        tempered_accept(ctx.host, proposal.logpost, chains.logpost[k], inverse_temperature);
    if (accepted) commit_coordinate_change(cfg, chains, k, j, proposal);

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
