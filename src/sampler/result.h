// The results of a call: the layout of the returned list (its named parts, in
// order, with their shapes), which the sampler declares before a call, and
// the buffers the host allocates for it, which the sampler writes through
// plain pointers (column-major) as the runs go.
#ifndef TEVKA_RESULT_H
#define TEVKA_RESULT_H

#include <cstddef>
#include <cstdint>
#include <vector>

#include "sampler/config.h"

enum class PartShape {
    run_matrix,  // one rows x cols double matrix per run
    run_vector,  // one double vector of `rows` values per run
    run_rows,    // one n_runs x cols double matrix, row r for run r
    table,       // one rows x cols integer matrix for the call
};

struct ResultPart {
    const char* name;
    PartShape shape;
    int rows;
    int cols;
};

class ResultLayout {
public:
    // Appends a part and returns its index.
    int add(const char* name, PartShape shape, int rows, int cols);
    const std::vector<ResultPart>& parts() const { return parts_; }

private:
    std::vector<ResultPart> parts_;
};

// Where part i lives: values for run_rows, integers for a table, and for a
// per-run part a handle from which the host's run_data finds run r's values
// (so that nothing is stored per run on the sampler's side).
struct PartBuffer {
    const void* runs = nullptr;
    double* values = nullptr;
    int* integers = nullptr;
};

struct ResultBuffers {
    std::vector<PartBuffer> parts;  // as the layout's parts
    int runs;                       // n_runs: the rows of every run_rows part
    double missing;                 // the host's value for a rate without attempts
    double* (*run_data)(const void* runs, int r);

    double* run_values(int part, int r) const { return run_data(parts[part].runs, r); }

    double& row_entry(int part, int r, int col) const {
        return parts[part].values[r + static_cast<std::size_t>(runs) * col];
    }
};

// The parts every call returns, first and in this order (the plain routine's
// six), then chain 0's coefficients when they are recorded, then the adaptive
// scan's visit probabilities when it is on; the moves' parts follow (move.h).
enum CorePart : int {
    kPipDraws,
    kBetaMeans,
    kLocalAcceptance,
    kLargeJumpAcceptance,
    kSwapAcceptance,
    kProposalScales,
    kBetaDraws,
};

// The visit probabilities' part: after the coefficients when they are
// recorded, in their place otherwise.
inline int visit_probabilities_part(const SamplerConfig& cfg) {
    return cfg.recording.coefficients ? kBetaDraws + 1 : kBetaDraws;
}

// accepts / attempts, or `missing` without attempts.
inline double acceptance_rate(std::int64_t accepts, std::int64_t attempts, double missing) {
    if (attempts > 0) return static_cast<double>(accepts) / static_cast<double>(attempts);
    return missing;
}

// Lays out the core parts of cfg into an empty layout.
void add_core_parts(const SamplerConfig& cfg, ResultLayout& layout);

#endif
