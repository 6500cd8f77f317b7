// The run loop: chain initialisation, iterations with each chain's turn,
// burn-in adaptation, and the exchange and recording schedules.
#ifndef TEVKA_DRIVER_H
#define TEVKA_DRIVER_H

#include "sampler/config.h"
#include "sampler/host.h"
#include "sampler/moves.h"
#include "sampler/result.h"

// Makes the n_runs runs cfg.window.first_run, ..., of cfg.window.total_runs,
// writing each run's draws and summary rows into buffers (row 0 for the first
// of them) and reporting their iterations to the host.
void run_sampler(const SamplerConfig& cfg, Host& host, MoveSet& moves,
                 const ResultBuffers& buffers);

#endif
