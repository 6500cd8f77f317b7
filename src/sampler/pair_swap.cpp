// The pair swap's attempts: the picks of the pair that goes out, the mid
// state's pass over the columns that gives every candidate's first chance, the
// passes given one member of a pair that give the second member's, the joint
// draw of the pair that comes in, and the Metropolis-Hastings test through the
// evaluation of chain_state.h.
#include "sampler/pair_swap.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "sampler/chain_approximation.h"
#include "sampler/chain_state.h"
#include "sampler/informed.h"
#include "sampler/metropolis.h"

namespace {

// The evidence of a candidate that must not be picked: its weight exp(-inf - M) is 0, so it needs
// no separate flag.
constexpr double kMinusInfinity = -std::numeric_limits<double>::infinity();

MoveResults pair_swap_results() {
    MoveResults results;
    // The position in this list is the rate index that update passes to count, here 0.
    results.rates = {"pair_swap_acceptance"};
    return results;
}

// log N(b; m, P^-1) of a pair's proposal, as pair_swap.h writes it.
double pair_log_density(const PairApproximation& a, double b1, double b2) {
    const double d1 = b1 - a.m1;
    const double d2 = b2 - a.m2;
    const double quad = ((a.p11 * d1) * d1 + 2.0 * ((a.p12 * d1) * d2)) + (a.p22 * d2) * d2;
    // P is a precision matrix, so its log determinant enters with a plus sign. At the mean with P
    // the identity the result is -log(2 pi), about -1.84.
    return (2.0 * kLogInvSqrtTwoPi + 0.5 * std::log(a.det)) - 0.5 * quad;
}

// A set's weights exp(D(m) - M), M the largest D(m) of the set's members, and
// their 80-bit sum in increasing m.
struct SetWeights {
    // Minus infinity when the set is empty or none of its members is usable; the sum is then 0.
    double largest;
    double sum;
};

template <class Member>
SetWeights set_weights(const std::vector<double>& evidence, Member member) {
    double largest = kMinusInfinity;
    const int p = static_cast<int>(evidence.size());
    for (int m = 0; m < p; ++m)
        if (member(m) && evidence[m] > largest) largest = evidence[m];
    long double sum = 0.0L;
    // Without this test an unusable set would compute -inf - (-inf), a NaN. Subtracting the
    // largest keeps exp in range: evidences 1000 and 998 would both overflow, but here they sum to
    // 1 + exp(-2), about 1.135.
    if (std::isfinite(largest))
        for (int m = 0; m < p; ++m)
            if (member(m)) sum += std::exp(evidence[m] - largest);
    return SetWeights{largest, static_cast<double>(sum)};
}

}  // namespace

// Worked example with c, sigma2, tau_sq, S_aa and S_mm all 1, S_am = 0 and T_a = T_m = 2: p11 =
// p22 = 2, h1 = h2 = 2, det = 4, m1 = m2 = 1, v11 = v22 = 0.5, moment = 1.5 * 1.5 = 2.25, and
// log_evidence = 0.5 (4 - log 4) + log 2.25, about 2.12.
PairApproximation pair_approximation(double tau_sq, double inverse_temperature, double sigma2,
                                     double S_aa, double S_mm, double S_am, double T_a,
                                     double T_m) {
    const double c = inverse_temperature;
    PairApproximation a;
    a.p11 = (c * S_aa) / sigma2 + 1.0 / tau_sq;
    a.p22 = (c * S_mm) / sigma2 + 1.0 / tau_sq;
    a.p12 = (c * S_am) / sigma2;
    const double h1 = (c * T_a) / sigma2;
    const double h2 = (c * T_m) / sigma2;
    // The 1 / tau_sq terms keep this away from 0 when the two columns coincide: with every scaled
    // sum 1 and tau_sq = 1 it is 2 * 2 - 1 * 1 = 3.
    a.det = a.p11 * a.p22 - a.p12 * a.p12;
    a.m1 = (a.p22 * h1 - a.p12 * h2) / a.det;
    a.m2 = (a.p11 * h2 - a.p12 * h1) / a.det;
    const double v11 = a.p22 / a.det;
    const double v22 = a.p11 / a.det;
    const double v12 = -a.p12 / a.det;
    // E[b_a^2 b_m^2] of a bivariate normal in terms of its means and covariances; the v12 terms
    // carry the dependence between the two coefficients.
    const double moment = ((v11 + a.m1 * a.m1) * (v22 + a.m2 * a.m2) + 2.0 * (v12 * v12)) +
                          4.0 * ((a.m1 * a.m2) * v12);
    // Stays in place when the test below fails, so a degenerate pair gets weight 0 instead of
    // spreading a NaN. The other fields are returned as computed.
    a.log_evidence = kMinusInfinity;
    if (a.det > 0.0 && std::isfinite(a.det) && moment > 0.0 && std::isfinite(moment))
        a.log_evidence = (0.5 * ((a.m1 * h1 + a.m2 * h2) - std::log(a.det)) + std::log(moment)) -
                         3.0 * std::log(tau_sq);
    return a;
}

