// The model move: a coefficient added to the set that is in, deleted from it,
// swapped for one that is out, or a pair swapped for a pair, with every
// coefficient of the new set drawn jointly from a normal approximation of its
// conditional posterior, in one Metropolis-Hastings step whose acceptance
// depends on the two endpoints only. Results: "model_add_acceptance",
// "model_delete_acceptance", "model_swap_acceptance",
// "model_pair_swap_acceptance".
#ifndef TEVKA_MODEL_MOVE_H
#define TEVKA_MODEL_MOVE_H

#include <memory>

#include "sampler/config.h"
#include "sampler/move.h"

// Sets larger than this are left to the other moves: the move's cost grows
// with the cube of the set's size.
constexpr int kLargestModelMoveSet = 40;

// A move of the coefficients' stage, made model_moves times per chain and
// iteration. Notation for chain k at a state: I the coefficients that are in
// (in_slab, prior.h), in increasing order, s = |I|; c its inverse temperature,
// sigma2 its error scale, w_i = omega(r_i) the weights of informed.h at its
// residuals r; kappa = c / sigma2. For a set B and residuals e:
//   P_B = kappa X_B' W X_B + I / tau^2 and h_B = kappa X_B' W e, each sum
//   sum_i (w_i x_a,i) x_b,i (a before b in B's order; (w_i x_a,i) e_i for h)
//   added in row order in double precision;
//   L the Cholesky factor of P_B, z = L^-1 h_B, mu_B = L'^-1 z, V_aa the
//   diagonal of P_B^-1;
//   ev(B) = 0.5 (z'z - 2 sum log L_aa) + sum_a log(mu_a^2 + V_aa), the log
//   marginal likelihood of the normal approximation times an approximation of
//   the slabs' factor (their correlations left out), minus infinity where a
//   factor is not positive definite or a term not finite. The constants that
//   only depend on |B| are left out: each pick below compares sets of one size.
// The sets are scored against r_I = r + sum_{a in I} x_a beta_a (added in I's
// order); a candidate m that is out enters with h_m = kappa (sum (w_i x_m,i)
// r_I,i + beta_m sum (w_i x_m,i) x_m,i), its cross products with B and its own
// square summed in the same way, and ev(B + m) follows from B's factor by the
// bordered Cholesky factor: y = L^-1 g (g = kappa X_B' W x_m), d = (kappa
// sum (w x_m) x_m + 1 / tau^2) - y'y, t = h_m - y'z, z'z + t^2 / d,
// log det + log d, mu_m = t / d, u = L'^-1 y, mu_B - u mu_m, V_aa + u_a^2 / d,
// V_mm = 1 / d.
//
// The candidates. O the coefficients out (N = p - s of them, increasing), K
// the option model_move_candidates (0 when absent: every one). An add, swap
// or pair swap chooses what comes in from C, c = min(K, N) of O (all of O
// when K is 0); a delete draws D, min(K, N + 1) - 1 of O (all of O when K is
// 0), which only serves its reverse. When fewer than O's number are wanted,
// they are a uniform subset: a partial shuffle of O's list, for q = 0 ..
// size - 1 one uniform u, the entry at q exchanged with the one at q +
// min(N - q - 1, floor(u (N - q))), then the first `size` sorted increasing.
// The subset's chance enters the test only where the sizes differ between
// the two ends: log(c / N) is added to the forward terms of an add and
// log((d + 1) / (N + 1)) to the reverse terms of a delete (d = |D|), each
// only when the subset was drawn, right after the kind's term (step 7). The
// reverse move chooses from D + j after a delete, C - m + j after a swap, C
// less the pair that came in plus the pair that left after a pair swap, so
// that its candidates are the ones it would have drawn.
//
// One attempt, with nothing drawn when s > kLargestModelMoveSet:
//   1. The kinds that can be made: add (s < p and s < kLargestModelMoveSet),
//      delete (s >= 1), swap (1 <= s < p), pair swap (2 <= s <= p - 2); one
//      uniform picks one of them, each with probability 1 / (their number).
//      Then the candidates (C, or D for a delete), drawing only when they are
//      a subset.
//   2. The change, scored against r_I. A pick by weights exp(ev - M) of
//      candidates in increasing order (M their largest) takes one uniform u and
//      the first candidate whose running sum, in double precision, exceeds u
//      times their sum (no finite weight: rejected, drawing nothing more).
//      Add: m in C, by ev(I + m). Delete: j in I, by ev(I - j). Swap: j by one
//      uniform among I (the (floor(u s) + 1)-th, at most the last), then m in
//      C by ev(I - j + m). Pair swap: j1, j2 by two uniforms among I (j2 the
//      (floor(u (s - 1)) + 1)-th of the others), B = I less both; m1 in C by
//      ev(B + m1); m2 in C, not m1, by ev(B + m1 + m2) bordering the factor of
//      B + m1 built from r_I + x_m1 beta_m1; its chance is P(m1) P(m2 | m1) +
//      P(m2) P(m1 | m2), the last from a third pass given m2.
//   3. Each coefficient that leaves, in the order picked: b_j' =
//      draw_informed_spike of j's proposal from r; rejected if not finite or
//      in.
//   4. T the new set (in increasing order). Its coefficients are drawn from
//      N(mu_T, P_T^-1), P_T and h_T as above from the weights w and residuals
//      e_T = (r + sum_{a in T} x_a beta_a) - x_j (b_j' - beta_j) for each j
//      that leaves: |T| normals z, beta_T' = mu_T + L'^-1 z. Rejected unless
//      every value is finite and in.
//   5. The evaluation of every changed coefficient (I and T together, in
//      increasing order) through evaluate_block_change.
//   6. The reverse move's terms at the proposed state (its residuals r', their
//      weights, its set T, scored against r'_T): the chance of its kind, the
//      chance of its change (delete m after add m; add j after delete j; swap
//      m for j after swap j for m, m by a uniform among T; the pair back after
//      a pair swap, the uniforms' chance 2 / (t (t - 1)) and the pair's as in
//      step 2; each from the reverse candidates above), the spike density
//      of beta_m at m's proposal from r' for each m that came in, and the
//      density of beta_I under N(mu_I, P_I^-1) from r' and e_I = (r' +
//      sum_{a in I} x_a beta_a') - x_m (beta_m - beta_m') for each m that
//      came in.
//   7. log q = ((log chance of the kind + the subset's term, for an add
//      forward and a delete in reverse, when drawn) + log chance of the
//      change) + log spike densities + log normal density, forward and
//      reverse, then tempered_hastings_accept, and on acceptance
//      commit_block_change.
// The normal density is (|T| (-log(2 pi) / 2) + sum log L_aa) - 0.5 |L' (b -
// mu)|^2.
//
// Draws per attempt: the kind's uniform; one uniform per candidate when they
// are a subset; the change's uniforms (one for add and delete, two for a
// swap, four for a pair swap); one normal per spike draw; |T| normals; the
// test's uniform (none when the proposed log posterior or either density is
// not finite). All on the calling thread.
struct ModelMoveSpace;

class ModelMove final : public Move {
public:
    explicit ModelMove(const SamplerConfig& cfg);
    ~ModelMove() override;

    void update(MoveContext& ctx, int k) override;

private:
    // One attempt: the kind it made (0 add, 1 delete, 2 swap, 3 pair swap) or -1 when it
    // could make none; whether it was accepted in `accepted`.
    int try_model_move(MoveContext& ctx, int k, bool& accepted);

    std::unique_ptr<ModelMoveSpace> space_;  // the work space of an attempt
};

#endif
