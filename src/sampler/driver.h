// The run loop: chain initialisation, iterations with their coordinate sweeps,
// burn-in adaptation, and the exchange and recording schedules.
#ifndef TEVKA_DRIVER_H
#define TEVKA_DRIVER_H

#include "binding/host.h"
#include "sampler/config.h"
#include "sampler/options.h"
#include "sampler/result.h"

// Makes the n_runs runs options.first_run, ..., of options.total_runs, writing
// each run's draws and summary rows into result (row 0 for the first of them)
// and reporting their iterations to options.progress, when given.
void run_sampler(const SamplerConfig& cfg, const SamplerOptions& options, CoordinateOrder& order,
                 SamplerResult& result);

#endif
