// The registration of the moves: one line each below. Their order is the order
// of their results in the returned list and, within each stage of a chain's
// turn, the order of their random draws; so a new move goes last.
#include "sampler/moves.h"

#include <algorithm>
#include <utility>

#include "sampler/degrees_of_freedom.h"
#include "sampler/inclusion.h"
#include "sampler/intercept.h"
#include "sampler/model_move.h"
#include "sampler/pair_swap.h"
#include "sampler/scale.h"
#include "sampler/swap.h"
#include "sampler/twins.h"

MoveSet::MoveSet(const SamplerConfig& cfg) {
    if (cfg.scale.learn) add(std::unique_ptr<Move>(new ScaleMove(cfg)));
    if (cfg.twins.on) add(std::unique_ptr<Move>(new TwinMove(cfg)));
    if (cfg.inclusion.learn) add(std::unique_ptr<Move>(new InclusionMove(cfg)));
    if (cfg.predictor_swaps.attempts > 0) add(std::unique_ptr<Move>(new PredictorSwapMove(cfg)));
    if (cfg.degrees_of_freedom.learn) add(std::unique_ptr<Move>(new DegreesOfFreedomMove(cfg)));
    if (cfg.intercept.learn) add(std::unique_ptr<Move>(new InterceptMove(cfg)));
    if (cfg.pair_swaps.attempts > 0) add(std::unique_ptr<Move>(new PairSwapMove(cfg)));
    if (cfg.model_moves.attempts > 0) add(std::unique_ptr<Move>(new ModelMove(cfg)));
}

void MoveSet::add(std::unique_ptr<Move> move) {
    Move* added = move.get();
    moves_.push_back(std::move(move));
    // After every move of its stage or an earlier one.
    const auto later = std::find_if(turn_.begin(), turn_.end(),
                                    [added](const Move* m) { return m->stage() > added->stage(); });
    turn_.insert(later, added);
}
