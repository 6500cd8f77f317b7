// MoveSet: the moves a call makes, registered in moves.cpp, in the order that
// fixes their random draws and their results.
#ifndef TEVKA_MOVES_H
#define TEVKA_MOVES_H

#include <memory>
#include <vector>

#include "sampler/config.h"
#include "sampler/move.h"

class MoveSet {
public:
    // The moves cfg switches on, each created once per call. Draws nothing.
    explicit MoveSet(const SamplerConfig& cfg);

    // In registration order: the order of their results.
    const std::vector<std::unique_ptr<Move>>& all() const { return moves_; }

    // In a chain's turn: the coefficient moves, then the hyperparameter moves,
    // each in registration order.
    const std::vector<Move*>& turn() const { return turn_; }

private:
    void add(std::unique_ptr<Move> move);

    std::vector<std::unique_ptr<Move>> moves_;
    std::vector<Move*> turn_;
};

#endif
