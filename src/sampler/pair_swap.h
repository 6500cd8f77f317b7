// The pair swap: two coefficients that are in go out and two that are out come
// in, in one Metropolis-Hastings step, so that a chain passes between models
// that differ by a pair of predictors that explain the response only together,
// without the states between them. Results: "pair_swap_acceptance".
#ifndef TEVKA_PAIR_SWAP_H
#define TEVKA_PAIR_SWAP_H

#include <vector>

#include "sampler/config.h"
#include "sampler/move.h"

// The approximate conditional posterior of two coefficients (a, m) under
// their MOM slabs, at inverse temperature c and error scale sigma2, from the
// weighted sums of the rows (S_aa, S_mm, the cross product S_am, and T_a,
// T_m of the partial residuals with both removed). Step by step (the R
// transcription follows it):
//   p11 = (c S_aa) / sigma2 + 1 / tau^2, p22 = (c S_mm) / sigma2 + 1 / tau^2,
//   p12 = (c S_am) / sigma2, h1 = (c T_a) / sigma2, h2 = (c T_m) / sigma2,
//   det = p11 p22 - p12 p12,
//   m1 = (p22 h1 - p12 h2) / det, m2 = (p11 h2 - p12 h1) / det,
//   v11 = p22 / det, v22 = p11 / det, v12 = -p12 / det,
//   moment = ((v11 + m1 m1) (v22 + m2 m2) + 2 (v12 v12)) + 4 ((m1 m2) v12),
//   log_evidence = (0.5 ((m1 h1 + m2 h2) - log det) + log moment) - 3 log tau^2,
// the log of the pair's marginal likelihood under the normal approximation
// times the slabs' factor E[b_a^2 b_m^2] / tau^4 (minus infinity unless det
// and moment are positive and finite). The proposal of the two values is the
// normal N(m, P^-1), P the matrix of p11, p12, p22.
struct PairApproximation {
    double m1, m2;
    double p11, p12, p22, det;
    double log_evidence;
};

PairApproximation pair_approximation(double tau_sq, double inverse_temperature, double sigma2,
                                     double S_aa, double S_mm, double S_am, double T_a, double T_m);

