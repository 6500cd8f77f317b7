// Move: one kind of Metropolis update that each chain makes in its turn, after
// its coordinate sweep (coordinate.h), with its counters and what it adds to
// the results. Moves are registered in moves.cpp; a new one derives from Move
// in files of its own.
#ifndef TEVKA_MOVE_H
#define TEVKA_MOVE_H

#include <cstdint>
#include <vector>

#include "sampler/chain_state.h"
#include "sampler/config.h"
#include "sampler/host.h"
#include "sampler/result.h"
#include "sampler/row_workers.h"

// What a move works with during one chain's turn.
struct MoveContext {
    const SamplerConfig& cfg;
    Host& host;
    RowWorkers& workers;
    ChainState& chains;
    bool burn_in;  // nothing is counted into the acceptance rates during burn-in
};

// Where in a chain's turn a move runs: the coefficient moves first, then the
// hyperparameter moves, which see the coefficients the others left.
enum class MoveStage { coefficients, hyperparameters };

// What a move adds to the results, in this order: chain 0's value of a
// parameter at every recording (a vector per run), a table fixed for the call
// (integer, table_rows x table_cols, column-major), and acceptance rates
// (n_runs x K each, one per name).
struct MoveResults {
    const char* trace_name = nullptr;
    double (*trace)(const ChainState& chains) = nullptr;
    const char* table_name = nullptr;
    int table_rows = 0;
    int table_cols = 0;
    std::vector<int> table;
    std::vector<const char*> rates;
};

class Move {
public:
    Move(const SamplerConfig& cfg, MoveStage stage, MoveResults results);
    virtual ~Move() = default;
    Move(const Move&) = delete;
    Move& operator=(const Move&) = delete;

    MoveStage stage() const { return stage_; }

    // Chain k's update, its draws in a fixed order.
    virtual void update(MoveContext& ctx, int k) = 0;

    // The move's own state back to its start; called before every run, after
    // the counters are cleared.
    virtual void start_run() {}

    // Burn-in adaptation, every 50 iterations.
    virtual void adapt() {}

    // Appends the move's parts to the layout, remembering where they are.
    void add_parts(const SamplerConfig& cfg, ResultLayout& layout);
    // Copies the table into its buffer, once per call.
    void write_table(const ResultBuffers& buffers) const;
    // Every counter to 0, before a run; the counters are allocated by the
    // first run, so that a call without runs allocates nothing per chain.
    void clear_counts();
    // Chain 0's traced value into recording `saved` of run r.
    void record(const ChainState& chains, const ResultBuffers& buffers, int r, int saved) const;
    // Run r's acceptance rates.
    void summarise(const ResultBuffers& buffers, int r) const;

protected:
    // Counts one attempt of rate `rate` by chain k, outside burn-in.
    void count(const MoveContext& ctx, int rate, int k, bool accepted) {
        if (ctx.burn_in) return;
        const std::size_t at = static_cast<std::size_t>(rate) * chains_ + k;
        ++attempts_[at];
        if (accepted) ++accepts_[at];
    }

private:
    MoveStage stage_;
    MoveResults results_;
    int chains_;
    // Per rate and chain, rate-major; 64-bit like every counter of a run.
    std::vector<std::int64_t> accepts_;
    std::vector<std::int64_t> attempts_;
    int trace_part_ = -1;
    int table_part_ = -1;
    int first_rate_part_ = -1;
};

#endif
