// The core parts of the result and their shapes; a part's index is its place
// in the returned list.
#include "sampler/result.h"

int ResultLayout::add(const char* name, PartShape shape, int rows, int cols) {
    parts_.push_back(ResultPart{name, shape, rows, cols});
    return static_cast<int>(parts_.size()) - 1;
}

void add_core_parts(const SamplerConfig& cfg, ResultLayout& layout) {
    layout.add("pip_draws", PartShape::run_matrix, cfg.n_saved, cfg.p);
    layout.add("beta_means", PartShape::run_rows, cfg.n_runs, cfg.p);
    layout.add("local_acceptance", PartShape::run_rows, cfg.n_runs, cfg.n_temps);
    layout.add("large_jump_acceptance", PartShape::run_rows, cfg.n_runs, cfg.n_temps);
    layout.add("swap_acceptance", PartShape::run_rows, cfg.n_runs, cfg.n_temps - 1);
    layout.add("proposal_scales", PartShape::run_rows, cfg.n_runs, cfg.n_temps);
    if (cfg.recording.coefficients)
        layout.add("beta_draws", PartShape::run_matrix, cfg.n_saved, cfg.p);
    if (cfg.scan.on) layout.add("visit_probabilities", PartShape::run_rows, cfg.n_runs, cfg.p);
}
