// Learning the error scale: one Metropolis update of a chain's log(sigma2)
// after its coordinate updates, and the burn-in adaptation of its step.
#ifndef TEVKA_SCALE_H
#define TEVKA_SCALE_H

#include "sampler/config.h"
#include "sampler/run_state.h"
#include "sampler/target.h"

// A random-walk proposal on log(sigma2) with the chain's step widened by its
// temperature, tested on the tempered posterior. Draws a normal, and a
// uniform unless the proposed log posterior is not finite.
void update_scale(const SamplerConfig& cfg, ChainState& chains, RowWorkers& workers, RunState& run,
                  int k);

// Moves each chain's step towards an acceptance rate of 0.44, as the
// coefficients' local scales are adapted.
void adapt_scale_steps(const SamplerConfig& cfg, RunState& run);

#endif
