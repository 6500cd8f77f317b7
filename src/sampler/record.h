// What a run leaves behind: chain 0's inclusion probabilities (and, when
// asked, its coefficients and the moves' traced parameters) at each recorded
// iteration, and the run's row of every summary.
#ifndef TEVKA_RECORD_H
#define TEVKA_RECORD_H

#include "sampler/chain_state.h"
#include "sampler/config.h"
#include "sampler/host.h"
#include "sampler/moves.h"
#include "sampler/result.h"
#include "sampler/run_state.h"

// Recording run.saved_count of run r.
void record_draw(const SamplerConfig& cfg, const Host& host, const ChainState& chains,
                 const MoveSet& moves, const ResultBuffers& buffers, int r, RunState& run);

// Row r of every summary: coefficient means over the recorded iterations,
// acceptance and exchange rates (buffers.missing without attempts), the
// adapted proposal scales, the adaptive scan's visit probabilities and the
// moves' rates.
void summarise_run(const SamplerConfig& cfg, const RunState& run, const MoveSet& moves,
                   const ResultBuffers& buffers, int r);

#endif
