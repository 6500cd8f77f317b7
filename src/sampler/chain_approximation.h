// What the swaps share: the marks of the coefficients that are in, the
// informed proposals' chain constants (temperature, error scale, odds,
// residual weights), and the weighted sums of the columns at a mid state, two
// dense columns at once.
#ifndef TEVKA_CHAIN_APPROXIMATION_H
#define TEVKA_CHAIN_APPROXIMATION_H

#include <cmath>
#include <vector>

#include "sampler/chain_state.h"
#include "sampler/config.h"
#include "sampler/informed.h"
#include "sampler/move.h"

// Marks chain k's coefficients that are in (in_slab, prior.h); returns how
// many.
inline int mark_in(const MoveContext& ctx, int k, std::vector<unsigned char>& in) {
    const double* beta = ctx.chains.chain_beta(k);
    const InclusionOdds& odds = ctx.chains.odds[k];
    int in_count = 0;
    for (int m = 0; m < ctx.cfg.p; ++m) {
        in[m] = in_slab(ctx.cfg.prior, odds, ctx.host, beta[m]);
        in_count += in[m];
    }
    return in_count;
}

// The coefficient that is in with `index` others that are in before it.
inline int nth_in(const std::vector<unsigned char>& in, int index) {
    int m = 0;
    while (!(in[m] && index-- == 0)) ++m;
    return m;
}

// What chain k's informed proposals are built with.
struct ChainApproximation {
    const SamplerConfig& cfg;
    const InclusionOdds& odds;
    double inverse_temperature;
    double sigma2;
    ResidualWeight omega;

    ChainApproximation(const SamplerConfig& cfg_, const ChainState& chains, int k)
        : cfg(cfg_),
          odds(chains.odds[k]),
          inverse_temperature(cfg_.inverse_temperatures[k]),
          sigma2(std::exp(chains.log_sigma2[k])),
          omega{cfg_.normal_errors, chains.tail[k].weight_scale, chains.t_inv_nu_sigma2[k]} {}

    // The proposal from a coefficient's weighted sums.
    InformedProposal from_sums(const WeightedSums& sums) const {
        return informed_proposal(cfg.prior, odds, approximation(sums, inverse_temperature, sigma2));
    }

    // Coefficient j's proposal at value b, from residuals residual(i) and
    // weights weight(i, r_i).
    template <class Residual, class Weight>
    InformedProposal proposal(int j, double b, Residual residual, Weight weight) const {
        return from_sums(weighted_sums(cfg, j, b, residual, weight));
    }

    // The same with the weights of the residuals themselves.
    template <class Residual>
    InformedProposal proposal(int j, double b, Residual residual) const {
        const ResidualWeight w = omega;
        return proposal(j, b, residual, [w](int, double r) { return w(r); });
    }
};

constexpr int kSumsBatch = 2;

// weighted_sums (informed.h) of two dense columns at once, from residuals
// `mid` and weights `weight`: each column's rows in the same order with the
// same arithmetic, so the same sums, but the two columns' 80-bit additions
// interleaved, which lets them overlap instead of waiting on each other
// (four accumulators fit the x87 registers; more would spill).
inline void batch_weighted_sums(const SamplerConfig& cfg, const int* columns, const double* b,
                                const double* mid, const double* weight, WeightedSums* sums) {
    const double* x0 = cfg.column(columns[0]);
    const double* x1 = cfg.column(columns[1]);
    const double b0 = b[0];
    const double b1 = b[1];
    long double S0 = 0.0L;
    long double T0 = 0.0L;
    long double S1 = 0.0L;
    long double T1 = 0.0L;
    for (int i = 0; i < cfg.n; ++i) {
        const double r = mid[i];
        const double e0 = r + x0[i] * b0;
        const double wx0 = weight[i] * x0[i];
        const double e1 = r + x1[i] * b1;
        const double wx1 = weight[i] * x1[i];
        S0 += wx0 * x0[i];
        T0 += wx0 * e0;
        S1 += wx1 * x1[i];
        T1 += wx1 * e1;
    }
    sums[0] = WeightedSums{static_cast<double>(S0), static_cast<double>(T0)};
    sums[1] = WeightedSums{static_cast<double>(S1), static_cast<double>(T1)};
}

// weighted_sums of every column m with take(m), at value value(m), from
// residuals `mid` and weights `weight`, handed to keep(m, sums): dense columns
// two at a time, mostly-zero ones alone; each sum depends on its own column
// only, so the order in which they are kept changes nothing.
template <class Take, class Value, class Keep>
void mid_state_sums(const SamplerConfig& cfg, const double* mid, const double* weight, Take take,
                    Value value, Keep keep) {
    const auto mid_residual = [mid](int i) { return mid[i]; };
    const auto mid_weight = [weight](int i, double) { return weight[i]; };
    int batch[kSumsBatch];
    double batch_b[kSumsBatch];
    WeightedSums batch_sums[kSumsBatch];
    int filled = 0;
    for (int m = 0; m < cfg.p; ++m) {
        if (!take(m)) continue;
        const double b = value(m);
        if (cfg.sparse_column[m]) {
            keep(m, weighted_sums(cfg, m, b, mid_residual, mid_weight));
            continue;
        }
        batch[filled] = m;
        batch_b[filled++] = b;
        if (filled < kSumsBatch) continue;
        batch_weighted_sums(cfg, batch, batch_b, mid, weight, batch_sums);
        for (int q = 0; q < kSumsBatch; ++q) keep(batch[q], batch_sums[q]);
        filled = 0;
    }
    for (int q = 0; q < filled; ++q)
        keep(batch[q], weighted_sums(cfg, batch[q], batch_b[q], mid_residual, mid_weight));
}

#endif
