// The prior: the normal spike and MOM slab of a coefficient, its inclusion
// probability and that probability's Beta prior when it is learnt, the priors
// of the error scale and of the degrees of freedom, and the numeric constants
// the densities share.
#ifndef TEVKA_PRIOR_H
#define TEVKA_PRIOR_H

#include <cmath>
#include <limits>

#include "sampler/host.h"

// -log(2 pi) / 2 and pi, as the correctly rounded double literals.
constexpr double kLogInvSqrtTwoPi = -0.9189385332046727;
constexpr double kPi = 3.141592653589793;

// log(w) and log1p(-w) of a prior inclusion probability w. Each chain carries
// its own (chain_state.h), all equal to the call's while w is not learnt.
struct InclusionOdds {
    double log_w;
    double log1m_w;
};

// Constants of the coefficients' prior that are the same for the whole call.
struct PriorConstants {
    double spike_sd;
    double tau;
    double mom_const;  // -log(2 pi)/2 - 3 log(tau)
    double tau_sq;
    InclusionOdds odds;  // of the call's prior inclusion probability w
};

PriorConstants prior_constants(double spike_sd, double tau, double prior_inclusion);

// log(b^2 / tau^2 * N(b; 0, tau^2)); minus infinity at b = 0.
inline double mom_log_density(const PriorConstants& prior, double b) {
    if (b == 0.0) return -std::numeric_limits<double>::infinity();
    const double log_abs_b = std::log(std::fabs(b));
    return (prior.mom_const + (log_abs_b + log_abs_b)) - ((0.5 * b) * b) / prior.tau_sq;
}

// log((1 - w) N(b; 0, spike_sd^2)).
inline double spike_log_term(const PriorConstants& prior, const InclusionOdds& odds,
                             const Host& host, double b) {
    return host.normal_log_density(b, prior.spike_sd) + odds.log1m_w;
}

// log(w MOM(b; tau)).
inline double slab_log_term(const PriorConstants& prior, const InclusionOdds& odds, double b) {
    return odds.log_w + mom_log_density(prior, b);
}

// log((1 - w) spike(b) + w slab(b)).
double coef_log_prior(const PriorConstants& prior, const InclusionOdds& odds, const Host& host,
                      double b);

// Posterior probability that a coefficient of value b belongs to the slab.
double inclusion_probability(const PriorConstants& prior, const InclusionOdds& odds,
                             const Host& host, double b);

// Whether a coefficient of value b is in the model: its slab term exceeds its
// spike term (its inclusion probability is above 1/2). NaN is out.
bool in_slab(const PriorConstants& prior, const InclusionOdds& odds, const Host& host, double b);

// log(w) and log1p(-w) of w = 1 / (1 + exp(-logit_w)), as -softplus(-logit_w)
// and -softplus(logit_w): finite for every finite logit, where w itself would
// round to 0 or 1.
InclusionOdds odds_from_logit(double logit_w);

// The Beta(a, b) prior of a learnt inclusion probability w.
struct InclusionPrior {
    double a = 1.0;
    double b = 1.0;
};

// Log prior density of logit(w) when w is learnt: a log(w) + b log(1 - w),
// the Beta density times the logit's Jacobian w (1 - w), up to a constant.
inline double inclusion_log_prior(const InclusionPrior& prior, const InclusionOdds& odds) {
    return prior.a * odds.log_w + prior.b * odds.log1m_w;
}

// The error scale's prior: the floor squared and the inverse of the scale
// squared.
struct ErrorScalePrior {
    double floor_sq = 0.0;
    double inv_scale_sq = 1.0;
};

ErrorScalePrior error_scale_prior(double sigma_floor, double sigma_scale);

// Log prior density of theta = log(sigma2) when the scale is learnt: a
// half-Cauchy on sigma of scale sigma_scale, times exp(-(sigma_floor /
// sigma)^2), which vanishes faster than any power of sigma at 0 (up to a
// constant; theta's Jacobian included).
inline double sigma2_log_prior(const ErrorScalePrior& prior, double theta) {
    const double floor_term = prior.floor_sq * std::exp(-theta);
    const double cauchy_term = std::log1p(std::exp(theta) * prior.inv_scale_sq);
    return (0.5 * theta - floor_term) - cauchy_term;
}

// The Gamma(shape, rate) prior of learnt degrees of freedom nu, truncated to
// nu > 1.
struct DegreesOfFreedomPrior {
    double shape = 2.0;
    double rate = 0.1;
};

// Log prior density of phi = log(nu - 1) when nu is learnt: (shape - 1)
// log(nu) - rate nu, the Gamma density on nu > 1, plus phi, the Jacobian of
// nu = 1 + exp(phi) (up to a constant).
inline double nu_log_prior(const DegreesOfFreedomPrior& prior, double phi, double nu) {
    return ((prior.shape - 1.0) * std::log(nu) - prior.rate * nu) + phi;
}

#endif
