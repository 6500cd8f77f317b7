// The target density shared by all chains (Student-t likelihood, spike and MOM
// slab prior) and ChainState, which caches each chain's residuals, their
// Student-t terms and its log densities; evaluation and commit of a
// one-coefficient change keep the caches exact.
#ifndef TEVKA_TARGET_H
#define TEVKA_TARGET_H

#include <cmath>
#include <vector>

#include "binding/host.h"
#include "sampler/config.h"
#include "sampler/row_workers.h"

// State of the K chains of one run. Chain k's coefficients are beta[k*p + j].
// Its residuals and their Student-t terms are n-vectors reached through the
// pointers resid[k] and terms[k]: an exchange swaps the pointers, and an
// accepted change swaps in the buffers its evaluation filled.
struct ChainState {
    int K;
    int p;
    int n;
    std::vector<double> beta;           // K x p
    std::vector<double> coef_logprior;  // K x p, coef_log_prior(beta)
    std::vector<double> loglik;         // K
    std::vector<double> logprior;       // K
    std::vector<double> logpost;        // K
    std::vector<double*> resid;         // K pointers to n residuals
    std::vector<double*> terms;         // K pointers to n obs_loglik(resid)
    // The chain's error scale and the Student-t constants that follow from
    // it: the call's sigma2 for every chain unless the scale is learnt.
    std::vector<double> log_sigma2;       // K
    std::vector<double> sigma_logprior;   // K, log prior of log_sigma2 (0 when fixed)
    std::vector<double> t_log_const;      // K
    std::vector<double> t_inv_nu_sigma2;  // K
    double* proposed_resid;             // n residuals of the last dense evaluation
    double* proposed_terms;             // n terms of the last evaluation

    explicit ChainState(const SamplerConfig& cfg);

    double* chain_beta(int k) { return beta.data() + static_cast<std::size_t>(k) * p; }
    double* chain_coef_logprior(int k) {
        return coef_logprior.data() + static_cast<std::size_t>(k) * p;
    }

private:
    std::vector<double> resid_buffers_;  // (K + 1) x n
    std::vector<double> term_buffers_;   // (K + 1) x n
};

// A proposed error scale for one chain, and what its caches would become.
struct ScaleProposal {
    double log_sigma2;
    double t_log_const;
    double t_inv_nu_sigma2;
    double loglik;
    double sigma_logprior;
    double logpost;
};

struct CoordinateProposal {
    double new_value;
    double delta;
    double loglik;
    double coef_logprior;
    double logprior;
    double logpost;
};

// Two coefficients changed at once (a move between twins, twins.h).
struct PairProposal {
    double new_a;
    double new_b;
    double delta_a;
    double delta_b;
    double loglik;
    double coef_logprior_a;
    double coef_logprior_b;
    double logprior;
    double logpost;
    // Evaluated from the cached terms of the rows where either column is
    // nonzero (both columns mostly zeros); otherwise all rows afresh.
    bool sparse;
};

// Student-t log density of one residual under chain k's scale. The loops over
// observations hold a local copy, so that its three constants stay in
// registers.
// With normal errors (nu infinite) the constants are those of the normal
// density, exponent is 1 and inv_nu_sigma2 is 1 / (2 sigma2), and the term is
// log_const - r^2 inv_nu_sigma2.
struct ObsLoglik {
    double log_const;
    double exponent;
    double inv_nu_sigma2;
    bool normal;

    ObsLoglik(const SamplerConfig& cfg, const ChainState& chains, int k)
        : log_const(chains.t_log_const[k]),
          exponent(cfg.t_exponent),
          inv_nu_sigma2(chains.t_inv_nu_sigma2[k]),
          normal(cfg.normal_errors) {}
    ObsLoglik(const SamplerConfig& cfg, double log_const_, double inv_nu_sigma2_)
        : log_const(log_const_),
          exponent(cfg.t_exponent),
          inv_nu_sigma2(inv_nu_sigma2_),
          normal(cfg.normal_errors) {}

