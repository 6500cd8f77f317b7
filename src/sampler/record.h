// What a run leaves behind: chain 0's inclusion probabilities at each recorded
// iteration, and the run's row of every summary matrix.
#ifndef TEVKA_RECORD_H
#define TEVKA_RECORD_H

#include "sampler/config.h"
#include "sampler/result.h"
#include "sampler/run_state.h"
#include "sampler/target.h"

// Posterior probability that a coefficient of value b belongs to the slab.
double inclusion_probability(const SamplerConfig& cfg, double b);

void record_draw(const SamplerConfig& cfg, ChainState& chains, RunState& run);

void summarise_run(const SamplerConfig& cfg, const RunState& run, SamplerResult& result, int r);

#endif