PairSwapMove::PairSwapMove(const SamplerConfig& cfg)
    : Move(cfg, MoveStage::coefficients, pair_swap_results()),
      in_(cfg.p),
      mid_value_(cfg.p),
      sum_S_(cfg.p),
      sum_T_(cfg.p),
      first_pick_(cfg.p),
      mid_resid_(cfg.n),
      mid_weight_(cfg.n) {
    // The buffers are sized once and shared by all chains and attempts, so their contents mean
    // something only within the attempt that filled them.
    for (auto& v : cross_) v.assign(cfg.p, 0.0);
    for (auto& v : evidence_) v.assign(cfg.p, kMinusInfinity);
    for (auto& v : weighted_x_) v.assign(cfg.n, 0.0);
}

void PairSwapMove::update(MoveContext& ctx, int k) {
    // An accepted pair swap keeps the number in, so the marks are taken once
    // and kept up to date by try_pair_swap.
    const int in_count = mark_in(ctx, k, in_);
    if (in_count < 2) return;
    // An attempt that try_pair_swap gives up early, before any evaluation, still counts as a
    // rejected one.
    for (int attempt = 0; attempt < ctx.cfg.pair_swaps.attempts; ++attempt)
        count(ctx, 0, k, try_pair_swap(ctx, k, in_count));
}

void PairSwapMove::fill_mid_state(const MoveContext& ctx, int k, int j1, double new_j1, int j2,
                                  double new_j2) {
    const SamplerConfig& cfg = ctx.cfg;
    const ChainApproximation chain(cfg, ctx.chains, k);
    const double* beta = ctx.chains.chain_beta(k);
    const double* resid = ctx.chains.resid[k];
    const double* x1 = cfg.column(j1);
    const double* x2 = cfg.column(j2);
    // Changes, not values: the residuals already contain the current coefficients. With resid 3, x
    // 1 and a coefficient going from 2 to 0.1, delta is -1.9 and the residual becomes 4.9.
    const double delta1 = new_j1 - beta[j1];
    const double delta2 = new_j2 - beta[j2];
    double* mid = mid_resid_.data();
    double* weight = mid_weight_.data();
    // By the expression the evaluation of a pair change uses (rows.h).
    for (int i = 0; i < cfg.n; ++i) {
        mid[i] = (resid[i] - x1[i] * delta1) - x2[i] * delta2;
        weight[i] = chain.omega(mid[i]);
    }
    // Set before mid_state_sums, whose callbacks read mid_out_ and mid_value_. The marks in in_
    // still show j1 and j2 as in, so out_at_mid finds them out only through mid_out_.
    mid_out_[0] = j1;
    mid_out_[1] = j2;
    for (int m = 0; m < cfg.p; ++m) mid_value_[m] = beta[m];
    mid_value_[j1] = new_j1;
    mid_value_[j2] = new_j2;
    mid_state_sums(
        cfg, mid, weight, [this](int m) { return out_at_mid(m); },
        [this](int m) { return mid_value_[m]; },
        [&](int m, const WeightedSums& sums) {
            // Entries of columns that are in at the mid state are not refreshed for this attempt,
            // so readers of these arrays must filter by out_at_mid or a narrower set.
            sum_S_[m] = sums.S;
            sum_T_[m] = sums.T;
            first_pick_[m] = std::exp(chain.from_sums(sums).log_slab);
        });
}

