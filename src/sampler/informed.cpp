// The informed proposal's components, draw and density, and its
// Metropolis-Hastings update; the sums over the rows it is built from are in
// informed.h, for the predictor swap (swap.h) to share.
#include "sampler/informed.h"

#include <cmath>
#include <limits>

#include "sampler/chain_state.h"
#include "sampler/metropolis.h"

namespace {

// Squared this is 1e300, which leaves room below the double limit near 1.8e308 for the added z^2
// and the doubling in the rejection test.
constexpr double kLargestStandardisedMean = 1e150;

// log N(b; mean, var).
double log_normal(double b, double mean, double var) {
    const double d = b - mean;
    // var must be positive. With d = 2 and var = 4 the quadratic term is ((0.5 * 2) * 2) / 4 =
    // 0.5.
    return (kLogInvSqrtTwoPi - 0.5 * std::log(var)) - ((0.5 * d) * d) / var;
}

// log(exp(s) + exp(t)), with exp only of a non-positive number.
double log_sum(double s, double t) {
    // When t is minus infinity, as the slab's log density is at b = 0, the exp is 0 and the result
    // is s itself.
    if (s >= t) return s + std::log1p(std::exp(t - s));
    return t + std::log1p(std::exp(s - t));
}

// z with density proportional to (a + z)^2 phi(z), as draw_informed says.
double draw_slab_standardised(Host& host, double a) {
    const double a_sq = a * a;
    // The share of a^2 phi(z) in the envelope: a = 2 gives 0.8, while a = 0 gives 0, so that every
    // try takes the three-normal branch.
    const double normal_share = a_sq / (a_sq + 1.0);
    for (;;) {
        double z;
        if (host.uniform() < normal_share) {
            z = host.normal(1.0);
        } else {
            // The length of three independent standard normals has density proportional to r^2
            // phi(r), and the sign of z1 is independent of it, so z has density z^2 phi(z).
            // Separate statements fix the order of the draws.
            const double z1 = host.normal(1.0);
            const double z2 = host.normal(1.0);
            const double z3 = host.normal(1.0);
            const double radius = std::sqrt((z1 * z1 + z2 * z2) + z3 * z3);
            z = z1 < 0.0 ? -radius : radius;
        }
        const double sum = a + z;
        // Since (a + z)^2 <= 2 (a^2 + z^2), the ratio is a probability. For a = 1, z = 1 gives 4 /
        // 4 and is accepted, z = -1 gives 0 and is tried again.
        if (host.uniform() < (sum * sum) / (2.0 * (a_sq + z * z))) return z;
    }
}

}  // namespace

// Multiplies the approximate likelihood into each prior component, then weighs the components by
// their integrals. With precision and shift both 0, the variances are the prior's, both log
// integrals are 0 up to rounding, and d is the prior log odds.
InformedProposal informed_proposal(const PriorConstants& prior, const InclusionOdds& odds,
                                   const LikelihoodApproximation& likelihood) {
    const double spike_sq = prior.spike_sd * prior.spike_sd;
    InformedProposal proposal;
    proposal.spike_var = 1.0 / (likelihood.precision + 1.0 / spike_sq);
    proposal.spike_mean = proposal.spike_var * likelihood.shift;
    proposal.slab_var = 1.0 / (likelihood.precision + 1.0 / prior.tau_sq);
    proposal.slab_mean = proposal.slab_var * likelihood.shift;
    const double m_s = proposal.spike_mean;
    const double m_t = proposal.slab_mean;
    const double log_z_spike =
        0.5 * (std::log(proposal.spike_var / spike_sq) + (m_s * m_s) / proposal.spike_var);
    // The slab prior carries a factor b^2 / tau^2, so its integral gains the second moment m_t^2 +
    // v_t over tau^2, a term the spike lacks.
    const double log_z_slab =
        0.5 * (std::log(proposal.slab_var / prior.tau_sq) + (m_t * m_t) / proposal.slab_var) +
        std::log((m_t * m_t + proposal.slab_var) / prior.tau_sq);
    const double d = (odds.log_w + log_z_slab) - (odds.log1m_w + log_z_spike);
    // Both branches take exp of a non-positive number and keep the smaller probability on the log
    // scale: d = 1000 gives log_spike = -1000, where the log of a rounded probability would be
    // minus infinity.
    if (d >= 0.0) {
        const double tail = std::log1p(std::exp(-d));
        proposal.log_slab = -tail;
        proposal.log_spike = -d - tail;
    } else {
        const double tail = std::log1p(std::exp(d));
        proposal.log_slab = d - tail;
        proposal.log_spike = -tail;
    }
    return proposal;
}

