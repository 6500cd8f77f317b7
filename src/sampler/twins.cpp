// Finding the twin pairs once per call, from the correlations of the columns
// of X, and the two moves between a pair's coefficients.
#include "sampler/twins.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

// The mean and centred norm of every column of X, by plain double sums in
// row order.
void column_moments(const SamplerConfig& cfg, std::vector<double>& mean,
                    std::vector<double>& norm) {
    mean.assign(cfg.p, 0.0);
    norm.assign(cfg.p, 0.0);
    for (int j = 0; j < cfg.p; ++j) {
        const double* x = cfg.X + static_cast<std::size_t>(j) * cfg.n;
        double sum = 0.0;
        for (int i = 0; i < cfg.n; ++i) sum += x[i];
        mean[j] = sum / cfg.n;
        double squares = 0.0;
        for (int i = 0; i < cfg.n; ++i) {
            const double centred = x[i] - mean[j];
            squares += centred * centred;
        }
        norm[j] = std::sqrt(squares);
    }
}

// Correlation of columns a and b, 0 when either is constant.
double column_correlation(const SamplerConfig& cfg, const std::vector<double>& mean,
                          const std::vector<double>& norm, int a, int b) {
    if (!(norm[a] > 0.0 && norm[b] > 0.0)) return 0.0;
    const double* xa = cfg.X + static_cast<std::size_t>(a) * cfg.n;
    const double* xb = cfg.X + static_cast<std::size_t>(b) * cfg.n;
    double products = 0.0;
    for (int i = 0; i < cfg.n; ++i) products += (xa[i] - mean[a]) * (xb[i] - mean[b]);
    return (products / norm[a]) / norm[b];
}

struct Candidate {
    double strength;  // |correlation|
    std::size_t order;  // position in increasing (a, b)
    TwinPair pair;
};

// Heap order that keeps the weakest candidate on top (the later one on ties),
// so that the p strongest remain.
bool stronger(const Candidate& u, const Candidate& v) {
    return u.strength > v.strength || (u.strength == v.strength && u.order < v.order);
}

}  // namespace

std::vector<TwinPair> find_twin_pairs(const SamplerConfig& cfg, double threshold) {
    std::vector<TwinPair> pairs;
    if (cfg.p < 2 || cfg.n < 2) return pairs;
    std::vector<double> mean, norm;
    column_moments(cfg, mean, norm);
    // At most p candidates are held at any time.
    std::vector<Candidate> kept;
    std::size_t order = 0;
    for (int a = 0; a < cfg.p; ++a) {
        for (int b = a + 1; b < cfg.p; ++b) {
            const double r = column_correlation(cfg, mean, norm, a, b);
            if (!(std::fabs(r) > threshold)) continue;
            const Candidate candidate{std::fabs(r), order++,
                                      TwinPair{a, b, r > 0.0 ? 1.0 : -1.0, norm[b] / norm[a]}};
            if (kept.size() < static_cast<std::size_t>(cfg.p)) {
                kept.push_back(candidate);
                std::push_heap(kept.begin(), kept.end(), stronger);
            } else if (stronger(candidate, kept.front())) {
                std::pop_heap(kept.begin(), kept.end(), stronger);
                kept.back() = candidate;
                std::push_heap(kept.begin(), kept.end(), stronger);
            }
        }
    }
    std::sort(kept.begin(), kept.end(),
              [](const Candidate& u, const Candidate& v) { return u.order < v.order; });
    for (const Candidate& candidate : kept) pairs.push_back(candidate.pair);
    return pairs;
}

namespace {

// Tempered Metropolis test of moving chain k's coefficients a and b to new_a
// and new_b; a uniform unless the proposed log posterior is not finite.
bool try_pair_change(const SamplerConfig& cfg, ChainState& chains, RowWorkers& workers, int k,
                     const TwinPair& pair, double new_a, double new_b) {
    const PairProposal proposal =
        evaluate_pair_change(cfg, chains, workers, k, pair.a, pair.b, new_a, new_b);
    const bool accepted =
        tempered_accept(proposal.logpost, chains.logpost[k], cfg.inverse_temperatures[k]);
    if (accepted) commit_pair_change(cfg, chains, k, pair.a, pair.b, proposal);
    return accepted;
}

void count(RunState& run, std::vector<std::int64_t>& accepts,
           std::vector<std::int64_t>& attempts, int k, bool accepted) {
    if (run.in_burn_in()) return;
    ++attempts[k];
    if (accepted) ++accepts[k];
}

}  // namespace

void update_twins(const SamplerConfig& cfg, ChainState& chains, RowWorkers& workers, RunState& run,
                  int k) {
    const double ridge_sd = cfg.tau / std::sqrt(cfg.inverse_temperatures[k]);
    for (const TwinPair& pair : cfg.twin_pairs) {
        const double* beta = chains.chain_beta(k);
        const bool swapped = try_pair_change(cfg, chains, workers, k, pair,
                                             (pair.sign * pair.ratio) * beta[pair.b],
                                             (pair.sign * beta[pair.a]) / pair.ratio);
        count(run, run.twin_accepts, run.twin_attempts, k, swapped);
        const double shift = draw_normal(ridge_sd);
        const bool moved = try_pair_change(cfg, chains, workers, k, pair, beta[pair.a] + shift,
                                           beta[pair.b] - (pair.sign * shift) / pair.ratio);
        count(run, run.ridge_accepts, run.ridge_attempts, k, moved);
    }
}
