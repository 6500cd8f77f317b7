// The informed large jump of one coefficient: a proposal from an approximation
// of its conditional posterior (a normal approximation of the likelihood from
// the chain's cached residuals, times the spike or the MOM slab), its draw,
// its density, and the Metropolis-Hastings update that uses it.
#ifndef TEVKA_INFORMED_H
#define TEVKA_INFORMED_H

#include "sampler/host.h"
#include "sampler/move.h"
#include "sampler/prior.h"

// The likelihood of coefficient j as a function of its value b, approximated
// by exp(shift * b - precision * b^2 / 2) (exact up to a constant for normal
// errors at inverse temperature 1). With weights omega_i (1 for normal errors;
// ((nu + 1) / nu) / (1 + r_i^2 / (nu sigma2)) for Student-t errors, the
// reweighted least-squares weight at the residual r_i), partial residuals
// e_i = r_i + x_i b and the sums S = sum omega_i x_i^2, T = sum omega_i x_i e_i:
// precision = (c S) / sigma2 and shift = (c T) / sigma2 at inverse
// temperature c. Written in precision form so that a flat likelihood (S = 0)
// gives the prior.
struct LikelihoodApproximation {
    double precision;
    double shift;
};

// The proposal: with probability exp(log_slab) the slab component, density
// b^2 N(b; slab_mean, slab_var) / (slab_mean^2 + slab_var), else the spike
// component N(b; spike_mean, spike_var). The component's probability is its
// share of the marginal likelihood under the prior mixture.
struct InformedProposal {
    double spike_mean;
    double spike_var;
    double slab_mean;
    double slab_var;
    double log_slab;   // log of the slab component's probability
    double log_spike;  // log of 1 minus it
};

// The formula order, step by step (the R transcription follows it):
//   v_s = 1 / (precision + 1 / spike_sd^2), m_s = v_s shift,
//   v_t = 1 / (precision + 1 / tau^2),      m_t = v_t shift,
//   log Z_s = (log(v_s / spike_sd^2) + (m_s m_s) / v_s) / 2,
//   log Z_t = (log(v_t / tau^2) + (m_t m_t) / v_t) / 2 + log((m_t m_t + v_t) / tau^2),
//   d = (log w + log Z_t) - (log(1 - w) + log Z_s), the log odds of the slab.
InformedProposal informed_proposal(const PriorConstants& prior, const InclusionOdds& odds,
                                   const LikelihoodApproximation& likelihood);

// A draw from the proposal. One uniform chooses the component (the slab below
// exp(log_slab)); the spike then takes one normal. The slab draws z with
// density proportional to (a + z)^2 phi(z), a = m_t / sqrt(v_t), by rejection
// from the envelope (a^2 phi(z) + z^2 phi(z)) / (a^2 + 1), accepted with
// probability exactly 1/2 on average; each try draws a uniform, then one
// normal (below a^2 / (a^2 + 1)) or three (z = sign(z1) sqrt(z1^2 + z2^2 +
// z3^2)), then the uniform of the test (a + z)^2 / (2 (a^2 + z^2)); the draw is
// m_t + sqrt(v_t) z. An a that is not finite or whose square could
// overflow (|a| >= 1e150) proposes NaN, drawing nothing
// more, which the update rejects.
double draw_informed(Host& host, const InformedProposal& proposal);

// log of the proposal density at b, the two components added on the log scale
// without overflow.
double informed_log_density(const InformedProposal& proposal, double b);

// The large jump of coefficient j of chain k with informed proposals: the
// proposal from the current state, a draw, the evaluation of the proposed
// state, the reverse proposal built from it (for Student-t errors its weights
// at the proposed residuals), and the tempered Metropolis-Hastings test. Draws
// as draw_informed, then the test's uniform (tempered_hastings_accept).
// Returns whether the change was accepted (and committed).
bool informed_jump(MoveContext& ctx, int k, int j);

#endif