    double operator()(double r) const {
        const double z = (r * r) * inv_nu_sigma2;
        return log_const - exponent * (normal ? z : std::log1p(z));
    }
};

// log(b^2 / tau^2 * N(b; 0, tau^2)); minus infinity at b = 0.
inline double mom_log_density(const SamplerConfig& cfg, double b) {
    if (b == 0.0) return R_NegInf;
    const double log_abs_b = std::log(std::fabs(b));
    return (cfg.mom_const + (log_abs_b + log_abs_b)) - ((0.5 * b) * b) / cfg.tau_sq;
}

// log((1 - w) N(b; 0, spike_sd^2)).
inline double spike_log_term(const SamplerConfig& cfg, double b) {
    return normal_log_density(b, cfg.spike_sd) + cfg.log1m_w;
}

// log(w MOM(b; tau)).
inline double slab_log_term(const SamplerConfig& cfg, double b) {
    return cfg.log_w + mom_log_density(cfg, b);
}

double coef_log_prior(const SamplerConfig& cfg, double b);

// The tempered Metropolis test of every update: false, drawing nothing, when
// the proposed log posterior is not finite; otherwise one uniform u and
// (proposed - current) * inverse_temperature > log(u).
inline bool tempered_accept(double proposed, double current, double inverse_temperature) {
    if (!std::isfinite(proposed)) return false;
    const double u = draw_uniform();
    const double log_ratio = (proposed - current) * inverse_temperature;
    return log_ratio > std::log(u);
}

// Log prior density of theta = log(sigma2) when the scale is learnt: a
// half-Cauchy on sigma of scale sigma_scale, times exp(-(sigma_floor /
// sigma)^2), which vanishes faster than any power of sigma at 0 (up to a
// constant; theta's Jacobian included).
inline double sigma2_log_prior(const SamplerConfig& cfg, double theta) {
    const double floor_term = cfg.sigma_floor_sq * std::exp(-theta);
    const double cauchy_term = std::log1p(std::exp(theta) * cfg.sigma_inv_scale_sq);
    return (0.5 * theta - floor_term) - cauchy_term;
}

// The per-observation terms are computed by `workers` and the calling thread.
void init_chain_caches(const SamplerConfig& cfg, ChainState& chains, RowWorkers& workers);

// Leaves the chain unchanged; only the scratch buffers proposed_resid and
// proposed_terms are written. The terms are computed by `workers` and the
// calling thread, except for a sparse column with few nonzero rows (see
// shares_sparse_rows in target.cpp).
CoordinateProposal evaluate_coordinate_change(const SamplerConfig& cfg, const ChainState& chains,
                                              RowWorkers& workers, int k, int j,
                                              double new_value);

void commit_coordinate_change(const SamplerConfig& cfg, ChainState& chains, int k, int j,
                              const CoordinateProposal& proposal);

// Coefficients a and b of chain k at new_a and new_b: the proposed residuals
// (resid - x_a delta_a) - x_b delta_b and their terms, in one pass over the
// rows (over the nonzero rows when both columns are mostly zeros) into the
// scratch buffers; changes nothing else.
PairProposal evaluate_pair_change(const SamplerConfig& cfg, const ChainState& chains,
                                  RowWorkers& workers, int k, int a, int b, double new_a,
                                  double new_b);

void commit_pair_change(const SamplerConfig& cfg, ChainState& chains, int k, int a, int b,
                        const PairProposal& proposal);

// The Student-t constants of an error scale sigma2 = exp(log_sigma2), in the
// order the call's own constants are derived.
void scale_constants(const SamplerConfig& cfg, double log_sigma2, double& t_log_const,
                     double& t_inv_nu_sigma2);

// Chain k with its error scale at log_sigma2 (its prior term given): all n
// terms afresh, into the scratch buffer proposed_terms. Changes nothing else.
ScaleProposal evaluate_scale_change(const SamplerConfig& cfg, const ChainState& chains,
                                    RowWorkers& workers, int k, double log_sigma2,
                                    double sigma_logprior);

void commit_scale_change(ChainState& chains, int k, const ScaleProposal& proposal);

#endif
