// Replica exchange between neighbouring positions of the temperature ladder.
#ifndef TEVKA_EXCHANGE_H
#define TEVKA_EXCHANGE_H

#include "sampler/config.h"
#include "sampler/run_state.h"
#include "sampler/target.h"

void exchange_sweep(const SamplerConfig& cfg, ChainState& chains, RunState& run, int parity);

#endif
