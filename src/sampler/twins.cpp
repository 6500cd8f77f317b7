// The two moves between the coefficients of twin pairs (found once per call by
// twin_search.h).
#include "sampler/twins.h"

#include <cmath>

#include "sampler/metropolis.h"

namespace {

bool either_in(const MoveContext& ctx, int k, double b_a, double b_b) {
    const InclusionOdds& odds = ctx.chains.odds[k];
    return in_slab(ctx.cfg.prior, odds, ctx.host, b_a) ||
           in_slab(ctx.cfg.prior, odds, ctx.host, b_b);
}

// Tempered Metropolis test of moving chain k's coefficients a and b to new_a
// and new_b; rejected without a draw when neither would be in, else a uniform
// unless the proposed log posterior is not finite.
bool try_pair_change(MoveContext& ctx, int k, const TwinPair& pair, double new_a, double new_b) {
    if (!ctx.cfg.twins.when_out && !either_in(ctx, k, new_a, new_b)) return false;
    const PairProposal proposal = evaluate_pair_change(ctx.cfg, ctx.host, ctx.chains, ctx.workers,
                                                       k, pair.a, pair.b, new_a, new_b);
    const bool accepted =
        tempered_accept(ctx.host, chain_tempering(ctx.cfg, k), {proposal.logpost, proposal.loglik},
                        {ctx.chains.logpost[k], ctx.chains.loglik[k]});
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
        if (!cfg.twins.when_out && !either_in(ctx, k, beta[pair.a], beta[pair.b])) continue;
        const bool swapped = try_pair_change(ctx, k, pair, (pair.sign * pair.ratio) * beta[pair.b],
                                             (pair.sign * beta[pair.a]) / pair.ratio);
        count(ctx, kExchange, k, swapped);
        const double shift = ctx.host.normal(ridge_sd);
        const bool moved = try_pair_change(ctx, k, pair, beta[pair.a] + shift,
                                           beta[pair.b] - (pair.sign * shift) / pair.ratio);
        count(ctx, kRidge, k, moved);
    }
}