PairApproximation PairSwapMove::pair_of(const MoveContext& ctx, int k, int slot, int a,
                                        int m) const {
    // Slot `slot` must have been filled with a as its given during this attempt; nothing here
    // checks it.
    const double S_am = cross_[slot][m];
    // sum_T_ has only its own coefficient removed from the fit. Adding the partner's mid value
    // times S_am removes the partner too: T_a = 4, b_m = 0.1 and S_am = 20 give 6.
    return pair_approximation(ctx.cfg.prior.tau_sq, ctx.cfg.inverse_temperatures[k],
                              std::exp(ctx.chains.log_sigma2[k]), sum_S_[a], sum_S_[m], S_am,
                              sum_T_[a] + mid_value_[m] * S_am, sum_T_[m] + mid_value_[a] * S_am);
}

void PairSwapMove::fill_pair_evidence(const MoveContext& ctx, int k, const int* given,
                                      const int* slot, int count) {
    const SamplerConfig& cfg = ctx.cfg;
    const int n = cfg.n;
    for (int g = 0; g < count; ++g) {
        const double* x = cfg.column(given[g]);
        double* wx = weighted_x_[g].data();
        // The weight is multiplied in once per given, which leaves one product per row and given
        // in the loop over the columns.
        for (int i = 0; i < n; ++i) wx[i] = mid_weight_[i] * x[i];
    }
    const double* wx0 = weighted_x_[0].data();
    const double* wx1 = weighted_x_[1].data();
    const double* wx2 = weighted_x_[2].data();
    for (int m = 0; m < cfg.p; ++m) {
        // Clears what an earlier attempt left, and remains the value for columns in at the mid
        // state and for the given itself.
        for (int g = 0; g < count; ++g) evidence_[slot[g]][m] = kMinusInfinity;
        if (!out_at_mid(m)) continue;
        const double* xm = cfg.column(m);
        // Each cross product in row order; the givens' 80-bit additions
        // interleaved so that they overlap.
        long double s0 = 0.0L;
        long double s1 = 0.0L;
        long double s2 = 0.0L;
        // The callers pass one given or three; with one, the second and third buffers are not
        // read.
        if (count == 1) {
            for (int i = 0; i < n; ++i) s0 += wx0[i] * xm[i];
        } else {
            for (int i = 0; i < n; ++i) {
                s0 += wx0[i] * xm[i];
                s1 += wx1[i] * xm[i];
                s2 += wx2[i] * xm[i];
            }
        }
        const long double sums[3] = {s0, s1, s2};
        for (int g = 0; g < count; ++g) {
            if (m == given[g]) continue;
            // Stored before the next line, because pair_of reads the cross product back from
            // cross_.
            cross_[slot[g]][m] = static_cast<double>(sums[g]);
            evidence_[slot[g]][m] = pair_of(ctx, k, slot[g], given[g], m).log_evidence;
        }
    }
}

