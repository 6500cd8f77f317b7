// Moves between twins: predictors so strongly correlated that the data support
// "one in, the other out" either way round, which coordinate updates can only
// join through "both in" or "both out".
#ifndef TEVKA_TWINS_H
#define TEVKA_TWINS_H

#include <vector>

#include "sampler/config.h"
#include "sampler/run_state.h"
#include "sampler/target.h"

// The pairs of columns of X whose correlation exceeds threshold in magnitude,
// in increasing (a, b). When there are more than p, the p most correlated
// (the earlier pair on ties), so that the moves cost at most one more sweep.
// Draws nothing.
std::vector<TwinPair> find_twin_pairs(const SamplerConfig& cfg, double threshold);

// For every pair in turn, proposes to exchange the two coefficients of chain
// k (each times the sign of the pair's correlation). The map is its own
// inverse with unit Jacobian, so the tempered Metropolis ratio is that of the
// posterior alone. One uniform per pair unless the proposed log posterior is
// not finite.
void update_twins(const SamplerConfig& cfg, ChainState& chains, RowWorkers& workers, RunState& run,
                  int k);

#endif
