// The informed large jump of one coefficient: a proposal from an approximation
// of its conditional posterior (a normal approximation of the likelihood from
// the chain's cached residuals, times the spike or the MOM slab), its draw,
// its density, and the Metropolis-Hastings update that uses it.
#ifndef TEVKA_INFORMED_H
#define TEVKA_INFORMED_H

#include "sampler/config.h"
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

// The weight omega_i of a residual r_i, as the comment above gives it.
struct ResidualWeight {
    bool normal;
    double scale;  // (nu + 1) / nu, of the chain's nu
    double inv_nu_sigma2;

    double operator()(double r) const {
        return normal ? 1.0 : scale / (1.0 + (r * r) * inv_nu_sigma2);
    }
};

// S and T above for column j at coefficient value b, with the residual of row
// i given by residual(i) and its weight by weight(i, r_i). The rows are summed
// on the calling thread in row order (80-bit, like the log-likelihood), so that
// nothing depends on the number of threads; a mostly-zero column sums over its
// nonzero rows only.
struct WeightedSums {
    double S;
    double T;
};

template <class Residual, class Weight>
WeightedSums weighted_sums(const SamplerConfig& cfg, int j, double b, Residual residual,
                           Weight weight) {
    const double* x = cfg.column(j);
    long double S = 0.0L;
    long double T = 0.0L;
    auto add_row = [&](int i) {
        const double r = residual(i);
        const double e = r + x[i] * b;
        const double wx = weight(i, r) * x[i];
        S += wx * x[i];
        T += wx * e;
    };
    if (cfg.sparse_column[j]) {
        const int* rows = cfg.nonzero_rows.data();
        for (std::size_t q = cfg.nonzero_start[j]; q < cfg.nonzero_start[j + 1]; ++q)
            add_row(rows[q]);
    } else {
        for (int i = 0; i < cfg.n; ++i) add_row(i);
    }
    return WeightedSums{static_cast<double>(S), static_cast<double>(T)};
}

// The approximation from the sums at inverse temperature c and error scale
// sigma2.
inline LikelihoodApproximation approximation(const WeightedSums& sums, double inverse_temperature,
                                             double sigma2) {
    return LikelihoodApproximation{(inverse_temperature * sums.S) / sigma2,
                                   (inverse_temperature * sums.T) / sigma2};
}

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

// The two branches of draw_informed after its uniform: the spike component's
// draw spike_mean + N(0, sqrt(spike_var)), one normal; the slab component's
// rejection loop (or NaN, drawing nothing, as above).
double draw_informed_spike(Host& host, const InformedProposal& proposal);
double draw_informed_slab(Host& host, const InformedProposal& proposal);

// log of each component's own density at b: log N(b; spike_mean, spike_var),
// and log(b^2 N(b; slab_mean, slab_var) / (slab_mean^2 + slab_var)) as
// ((log|b| + log|b|) + log N(b; slab_mean, slab_var)) - log(slab_mean^2 + slab_var).
double informed_spike_log_density(const InformedProposal& proposal, double b);
double informed_slab_log_density(const InformedProposal& proposal, double b);

// log of the proposal density at b: log_spike + the spike's and log_slab + the
// slab's, added on the log scale without overflow.
double informed_log_density(const InformedProposal& proposal, double b);

// The large jump of coefficient j of chain k with informed proposals: the
// proposal from the current state, a draw, the evaluation of the proposed
// state, the reverse proposal built from it (for Student-t errors its weights
// at the proposed residuals), and the tempered Metropolis-Hastings test. Draws
// as draw_informed, then the test's uniform (tempered_hastings_accept).
// Returns whether the change was accepted (and committed).
bool informed_jump(MoveContext& ctx, int k, int j);

#endif
