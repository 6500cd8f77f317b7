// Moves between twins: predictors so strongly correlated that the data support
// "one in, the other out" either way round, which coordinate updates can only
// join through "both in" or "both out".
#ifndef TEVKA_TWINS_H
#define TEVKA_TWINS_H

#include "sampler/config.h"
#include "sampler/move.h"

// A coefficient move. Results: "twin_pairs" (1-based columns, one row per
// pair), "twin_acceptance" and "ridge_acceptance".
class TwinMove final : public Move {
public:
    explicit TwinMove(const SamplerConfig& cfg);

    // For every pair in turn of which at least one coefficient is in
    // (in_slab, prior.h), or for every pair with twins.when_out, two
    // proposals for chain k, each tested by the
    // tempered Metropolis rule on the posterior alone:
    // - the exchange (b_a, b_b) -> (s c b_b, s b_a / c), with s the sign of the
    //   correlation and c the ratio of the columns' centred norms, so that
    //   x_a b_a + x_b b_b is kept where x_b is close to s c x_a: the map is its
    //   own inverse with Jacobian determinant -1;
    // - the shift along that ridge, (b_a + d, b_b - s d / c) with d normal of sd
    //   tau / sqrt(inverse temperature): a symmetric random walk.
    // Without twins.when_out, a proposal that leaves both out is rejected. The
    // moves thus join only
    // states where one of the pair is in, from either side, so each stays
    // exact; a pair of spikes, the most of them at many predictors, has
    // nothing to exchange and costs nothing. Draws a uniform for the exchange,
    // a normal and a uniform for the shift (no uniform when the proposal is
    // rejected without a test or its log posterior is not finite); a pair with
    // neither in draws nothing and is not counted. With twins.when_out every
    // pair is moved and nothing is rejected for being out: the moves join
    // every state of a pair, including "both out" and its exits, which pays
    // when pairs are few.
    void update(MoveContext& ctx, int k) override;
};

#endif