double draw_informed(Host& host, const InformedProposal& proposal) {
    // The negated comparison sends a NaN log_slab to the spike.
    if (!(host.uniform() < std::exp(proposal.log_slab))) return draw_informed_spike(host, proposal);
    return draw_informed_slab(host, proposal);
}

double draw_informed_spike(Host& host, const InformedProposal& proposal) {
    return proposal.spike_mean + host.normal(std::sqrt(proposal.spike_var));
}

double draw_informed_slab(Host& host, const InformedProposal& proposal) {
    const double sd = std::sqrt(proposal.slab_var);
    const double a = proposal.slab_mean / sd;
    // Beyond this, a^2 + z^2 in the test could overflow and the loop never end.
    if (!(std::fabs(a) < kLargestStandardisedMean)) return std::numeric_limits<double>::quiet_NaN();
    // This equals sd * (a + z), so the factor (a + z)^2 in the density of z becomes the b^2 of the
    // slab component. Mean -3 and variance 4 give a = -1.5, and z = 1 then gives b = -1.
    return proposal.slab_mean + sd * draw_slab_standardised(host, a);
}

double informed_spike_log_density(const InformedProposal& proposal, double b) {
    return log_normal(b, proposal.spike_mean, proposal.spike_var);
}

double informed_slab_log_density(const InformedProposal& proposal, double b) {
    const double m_t = proposal.slab_mean;
    // Doubling the log avoids squaring b, which would underflow to 0 for b = 1e-200; the sum is
    // about -921 instead.
    const double log_abs_b = std::log(std::fabs(b));
    return ((log_abs_b + log_abs_b) + log_normal(b, m_t, proposal.slab_var)) -
           std::log(m_t * m_t + proposal.slab_var);
}

// Sums over both components whichever one produced b, because the acceptance ratio needs the
// density of the whole mixture.
double informed_log_density(const InformedProposal& proposal, double b) {
    const double spike = proposal.log_spike + informed_spike_log_density(proposal, b);
    const double slab = proposal.log_slab + informed_slab_log_density(proposal, b);
    return log_sum(spike, slab);
}

bool informed_jump(MoveContext& ctx, int k, int j) {
    const SamplerConfig& cfg = ctx.cfg;
    ChainState& chains = ctx.chains;
    const double inverse_temperature = cfg.inverse_temperatures[k];
    const double sigma2 = std::exp(chains.log_sigma2[k]);
    const double inv_nu_sigma2 = chains.t_inv_nu_sigma2[k];
    const InclusionOdds& odds = chains.odds[k];
    const double current = chains.chain_beta(k)[j];
    // Read again for the reverse sums after the evaluation, where these must still be the
    // residuals at the current coefficient; hence the commit comes last.
    const double* resid = chains.resid[k];

    const ResidualWeight omega{cfg.normal_errors, chains.tail[k].weight_scale, inv_nu_sigma2};
    const auto weight = [omega](int, double r) { return omega(r); };
    const WeightedSums sums = weighted_sums(
        cfg, j, current, [resid](int i) { return resid[i]; }, weight);
    const InformedProposal forward =
        informed_proposal(cfg.prior, odds, approximation(sums, inverse_temperature, sigma2));
    const double proposed = draw_informed(ctx.host, forward);
    const CoordinateProposal proposal =
        evaluate_coordinate_change(cfg, ctx.host, chains, ctx.workers, k, j, proposed);
    // Leaves before the second pass over the rows and without drawing the test's uniform, just as
    // tempered_hastings_accept would refuse this value.
    if (!std::isfinite(proposal.logpost)) return false;

    double log_q_reverse;
    if (cfg.normal_errors) {
        // With unit weights the sums do not depend on the coefficient's value, so forward serves
        // both directions. For x = 2, moving b from 3 to 4 takes a residual from 1 to -1, and r +
        // x b stays 7.
        log_q_reverse = informed_log_density(forward, current);
    } else {
        // The proposed residuals by the expression the evaluation and the
        // commit use.
        const double* x = cfg.column(j);
        const double delta = proposal.delta;
        const WeightedSums reverse_sums = weighted_sums(
            cfg, j, proposed, [resid, x, delta](int i) { return resid[i] - x[i] * delta; }, weight);
        const InformedProposal reverse = informed_proposal(
            cfg.prior, odds, approximation(reverse_sums, inverse_temperature, sigma2));
        log_q_reverse = informed_log_density(reverse, current);
    }
    const bool accepted = tempered_hastings_accept(
        ctx.host, chain_tempering(cfg, k), {proposal.logpost, proposal.loglik},
        {chains.logpost[k], chains.loglik[k]}, log_q_reverse,
        informed_log_density(forward, proposed));
    if (accepted) commit_coordinate_change(cfg, chains, k, j, proposal);
    return accepted;
}
