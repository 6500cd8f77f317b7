// Learning the degrees of freedom nu of the Student-t errors under a Gamma
// prior on nu > 1: a random-walk move of a chain's log(nu - 1) after its other
// moves. Results: "nu_draws" (chain 0's nu at every recording) and
// "nu_acceptance".
#ifndef TEVKA_DEGREES_OF_FREEDOM_H
#define TEVKA_DEGREES_OF_FREEDOM_H

#include "sampler/random_walk_move.h"

class DegreesOfFreedomMove final : public RandomWalkMove {
public:
    explicit DegreesOfFreedomMove(const SamplerConfig& cfg);

protected:
    double current(const ChainState& chains, int k) const override {
        return chains.log_nu_excess[k];
    }
    bool test_and_commit(MoveContext& ctx, int k, double proposed) override;
};

#endif
