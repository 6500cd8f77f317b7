// RandomWalkMove: a move that is one random-walk Metropolis update of a
// scalar of each chain, its step widened by the chain's temperature and
// adapted during burn-in. The learnt intercept, error scale, inclusion
// probability and degrees of freedom are such moves; each says only what its
// scalar is and how a proposed value is evaluated and committed.
#ifndef TEVKA_RANDOM_WALK_MOVE_H
#define TEVKA_RANDOM_WALK_MOVE_H

#include "sampler/metropolis.h"
#include "sampler/move.h"

class RandomWalkMove : public Move {
public:
    // The hyperparameter moves take the default stage.
    RandomWalkMove(const SamplerConfig& cfg, MoveResults results, double initial_step,
                   MoveStage stage = MoveStage::hyperparameters);

    // Proposes current + N(0, step * 1 / sqrt(c)) and tests it on the tempered
    // posterior. Draws a normal, and a uniform unless the proposed log
    // posterior is not finite.
    void update(MoveContext& ctx, int k) final;

    void start_run() final;

    // Moves each chain's step towards an acceptance rate of 0.44, as the
    // coefficients' local scales are adapted.
    void adapt() final { steps_.adapt(); }

protected:
    // Chain k's current value of the scalar.
    virtual double current(const ChainState& chains, int k) const = 0;
    // Evaluates chain k at `proposed`, tests it with tempered_accept and
    // commits it if accepted; returns whether it was.
    virtual bool test_and_commit(MoveContext& ctx, int k, double proposed) = 0;

private:
    int chains_;
    AdaptedSteps steps_;
    double initial_step_;
};

#endif
