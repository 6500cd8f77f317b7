// How often progress is reported: often enough for a bar to move smoothly,
// seldom enough that reporting costs under 1% of a fit.
#include "sampler/progress.h"

#include <algorithm>
#include <cstdint>

namespace {

// At most this many reports a run, enough for a bar to move smoothly ...
constexpr std::int64_t reports_per_run = 50;
// ... and at least this many Student-t terms of work (some 40 ms) between two
// reports, so that a signal (0.1 to 0.25 ms through progressr and a text bar)
// costs under 1% of a fit, small or large.
constexpr std::int64_t terms_between_reports = std::int64_t{1} << 22;

int iterations_between_reports(const SamplerConfig& cfg) {
    const std::int64_t terms_per_iteration =
        std::max<std::int64_t>(1, std::int64_t{cfg.n} * cfg.p * cfg.n_temps);
    const std::int64_t by_count =
        (std::int64_t{cfg.n_iter} + reports_per_run - 1) / reports_per_run;
    const std::int64_t by_work =
        (terms_between_reports + terms_per_iteration - 1) / terms_per_iteration;
    return static_cast<int>(std::max<std::int64_t>(1, std::max(by_count, by_work)));
}

}  // namespace

ProgressReport::ProgressReport(const SamplerConfig& cfg, Host& host)
    : host_(host), active_(cfg.progress), every_(iterations_between_reports(cfg)), pending_(0) {}
