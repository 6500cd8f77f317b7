// The adaptive scan: which coefficients the coordinate sweep visits after
// burn-in, from chain 0's inclusion probabilities in the second half of
// burn-in, frozen for the rest of the run.
//
// Why the posterior is intact: a visit is an update that leaves the posterior
// invariant, a skip leaves the state as it is, so a coefficient's turn (one or
// the other, with fixed probabilities) leaves it invariant too. With r fixed
// after burn-in the chain is an ordinary Markov chain on the posterior; only
// the burn-in, which it discards, learns r from the chain's own past.
#ifndef TEVKA_SCAN_H
#define TEVKA_SCAN_H

#include <vector>

#include "sampler/chain_state.h"
#include "sampler/config.h"
#include "sampler/host.h"

// r_j = min(1, max(kMinVisit, pi_j (1 - pi_j) / kVisitUncertainty)) for the
// mean inclusion probability pi_j: every coefficient with 0.07 < pi_j < 0.93
// is visited at every iteration, one that is certainly in or out once in ten.
// A floor of 0.3 or a band of 1/256 did no better on bench/scan.R's designs
// (bench/results/scan-constants-*.txt).
constexpr double kMinVisit = 0.1;
constexpr double kVisitUncertainty = 1.0 / 16.0;

// One run's visit probabilities (1 until frozen) and the sums they come from.
// Allocated only with the adaptive scan on.
struct ScanState {
    std::vector<double> inclusion_sums;  // p
    std::vector<double> visit;           // p
    int accumulated = 0;

    explicit ScanState(const SamplerConfig& cfg);

    // Every coefficient visited, nothing accumulated: the state at a run's start.
    void reset();
};

// Whether coefficient j is updated at its place in the sweep: always with the
// adaptive scan off or while r_j = 1, drawing nothing; otherwise when one
// uniform is below r_j.
inline bool visits(const SamplerConfig& cfg, Host& host, const ScanState& scan, int j) {
    if (!cfg.scan.on) return true;
    const double r = scan.visit[j];
    return r >= 1.0 || r > host.uniform();
}

// After burn-in iteration t: in the second half of burn-in (t > burn_in / 2),
// adds chain 0's inclusion probability of each coefficient at its odds, in
// increasing j (p evaluations); at t = burn_in, freezes the visit
// probabilities from their means. Draws nothing.
void learn_visit_probabilities(const SamplerConfig& cfg, const Host& host, const ChainState& chains,
                               int t, ScanState& scan);

#endif
