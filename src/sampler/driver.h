// The run loop: chain initialisation, iterations with their coordinate sweeps,
// burn-in adaptation, and the exchange and recording schedules.
#ifndef TEVKA_DRIVER_H
#define TEVKA_DRIVER_H

#include "binding/host.h"
#include "sampler/config.h"
#include "sampler/result.h"

// Makes all n_runs runs, writing each run's draws and summary rows into result.
void run_sampler(const SamplerConfig& cfg, CoordinateOrder& order, SamplerResult& result);

#endif
