// The parts of Move every move shares: its counters and its results (the
// traced parameter, the table, the acceptance rates, NA without attempts).
#include "sampler/move.h"

#include <algorithm>
#include <utility>

Move::Move(const SamplerConfig& cfg, MoveStage stage, MoveResults results)
    : stage_(stage), results_(std::move(results)), chains_(cfg.n_temps) {}

// A result without a name gets no part and its index stays -1, which write_table and record test
// before they touch a buffer. It must therefore run before either of them can write.
void Move::add_parts(const SamplerConfig& cfg, ResultLayout& layout) {
    if (results_.trace_name)
        trace_part_ = layout.add(results_.trace_name, PartShape::run_vector, cfg.n_saved, 1);
    if (results_.table_name)
        table_part_ = layout.add(results_.table_name, PartShape::table, results_.table_rows,
                                 results_.table_cols);
    for (std::size_t i = 0; i < results_.rates.size(); ++i) {
        // Only the first index is kept, as summarise finds rate i at first_rate_part_ + i; nothing
        // else may be added to the layout between the rates.
        const int part = layout.add(results_.rates[i], PartShape::run_rows, cfg.n_runs, chains_);
        if (i == 0) first_rate_part_ = part;
    }
}

void Move::write_table(const ResultBuffers& buffers) const {
    if (table_part_ >= 0)
        std::copy(results_.table.begin(), results_.table.end(),
                  buffers.parts[table_part_].integers);
}

void Move::clear_counts() {
    // One counter per rate and chain, so a move without rates has empty vectors and must not call
    // count.
    const std::size_t size = results_.rates.size() * static_cast<std::size_t>(chains_);
    accepts_.assign(size, 0);
    attempts_.assign(size, 0);
}

void Move::record(const ChainState& chains, const ResultBuffers& buffers, int r, int saved) const {
    if (trace_part_ >= 0) buffers.run_values(trace_part_, r)[saved] = results_.trace(chains);
}

void Move::summarise(const ResultBuffers& buffers, int r) const {
    for (std::size_t i = 0; i < results_.rates.size(); ++i)
        for (int k = 0; k < chains_; ++k) {
            // The same rate-major position that count uses: with 4 chains, rate 1 of chain 2 is at
            // 1 * 4 + 2 = 6.
            const std::size_t at = i * chains_ + k;
            buffers.row_entry(first_rate_part_ + static_cast<int>(i), r, k) =
                acceptance_rate(accepts_[at], attempts_[at], buffers.missing);
        }
}
