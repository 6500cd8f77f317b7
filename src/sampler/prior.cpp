// The prior's constants, derived once per call in a fixed evaluation order,
// and the mixtures of spike and slab: the log prior of a coefficient and its
// slab probability, both written so that no exp can overflow, as are the odds
// of a learnt inclusion probability.
#include "sampler/prior.h"

PriorConstants prior_constants(double spike_sd, double tau, double prior_inclusion) {
    PriorConstants prior;
    prior.spike_sd = spike_sd;
    prior.tau = tau;
    prior.odds.log_w = std::log(prior_inclusion);
    prior.odds.log1m_w = std::log1p(-prior_inclusion);
    prior.mom_const = kLogInvSqrtTwoPi - 3.0 * std::log(tau);
    prior.tau_sq = tau * tau;
    return prior;
}

double coef_log_prior(const PriorConstants& prior, const InclusionOdds& odds, const Host& host,
                      double b) {
    const double s = spike_log_term(prior, odds, host, b);
    const double t = slab_log_term(prior, odds, b);
    if (s >= t) return s + std::log1p(std::exp(t - s));
    return t + std::log1p(std::exp(s - t));
}

double inclusion_probability(const PriorConstants& prior, const InclusionOdds& odds,
                             const Host& host, double b) {
    const double s = spike_log_term(prior, odds, host, b);
    const double t = slab_log_term(prior, odds, b);
    const double d = t - s;
    // Both branches take exp of a non-positive number, so no finite d overflows.
    if (d >= 0) return 1.0 / (std::exp(-d) + 1.0);
    const double e = std::exp(d);
    return e / (1.0 + e);
}

bool in_slab(const PriorConstants& prior, const InclusionOdds& odds, const Host& host, double b) {
    return slab_log_term(prior, odds, b) > spike_log_term(prior, odds, host, b);
}

namespace {

// log(1 + exp(x)), with exp taken of a non-positive number only.
double softplus(double x) {
    if (x > 0.0) return x + std::log1p(std::exp(-x));
    return std::log1p(std::exp(x));
}

}  // namespace

InclusionOdds odds_from_logit(double logit_w) {
    InclusionOdds odds;
    odds.log_w = -softplus(-logit_w);
    odds.log1m_w = -softplus(logit_w);
    return odds;
}

ErrorScalePrior error_scale_prior(double sigma_floor, double sigma_scale) {
    ErrorScalePrior prior;
    prior.floor_sq = sigma_floor * sigma_floor;
    prior.inv_scale_sq = 1.0 / (sigma_scale * sigma_scale);
    return prior;
}
