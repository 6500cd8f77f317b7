// Finding the twin pairs once per call, from the correlations of the columns
// of X, and the exchange move between a pair's coefficients.
#include "sampler/twins.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

// Column j of X centred and scaled to unit sum of squares; all zero for a
// constant column, whose correlations then count as zero.
void standardised_column(const SamplerConfig& cfg, int j, double* out) {
    const double* x = cfg.X + static_cast<std::size_t>(j) * cfg.n;
    double sum = 0.0;
    for (int i = 0; i < cfg.n; ++i) sum += x[i];
    const double mean = sum / cfg.n;
    double squares = 0.0;
    for (int i = 0; i < cfg.n; ++i) {
        out[i] = x[i] - mean;
        squares += out[i] * out[i];
    }
    const double norm = std::sqrt(squares);
    for (int i = 0; i < cfg.n; ++i) out[i] = norm > 0.0 ? out[i] / norm : 0.0;
}

}  // namespace

std::vector<TwinPair> find_twin_pairs(const SamplerConfig& cfg, double threshold) {
    std::vector<TwinPair> pairs;
    if (cfg.p < 2 || cfg.n < 2) return pairs;
    const std::size_t n = static_cast<std::size_t>(cfg.n);
    std::vector<double> z(n * cfg.p);
    for (int j = 0; j < cfg.p; ++j) standardised_column(cfg, j, z.data() + j * n);
    std::vector<double> strength;
    for (int a = 0; a < cfg.p; ++a) {
        for (int b = a + 1; b < cfg.p; ++b) {
            const double* za = z.data() + a * n;
            const double* zb = z.data() + b * n;
            double r = 0.0;
            for (std::size_t i = 0; i < n; ++i) r += za[i] * zb[i];
            if (std::fabs(r) > threshold) {
                pairs.push_back(TwinPair{a, b, r > 0.0 ? 1.0 : -1.0});
                strength.push_back(std::fabs(r));
            }
        }
    }
    if (pairs.size() > static_cast<std::size_t>(cfg.p)) {
        std::vector<std::size_t> order(pairs.size());
        for (std::size_t q = 0; q < order.size(); ++q) order[q] = q;
        std::stable_sort(order.begin(), order.end(), [&strength](std::size_t u, std::size_t v) {
            return strength[u] > strength[v];
        });
        order.resize(cfg.p);
        std::sort(order.begin(), order.end());
        std::vector<TwinPair> strongest;
        for (std::size_t q : order) strongest.push_back(pairs[q]);
        pairs.swap(strongest);
    }
    return pairs;
}

namespace {

// Tempered Metropolis test of moving chain k's coefficients a and b to new_a
// and new_b; a uniform unless the proposed log posterior is not finite.
bool try_pair_change(const SamplerConfig& cfg, ChainState& chains, RowWorkers& workers, int k,
                     const TwinPair& pair, double new_a, double new_b) {
    const PairProposal proposal =
        evaluate_pair_change(cfg, chains, workers, k, pair.a, pair.b, new_a, new_b);
    if (!std::isfinite(proposal.logpost)) return false;
    const double u = draw_uniform();
    const double log_ratio = (proposal.logpost - chains.logpost[k]) * cfg.inverse_temperatures[k];
    const bool accepted = log_ratio > std::log(u);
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
        const bool swapped =
            try_pair_change(cfg, chains, workers, k, pair, pair.sign * beta[pair.b],
                            pair.sign * beta[pair.a]);
        count(run, run.twin_accepts, run.twin_attempts, k, swapped);
        const double shift = draw_normal(ridge_sd);
        const bool moved = try_pair_change(cfg, chains, workers, k, pair, beta[pair.a] + shift,
                                           beta[pair.b] - pair.sign * shift);
        count(run, run.ridge_accepts, run.ridge_attempts, k, moved);
    }
}
