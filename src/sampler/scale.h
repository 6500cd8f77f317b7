// Learning the error scale: a hyperparameter move, one Metropolis update of a
// chain's log(sigma2) after its coefficient moves, with its step adapted
// during burn-in. Results: "sigma2_draws" (chain 0's sigma2 at every
// recording) and "sigma2_acceptance".
#ifndef TEVKA_SCALE_H
#define TEVKA_SCALE_H

#include "sampler/metropolis.h"
#include "sampler/move.h"

class ScaleMove final : public Move {
public:
    explicit ScaleMove(const SamplerConfig& cfg);

    // A random-walk proposal on log(sigma2) with the chain's step widened by
    // its temperature, tested on the tempered posterior. Draws a normal, and
    // a uniform unless the proposed log posterior is not finite.
    void update(MoveContext& ctx, int k) override;

    void start_run() override;

    // Moves each chain's step towards an acceptance rate of 0.44, as the
    // coefficients' local scales are adapted.
    void adapt() override { steps_.adapt(); }

private:
    int chains_;
    AdaptedSteps steps_;
    double initial_step_;
};

#endif
