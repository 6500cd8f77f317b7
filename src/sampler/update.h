// One Metropolis update of one coefficient of one tempered chain.
#ifndef TEVKA_UPDATE_H
#define TEVKA_UPDATE_H

#include "sampler/config.h"
#include "sampler/run_state.h"
#include "sampler/target.h"

void update_coordinate(const SamplerConfig& cfg, ChainState& chains, RowWorkers& workers,
                       RunState& run, int k, int j);

#endif
