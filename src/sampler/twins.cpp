// Finding the twin pairs once per call, from the correlations of the columns
// of X, and the two moves between a pair's coefficients.
#include "sampler/twins.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "sampler/metropolis.h"

namespace {

// The mean and centred norm of every column of X, by plain double sums in
// row order.
void column_moments(const SamplerConfig& cfg, std::vector<double>& mean,
                    std::vector<double>& norm) {
    mean.assign(cfg.p, 0.0);
    norm.assign(cfg.p, 0.0);
    for (int j = 0; j < cfg.p; ++j) {
        const double* x = cfg.column(j);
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
    const double* xa = cfg.column(a);
    const double* xb = cfg.column(b);
    double products = 0.0;
    for (int i = 0; i < cfg.n; ++i) products += (xa[i] - mean[a]) * (xb[i] - mean[b]);
    return (products / norm[a]) / norm[b];
}

struct Candidate {
    double strength;    // |correlation|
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
bool try_pair_change(MoveContext& ctx, int k, const TwinPair& pair, double new_a, double new_b) {
    const PairProposal proposal = evaluate_pair_change(ctx.cfg, ctx.host, ctx.chains, ctx.workers,
                                                       k, pair.a, pair.b, new_a, new_b);
    const bool accepted = tempered_accept(ctx.host, proposal.logpost, ctx.chains.logpost[k],
                                          ctx.cfg.inverse_temperatures[k]);
    if (accepted) commit_pair_change(ctx.cfg, ctx.chains, k, pair.a, pair.b, proposal);
    return accepted;
}

enum TwinRate : int { kExchange, kRidge };

// The pairs as 1-based column numbers, one row per pair, column-major.
MoveResults twin_results(const SamplerConfig& cfg) {
    MoveResults results;
    const int count = static_cast<int>(cfg.twins.pairs.size());
    results.table_name = "twin_pairs";
    results.table_rows = count;
    results.table_cols = 2;
    results.table.resize(2 * static_cast<std::size_t>(count));
    for (int q = 0; q < count; ++q) {
        results.table[q] = cfg.twins.pairs[q].a + 1;
        results.table[count + q] = cfg.twins.pairs[q].b + 1;
    }
    results.rates = {"twin_acceptance", "ridge_acceptance"};
    return results;
}

}  // namespace

TwinMove::TwinMove(const SamplerConfig& cfg)
    : Move(cfg, MoveStage::coefficients, twin_results(cfg)) {}

void TwinMove::update(MoveContext& ctx, int k) {
    const SamplerConfig& cfg = ctx.cfg;
    const double ridge_sd = cfg.prior.tau / std::sqrt(cfg.inverse_temperatures[k]);
    for (const TwinPair& pair : cfg.twins.pairs) {
        const double* beta = ctx.chains.chain_beta(k);
        const bool swapped = try_pair_change(ctx, k, pair, (pair.sign * pair.ratio) * beta[pair.b],
                                             (pair.sign * beta[pair.a]) / pair.ratio);
        count(ctx, kExchange, k, swapped);
        const double shift = ctx.host.normal(ridge_sd);
        const bool moved = try_pair_change(ctx, k, pair, beta[pair.a] + shift,
                                           beta[pair.b] - (pair.sign * shift) / pair.ratio);
        count(ctx, kRidge, k, moved);
    }
}