// Each early return is a rejection that leaves the marks in in_ as they were. The draws depend on
// the order of the steps, so moving a test across a draw changes the chain's random stream.
bool PairSwapMove::try_pair_swap(MoveContext& ctx, int k, int in_count) {
    const SamplerConfig& cfg = ctx.cfg;
    Host& host = ctx.host;
    ChainState& chains = ctx.chains;
    const ChainApproximation chain(cfg, chains, k);
    const double* beta = chains.chain_beta(k);
    const double* resid = chains.resid[k];

    // Step 1.
    const int first = std::min(in_count - 1, static_cast<int>(host.uniform() * in_count));
    int second = std::min(in_count - 2, static_cast<int>(host.uniform() * (in_count - 1)));
    // Skips over the first pick so that the others stay equally likely. With 4 in, first = 1 and a
    // uniform of 0.5, second is 1 and moves on to 2.
    if (second >= first) ++second;
    const int j1 = nth_in(in_, first);
    const int j2 = nth_in(in_, second);
    const double old_j1 = beta[j1];
    const double old_j2 = beta[j2];

    // Step 2.
    const auto current = [resid](int i) { return resid[i]; };
    // Both start from the current residuals, so neither spike density depends on the other draw
    // and the two can simply be added in logs.
    const InformedProposal start_j1 = chain.proposal(j1, old_j1, current);
    const InformedProposal start_j2 = chain.proposal(j2, old_j2, current);
    const double new_j1 = draw_informed_spike(host, start_j1);
    // A draw that lands in the slab would leave j1 in, and the move would no longer exchange two
    // for two.
    if (!std::isfinite(new_j1) || in_slab(cfg.prior, chain.odds, host, new_j1)) return false;
    const double new_j2 = draw_informed_spike(host, start_j2);
    if (!std::isfinite(new_j2) || in_slab(cfg.prior, chain.odds, host, new_j2)) return false;

    // Steps 3 and 4.
    fill_mid_state(ctx, k, j1, new_j1, j2, new_j2);
    // The marks still describe the current state, so j1 and j2 are not in F although they are out
    // at the mid state.
    const auto in_F = [this](int m) { return !in_[m]; };
    long double total = 0.0L;
    for (int m = 0; m < cfg.p; ++m)
        if (in_F(m)) total += first_pick_[m];
    const double norm_F = static_cast<double>(total);
    const double target_1 = host.uniform() * norm_F;
    int l1 = -1;
    long double running = 0.0L;
    // An empty set, a zero sum or a NaN skips the loop, and an infinite sum gives a target that is
    // never exceeded; each leaves l1 at -1.
    for (int m = 0; m < cfg.p && norm_F > 0.0; ++m) {
        if (!in_F(m)) continue;
        running += first_pick_[m];
        // The strict comparison means a column with g = 0 is not picked. With g = 1, 3, 4 and a
        // uniform of 0.5 the target is 4; the running sums are 1, 4, 8, so the third is taken.
        if (static_cast<double>(running) > target_1) {
            l1 = m;
            break;
        }
    }
    if (l1 < 0) return false;

    // Step 5.
    const int slot_l1 = 0;
    fill_pair_evidence(ctx, k, &l1, &slot_l1, 1);
    const auto in_F_less_l1 = [&](int m) { return in_F(m) && m != l1; };
    const SetWeights second_F = set_weights(evidence_[0], in_F_less_l1);
    // Fails when F has no second column or no finite evidence given l1, before the uniform for l2
    // is drawn.
    if (!(second_F.sum > 0.0) || !std::isfinite(second_F.sum)) return false;
    const double target_2 = host.uniform() * second_F.sum;
    int l2 = -1;
    running = 0.0L;
    for (int m = 0; m < cfg.p; ++m) {
        if (!in_F_less_l1(m)) continue;
        // The same terms in the same order as in set_weights, so the running sum ends at the total
        // the target was scaled by.
        running += std::exp(evidence_[0][m] - second_F.largest);
        if (static_cast<double>(running) > target_2) {
            l2 = m;
            break;
        }
    }
    if (l2 < 0) return false;

    // Step 6.
    const int given[3] = {l2, j1, j2};
    const int slots[3] = {1, 2, 3};
    fill_pair_evidence(ctx, k, given, slots, 3);
    // The set the reverse move would choose from: after the swap l1 and l2 are in, while j1 and j2
    // are out.
    const auto in_R = [&](int m) { return out_at_mid(m) && m != l1 && m != l2; };
    total = 0.0L;
    for (int m = 0; m < cfg.p; ++m)
        if (in_R(m)) total += first_pick_[m];
    const double norm_R = static_cast<double>(total);
    const SetWeights given_l2 =
        set_weights(evidence_[1], [&](int m) { return in_F(m) && m != l2; });
    const SetWeights given_j1 =
        set_weights(evidence_[2], [&](int m) { return in_R(m) && m != j1; });
    const SetWeights given_j2 =
        set_weights(evidence_[3], [&](int m) { return in_R(m) && m != j2; });
    const auto conditional = [](const std::vector<double>& evidence, const SetWeights& w, int m) {
        return std::exp(evidence[m] - w.largest) / w.sum;
    };
    // The new state does not show which of the pair was picked first, so both orders are added.
    // First picks of 0.2 and 0.5 with conditionals of 0.4 and 0.1 give 0.08 + 0.05 = 0.13.
    const double choice_F = (first_pick_[l1] / norm_F) * conditional(evidence_[0], second_F, l2) +
                            (first_pick_[l2] / norm_F) * conditional(evidence_[1], given_l2, l1);
    const double choice_R = (first_pick_[j1] / norm_R) * conditional(evidence_[2], given_j1, j2) +
                            (first_pick_[j2] / norm_R) * conditional(evidence_[3], given_j2, j1);

    // Step 7.
    const int lo = std::min(l1, l2);
    const int hi = std::max(l1, l2);
    const PairApproximation in_pair = pair_of(ctx, k, lo == l1 ? 0 : 1, lo, hi);
    const double v11 = in_pair.p22 / in_pair.det;
    const double v12 = -in_pair.p12 / in_pair.det;
    const double v22 = in_pair.p11 / in_pair.det;
    // The lower Cholesky factor of the pair's covariance, which turns two independent normals into
    // correlated ones. With v11 = 4, v12 = 2, v22 = 5 it is L11 = 2, L21 = 1, L22 = 2.
    const double L11 = std::sqrt(v11);
    const double L21 = v12 / L11;
    const double L22 = std::sqrt(v22 - L21 * L21);
    const double z1 = host.normal(1.0);
    const double z2 = host.normal(1.0);
    const double new_lo = in_pair.m1 + L11 * z1;
    const double new_hi = in_pair.m2 + (L21 * z1 + L22 * z2);
    // Both have to come in, or the number in would change and in_count would be wrong for the next
    // attempt.
    if (!std::isfinite(new_lo) || !std::isfinite(new_hi) ||
        !in_slab(cfg.prior, chain.odds, host, new_lo) ||
        !in_slab(cfg.prior, chain.odds, host, new_hi))
        return false;

    // Step 8.
    const int columns[4] = {j1, j2, lo, hi};
    const double values[4] = {new_j1, new_j2, new_lo, new_hi};
    const PairSwapProposal proposal =
        evaluate_pair_swap(cfg, host, chains, ctx.workers, k, columns, values, mid_resid_.data());

    // Step 9.
    const double* proposed = chains.proposed_resid;
    const auto proposed_residual = [proposed](int i) { return proposed[i]; };
    const InformedProposal end_lo = chain.proposal(lo, new_lo, proposed_residual);
    const InformedProposal end_hi = chain.proposal(hi, new_hi, proposed_residual);
    const int out_lo = std::min(j1, j2);
    const int out_hi = std::max(j1, j2);
    // Slots 2 and 3 hold the passes given j1 and j2. The sums come from the mid state, which both
    // directions share, so no further pass over the rows is needed.
    const PairApproximation out_pair = pair_of(ctx, k, out_lo == j1 ? 2 : 3, out_lo, out_hi);
    const double log_q_forward = ((informed_spike_log_density(start_j1, new_j1) +
                                   informed_spike_log_density(start_j2, new_j2)) +
                                  std::log(choice_F)) +
                                 pair_log_density(in_pair, new_lo, new_hi);
    // beta still holds the values before the swap, the ones a reverse move would have to draw, so
    // this must be computed before the commit.
    const double log_q_reverse = ((informed_spike_log_density(end_lo, beta[lo]) +
                                   informed_spike_log_density(end_hi, beta[hi])) +
                                  std::log(choice_R)) +
                                 pair_log_density(out_pair, beta[out_lo], beta[out_hi]);
    const bool accepted = tempered_hastings_accept(
        host, chain_tempering(cfg, k), {proposal.logpost, proposal.loglik},
        {chains.logpost[k], chains.loglik[k]}, log_q_reverse, log_q_forward);
    if (accepted) {
        commit_pair_swap(chains, k, proposal);
        // The marks follow the committed state, since the next attempt picks from them without
        // calling mark_in again.
        in_[j1] = 0;
        in_[j2] = 0;
        in_[l1] = 1;
        in_[l2] = 1;
    }
    return accepted;
}
