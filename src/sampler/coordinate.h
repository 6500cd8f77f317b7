// The coordinate sweep's update: one Metropolis update of one coefficient of
// one tempered chain, a local move or a large jump.
#ifndef TEVKA_COORDINATE_H
#define TEVKA_COORDINATE_H

#include "sampler/move.h"
#include "sampler/run_state.h"

// A local random-walk move or, with probability large_jump_prob, a large jump
// of slab scale, both widened by the chain's temperature, tested on the
// tempered posterior. Draws a uniform, a normal, and a second uniform unless
// the proposed log posterior is not finite. With informed moves on, the large
// jump is instead informed_jump (informed.h), with its own draws after the
// first uniform.
void update_coordinate(MoveContext& ctx, RunState& run, int k, int j);

#endif
