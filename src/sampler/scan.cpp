// The visit probabilities of the adaptive scan: chain 0's inclusion
// probabilities summed over the second half of burn-in, and the frozen visit
// probabilities that follow from their means.
#include "sampler/scan.h"

#include <algorithm>

#include "sampler/prior.h"

namespace {

// min(1, max(kMinVisit, pi (1 - pi) / kVisitUncertainty)); 1 for a NaN mean,
// whose coefficient is then visited as it would be without the scan.
double visit_probability(double pi) {
    const double uncertainty = (pi * (1.0 - pi)) / kVisitUncertainty;
    if (!(uncertainty < 1.0)) return 1.0;
    return uncertainty > kMinVisit ? uncertainty : kMinVisit;
}

void freeze_visit_probabilities(ScanState& scan) {
    const double count = static_cast<double>(scan.accumulated);
    for (std::size_t j = 0; j < scan.visit.size(); ++j)
        scan.visit[j] = visit_probability(scan.inclusion_sums[j] / count);
}

}  // namespace

ScanState::ScanState(const SamplerConfig& cfg)
    : inclusion_sums(cfg.scan.on ? cfg.p : 0), visit(cfg.scan.on ? cfg.p : 0) {}

void ScanState::reset() {
    std::fill(inclusion_sums.begin(), inclusion_sums.end(), 0.0);
    std::fill(visit.begin(), visit.end(), 1.0);
    accumulated = 0;
}

void learn_visit_probabilities(const SamplerConfig& cfg, const Host& host, const ChainState& chains,
                               int t, ScanState& scan) {
    if (t <= cfg.burn_in / 2) return;
    const double* beta = chains.chain_beta(0);
    for (int j = 0; j < cfg.p; ++j)
        scan.inclusion_sums[j] = scan.inclusion_sums[j] +
                                 inclusion_probability(cfg.prior, chains.odds[0], host, beta[j]);
    ++scan.accumulated;
    if (t == cfg.burn_in) freeze_visit_probabilities(scan);
}
