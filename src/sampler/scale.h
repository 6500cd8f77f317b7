// Learning the error scale: a random-walk move of a chain's log(sigma2) after
// its coefficient moves. Results: "sigma2_draws" (chain 0's sigma2 at every
// recording) and "sigma2_acceptance".
#ifndef TEVKA_SCALE_H
#define TEVKA_SCALE_H

#include "sampler/random_walk_move.h"

class ScaleMove final : public RandomWalkMove {
public:
    explicit ScaleMove(const SamplerConfig& cfg);

protected:
    double current(const ChainState& chains, int k) const override { return chains.log_sigma2[k]; }
    bool test_and_commit(MoveContext& ctx, int k, double proposed) override;
};

#endif
