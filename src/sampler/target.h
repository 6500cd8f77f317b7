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

struct CoordinateProposal {
    double new_value;
    double delta;
    double loglik;
    double coef_logprior;
    double logprior;
    double logpost;
};

// Student-t log density of one residual. The loops over observations hold a
// local copy, so that its three constants stay in registers.
struct ObsLoglik {
    double log_const;
    double exponent;
    double inv_nu_sigma2;

    explicit ObsLoglik(const SamplerConfig& cfg)
        : log_const(cfg.t_log_const), exponent(cfg.t_exponent), inv_nu_sigma2(cfg.t_inv_nu_sigma2) {}

    double operator()(double r) const {
        return log_const - exponent * std::log1p((r * r) * inv_nu_sigma2);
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

#endif
