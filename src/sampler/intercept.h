// Learning the intercept: a random-walk move of a chain's intercept after its
// other coefficient moves, under a wide normal prior (config.h). Results: "intercept_draws"
// (chain 0's intercept at every recording) and "intercept_acceptance".
#ifndef TEVKA_INTERCEPT_H
#define TEVKA_INTERCEPT_H

#include "sampler/random_walk_move.h"

class InterceptMove final : public RandomWalkMove {
public:
    explicit InterceptMove(const SamplerConfig& cfg);

protected:
    double current(const ChainState& chains, int k) const override { return chains.intercept[k]; }
    bool test_and_commit(MoveContext& ctx, int k, double proposed) override;
};

#endif
