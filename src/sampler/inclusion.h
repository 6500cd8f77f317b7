// Learning the prior inclusion probability w under a Beta(a, b) prior: a
// random-walk move of a chain's logit(w) after its other moves. Results:
// "prior_inclusion_draws" (chain 0's w at every recording) and
// "prior_inclusion_acceptance".
#ifndef TEVKA_INCLUSION_H
#define TEVKA_INCLUSION_H

#include "sampler/random_walk_move.h"

class InclusionMove final : public RandomWalkMove {
public:
    explicit InclusionMove(const SamplerConfig& cfg);

protected:
    double current(const ChainState& chains, int k) const override { return chains.logit_w[k]; }
    bool test_and_commit(MoveContext& ctx, int k, double proposed) override;
};

#endif
