// Coordinate-wise Metropolis update: a local random-walk move or a large jump of
// slab scale, both widened by the chain's temperature, tested on the tempered
// posterior. Draws a uniform, a normal, and a second uniform unless the proposed
// log posterior is not finite.
#include "sampler/update.h"

#include <cmath>

void update_coordinate(const SamplerConfig& cfg, ChainState& chains, RowWorkers& workers,
                       RunState& run, int k, int j) {
    const double u = draw_uniform();
    const double inverse_temperature = cfg.inverse_temperatures[k];
    const double temperature_factor = 1.0 / std::sqrt(inverse_temperature);
    const bool large_jump = cfg.large_jump_prob > u;
    const double sd = large_jump ? cfg.tau * temperature_factor
                                 : (cfg.coef_scales[j] * run.proposal_scale[k]) * temperature_factor;
    const double current = chains.chain_beta(k)[j];
    const double proposed = current + draw_normal(sd);
    const CoordinateProposal proposal = evaluate_coordinate_change(cfg, chains, workers, k, j, proposed);

    const bool accepted =
        tempered_accept(proposal.logpost, chains.logpost[k], inverse_temperature);
    if (accepted) commit_coordinate_change(cfg, chains, k, j, proposal);

    if (run.in_burn_in()) {
        if (!large_jump) {
            ++run.batch_attempts[k];
            if (accepted) ++run.batch_accepts[k];
        }
    } else {
        ++run.move_attempts[k];
        if (accepted) ++run.move_accepts[k];
        if (large_jump) {
            ++run.large_jump_attempts[k];
            if (accepted) ++run.large_jump_accepts[k];
        }
    }
}
