// The random-walk update shared by the hyperparameter moves, and the
// adaptation of its steps.
#include "sampler/random_walk_move.h"

#include <cmath>
#include <utility>

RandomWalkMove::RandomWalkMove(const SamplerConfig& cfg, MoveResults results, double initial_step,
                               MoveStage stage)
    : Move(cfg, stage, std::move(results)), chains_(cfg.n_temps), initial_step_(initial_step) {}

void RandomWalkMove::start_run() {
    // Drops the steps adapted in an earlier run, so each run tunes its own.
    steps_.reset(chains_, initial_step_);
}

void RandomWalkMove::update(MoveContext& ctx, int k) {
    const double inverse_temperature = ctx.cfg.inverse_temperatures[k];
    // Flatter tempered posteriors get wider steps: c = 0.25 doubles the step, c = 1 leaves it as
    // is. c must be positive.
    const double temperature_factor = 1.0 / std::sqrt(inverse_temperature);
    const double sd = steps_.step(k) * temperature_factor;
    const double proposed = current(ctx.chains, k) + ctx.host.normal(sd);
    const bool accepted = test_and_commit(ctx, k, proposed);
    // Later outcomes stay out of the adaptation, since steps tuned on recorded draws would make
    // proposals depend on the chain's history.
    if (ctx.burn_in) steps_.count(k, accepted);
    count(ctx, 0, k, accepted);
}
