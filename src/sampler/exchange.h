// Replica exchange between neighbouring positions of the temperature ladder.
#ifndef TEVKA_EXCHANGE_H
#define TEVKA_EXCHANGE_H

#include "sampler/chain_state.h"
#include "sampler/config.h"
#include "sampler/host.h"
#include "sampler/run_state.h"

void exchange_sweep(const SamplerConfig& cfg, Host& host, ChainState& chains, RunState& run,
                    int parity);

#endif
