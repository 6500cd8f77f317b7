// Learning the prior inclusion probability w under a Beta(a, b) prior: a
// hyperparameter move, one Metropolis update of a chain's logit(w) after its
// other moves, with its step adapted during burn-in. Results:
// "prior_inclusion_draws" (chain 0's w at every recording) and
// "prior_inclusion_acceptance".
#ifndef TEVKA_INCLUSION_H
#define TEVKA_INCLUSION_H

#include "sampler/metropolis.h"
#include "sampler/move.h"

class InclusionMove final : public Move {
public:
    explicit InclusionMove(const SamplerConfig& cfg);

    // A random-walk proposal on logit(w) with the chain's step widened by its
    // temperature, tested on the tempered posterior. Draws a normal, and a
    // uniform unless the proposed log posterior is not finite.
    void update(MoveContext& ctx, int k) override;

    void start_run() override;

    // Moves each chain's step towards an acceptance rate of 0.44, as the
    // error scale's step is adapted.
    void adapt() override { steps_.adapt(); }

private:
    int chains_;
    AdaptedSteps steps_;
    double initial_step_;
};

#endif