// A move of the coefficients' stage, made pair_swaps times per chain and
// iteration. One attempt of chain k, with I the coefficients that are in
// (in_slab, prior.h) and the informed proposals of informed.h at the chain's
// temperature, error scale and odds:
//   1. |I| < 2: nothing is drawn or counted. One uniform u1 picks j1, the
//      (floor(u1 |I|) + 1)-th of I in increasing order (at most the last); a
//      second u2 picks j2, the (floor(u2 (|I| - 1)) + 1)-th of the others (at
//      most the last).
//   2. b_j1' = draw_informed_spike of j1's proposal from the residuals r;
//      rejected if not finite or in; then b_j2' likewise (both proposals from
//      r, each at its own coefficient's current value).
//   3. The mid state: residuals r_mid = (r - x_j1 (b_j1' - b_j1)) - x_j2
//      (b_j2' - b_j2) and their weights; O, the coefficients out there (those
//      out at the current state, j1 and j2). For every m in O, its weighted
//      sums S_m, T_m at r_mid (weighted_sums at its mid value) and
//      g(m) = exp(log_slab) of its proposal from them.
//   4. l1 from F = O less j1, j2: one uniform u; the first m of F whose running
//      sum of g (80-bit, rounded to double) exceeds u N_F, N_F the 80-bit sum
//      of g over F (none: rejected).
//   5. Given l1: for every m in O other than l1, S_l1m = sum of (w_i x_l1,i)
//      x_m,i over every row (80-bit) and D_l1(m) the log_evidence of
//      pair_approximation(S_l1, S_m, S_l1m, T_l1 + b_m S_l1m, T_m + b_l1
//      S_l1m), b the mid values. l2 from F less l1 by one uniform, with
//      weights exp(D_l1(m) - M) (M their largest there), as in step 4 (no
//      finite weight: rejected).
//   6. The same sums given l2, j1 and j2 (D_l2, D_j1, D_j2). Forward and
//      reverse pair choices (R = O less l1, l2):
//        P_F = (g(l1) / N_F) P_F(l2 | l1) + (g(l2) / N_F) P_F(l1 | l2),
//        P_R = (g(j1) / N_R) P_R(j2 | j1) + (g(j2) / N_R) P_R(j1 | j2),
//      P_F(l2 | l1) the weight of l2 over F less l1 as in step 5, P_R over R.
//   7. b_l' drawn from N(m, P^-1) of the pair's approximation given the
//      smaller of l1, l2 (that coefficient first): two normals z1, z2, and
//      with v11 = p22 / det, v12 = -p12 / det, v22 = p11 / det, L11 =
//      sqrt(v11), L21 = v12 / L11, L22 = sqrt(v22 - L21 L21): the first
//      m1 + L11 z1, the second m2 + (L21 z1 + L22 z2). Rejected unless both
//      are finite and in.
//   8. evaluate_pair_swap(j1, j2, l_first, l_second) from r_mid.
//   9. log q_forward = ((spike_j1(b_j1') + spike_j2(b_j2')) + log P_F) +
//      log N(b_l'; m, P^-1), log q_reverse = ((spike'_l1(b_l1) +
//      spike'_l2(b_l2)) + log P_R) + log N(b_j; m, P^-1) of the pair
//      approximation of j1, j2 given the smaller of them, with spike' the
//      spike components of l1 and l2 from the proposed residuals at their
//      proposed values, and log N(b; m, P^-1) = (2 (-log(2 pi) / 2) + 0.5
//      log det) - 0.5 ((p11 d1) d1 + 2 ((p12 d1) d2) + (p22 d2) d2), d = b - m.
//      Then tempered_hastings_accept, and on acceptance commit_pair_swap.
// Why it is exact: the reverse move (pick l1, l2 from I', |I'| = |I|, so the
// uniform picks cancel; spike-draw b_l; pick j1, j2 from R; draw b_j) passes
// through the same mid state, so one pass gives both proposals' terms; both
// orders of each pick are summed; a proposal whose reverse could not be made
// is rejected.
//
// Draws per attempt: the two uniforms for j1, j2; one normal per spike draw;
// the uniforms for l1 and l2; two normals; the test's uniform (none when the
// proposed log posterior or either density is not finite). Everything runs on
// the calling thread, so nothing depends on the number of threads.
class PairSwapMove final : public Move {
public:
    explicit PairSwapMove(const SamplerConfig& cfg);

    void update(MoveContext& ctx, int k) override;

private:
    // One attempt, given |I| >= 2; on acceptance moves the marks.
    bool try_pair_swap(MoveContext& ctx, int k, int in_count);
    // Step 3: the mid state's residuals, weights, mid values, and the sums and
    // g of every coefficient out there.
    void fill_mid_state(const MoveContext& ctx, int k, int j1, double new_j1, int j2,
                        double new_j2);
    // For each of `count` givens a: S_am and D_a(m) for every m out at the
    // mid state other than a, into cross_[slot] and evidence_[slot] (minus
    // infinity elsewhere).
    void fill_pair_evidence(const MoveContext& ctx, int k, const int* given, const int* slot,
                            int count);
    // The approximation of the pair (a, m) from the sums of slot `slot`, a's.
    PairApproximation pair_of(const MoveContext& ctx, int k, int slot, int a, int m) const;
    // Whether m is out at the mid state.
    bool out_at_mid(int m) const { return !in_[m] || m == mid_out_[0] || m == mid_out_[1]; }

    std::vector<unsigned char> in_;      // p: in at the current state
    std::vector<double> mid_value_;      // p: the coefficients at the mid state
    std::vector<double> sum_S_;          // p: S_m at the mid state, for those out there
    std::vector<double> sum_T_;          // p: T_m
    std::vector<double> first_pick_;     // p: g(m)
    std::vector<double> cross_[4];       // p each: S_am given l1, l2, j1, j2
    std::vector<double> evidence_[4];    // p each: D_a(m)
    std::vector<double> mid_resid_;      // n
    std::vector<double> mid_weight_;     // n
    std::vector<double> weighted_x_[3];  // n each: w_i x_i of the givens of a pass
    int mid_out_[2] = {-1, -1};
};

#endif
