// Recording of chain 0 into the run's buffers, and the end-of-run summaries
// into row r of the summary matrices.
#include "sampler/record.h"

#include <cstddef>

// During a run, each recorded iteration appends chain 0's values to run r's buffers and adds its
// coefficients to sums in the run state. Once the run has ended, those sums and the move counters
// become row r of the summaries.
void record_draw(const SamplerConfig& cfg, const Host& host, const ChainState& chains,
                 const MoveSet& moves, const ResultBuffers& buffers, int r, RunState& run) {
    const double* beta = chains.chain_beta(0);
    double* draws = buffers.run_values(kPipDraws, r);
    const std::size_t rows = static_cast<std::size_t>(cfg.n_saved);
    for (int j = 0; j < cfg.p; ++j) {
        const double b = beta[j];
        // Column-major, one column per coefficient: with 100 saved rows, draw 3 of coefficient 2
        // lands at 3 + 100 * 2 = 203. The size_t rows keeps the product out of int arithmetic.
        draws[run.saved_count + rows * j] =
            inclusion_probability(cfg.prior, chains.odds[0], host, b);
        run.beta_sums[j] = run.beta_sums[j] + b;
    }
    if (cfg.recording.coefficients) {
        double* coefficients = buffers.run_values(kBetaDraws, r);
        for (int j = 0; j < cfg.p; ++j) coefficients[run.saved_count + rows * j] = beta[j];
    }
    // The moves write at the same index as the draws above, so the count advances only after them.
    for (const auto& move : moves.all()) move->record(chains, buffers, r, run.saved_count);
    ++run.saved_count;
}

void summarise_run(const SamplerConfig& cfg, const RunState& run, const MoveSet& moves,
                   const ResultBuffers& buffers, int r) {
    const double missing = buffers.missing;
    // Divides by the planned n_saved, not saved_count, so the mean holds only after all draws are
    // recorded.
    for (int j = 0; j < cfg.p; ++j)
        buffers.row_entry(kBetaMeans, r, j) = run.beta_sums[j] / static_cast<double>(cfg.n_saved);
    for (int k = 0; k < cfg.n_temps; ++k) {
        buffers.row_entry(kLocalAcceptance, r, k) =
            acceptance_rate(run.move_accepts[k], run.move_attempts[k], missing);
        buffers.row_entry(kLargeJumpAcceptance, r, k) =
            acceptance_rate(run.large_jump_accepts[k], run.large_jump_attempts[k], missing);
        buffers.row_entry(kProposalScales, r, k) = run.proposal_scale.step(k);
    }
    // One entry per neighbouring pair of temperatures; a single temperature leaves the loop empty.
    for (int m = 0; m < cfg.n_temps - 1; ++m)
        buffers.row_entry(kSwapAcceptance, r, m) =
            acceptance_rate(run.swap_accepts[m], run.swap_attempts[m], missing);
    // This part is laid out only when the scan is on.
    if (cfg.scan.on)
        for (int j = 0; j < cfg.p; ++j)
            buffers.row_entry(visit_probabilities_part(cfg), r, j) = run.scan.visit[j];
    for (const auto& move : moves.all()) move->summarise(buffers, r);
}
