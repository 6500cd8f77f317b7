// The predictor swap: a coefficient that is in goes out and one that is out
// comes in, in one Metropolis-Hastings step, so that a chain passes between
// two models that explain the data about equally well without going through
// "both in" or "both out". Results: "predictor_swap_acceptance".
#ifndef TEVKA_SWAP_H
#define TEVKA_SWAP_H

#include <vector>

#include "sampler/config.h"
#include "sampler/move.h"

// A coefficient move, made predictor_swaps times per chain and iteration.
//
// One attempt of chain k at inverse temperature c, with I the coefficients
// that are in (in_slab, prior.h) and the informed proposals of
// informed.h at c and the chain's error scale and odds:
//   1. I empty: nothing is drawn or counted. Otherwise one uniform u picks j,
//      the (floor(u |I|) + 1)-th of I in increasing order (at most the last).
//   2. b_j' = draw_informed_spike of j's proposal from the residuals r. If
//      b_j' is in or not finite, the attempt is rejected.
//   3. The mid state: residuals r_mid = r - x_j (b_j' - b_j), j at b_j', every
//      other coefficient unchanged. For every coefficient m that is out there,
//      in increasing m, g(m) = exp(log_slab) of its proposal from r_mid (its
//      weights at r_mid).
//   4. N_j = G - g(j), G the sum of g over the coefficients out at the mid
//      state, summed directly over those other than j (80-bit, increasing m),
//      so that no cancellation loses it. One uniform u; l is the first of
//      them whose running sum (80-bit, rounded to double) exceeds u N_j; with
//      none (no candidate, N_j 0 or not finite) the attempt is rejected.
//   5. b_l' = draw_informed_slab of l's proposal from r_mid. If b_l' is not
//      in or not finite, the attempt is rejected.
//   6. evaluate_pair_change(j -> b_j', l -> b_l'): the proposed residuals
//      r' = (r - x_j (b_j' - b_j)) - x_l (b_l' - b_l).
//   7. log q_forward = (spike_j(b_j') + log(g(l) / N_j)) + slab_l(b_l'),
//      log q_reverse = (spike'_l(b_l) + log(g(j) / N_l)) + slab_j(b_j), with
//      spike_j j's spike component from r (step 2), spike'_l l's from r' at
//      b_l', slab_l and slab_j the slab components from r_mid (at b_l and at
//      b_j'), N_l as N_j with l in place of j; informed_spike_log_density and
//      informed_slab_log_density. Then tempered_hastings_accept, and on
//      acceptance commit_pair_change.
// Why it is exact: the reverse move (pick l from I', |I'| = |I|, so the
// uniform picks cancel; spike-draw b_l; pick j; slab-draw b_j) passes through
// the same mid state, so one pass gives both proposals' terms; and a proposal
// whose reverse could not be made (b_j' in, b_l' out) is rejected.
//
// Draws per attempt: the uniform for j; one normal; the uniform for l; the
// slab's rejection loop; the test's uniform (none when the proposed log
// posterior or either density is not finite). Everything runs on the calling
// thread, so nothing depends on the number of threads.
class PredictorSwapMove final : public Move {
public:
    explicit PredictorSwapMove(const SamplerConfig& cfg);

    void update(MoveContext& ctx, int k) override;

private:
    // One attempt, given |I| > 0; returns whether it was accepted, and on
    // acceptance moves the marks of j and l.
    bool try_swap(MoveContext& ctx, int k, int in_count);
    // The residuals and weights of the mid state, then g of every coefficient
    // out there (j at new_j; in_ still marks j in).
    void fill_mid_state(const MoveContext& ctx, int k, int j, double new_j);
    // The 80-bit sum of g over the coefficients out at the mid state of j's
    // removal, other than `left`.
    double candidate_sum(int j, int left) const;

    std::vector<unsigned char> in_;   // p: in at the current state
    std::vector<double> slab_share_;  // p: g at the mid state, for those out there
    std::vector<double> mid_resid_;   // n
    std::vector<double> mid_weight_;  // n
};

#endif
