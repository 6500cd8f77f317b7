// The log posterior of one chain, computed once per run by init_chain_caches and
// afterwards only by increments: a coordinate change is evaluated in one pass
// over the residuals and, if accepted, committed in a second.
//
// Each chain also caches the Student-t term of every residual. For a column of
// X with many zeros, rows whose entry is zero keep their residual, and hence
// their term, under any finite change; their cached terms are added as they
// are and only the other rows are evaluated afresh. Every term still enters
// the 80-bit sum in row order, so the result is the same to the bit.
#include "sampler/target.h"

#include <utility>

namespace {

const double* design_column(const SamplerConfig& cfg, int j) {
    return cfg.X + static_cast<std::size_t>(j) * cfg.n;
}

// Stores obs_loglik of every residual in `terms` and returns their sum,
// accumulated in 80-bit extended precision and rounded to double once.
double loglik_sum(const SamplerConfig& cfg, const double* resid, double* terms) {
    const double log_const = cfg.t_log_const;
    const double exponent = cfg.t_exponent;
    const double inv_nu_sigma2 = cfg.t_inv_nu_sigma2;
    long double sum = 0.0L;
    for (int i = 0; i < cfg.n; ++i) {
        const double r = resid[i];
        const double term = log_const - exponent * std::log1p((r * r) * inv_nu_sigma2);
        terms[i] = term;
        sum += term;
    }
    return static_cast<double>(sum);
}

// The same sum over the residuals resid[i] - x[i] * delta, formed on the fly;
// their terms go to `proposed`.
double shifted_loglik_sum(const SamplerConfig& cfg, const double* resid, const double* x,
                          double delta, double* proposed) {
    const double log_const = cfg.t_log_const;
    const double exponent = cfg.t_exponent;
    const double inv_nu_sigma2 = cfg.t_inv_nu_sigma2;
    long double sum = 0.0L;
    for (int i = 0; i < cfg.n; ++i) {
        const double r = resid[i] - x[i] * delta;
        const double term = log_const - exponent * std::log1p((r * r) * inv_nu_sigma2);
        proposed[i] = term;
        sum += term;
    }
    return static_cast<double>(sum);
}

// As shifted_loglik_sum for a finite delta, reusing the cached term of every
// row where x is zero; only the other rows' terms go to `proposed`.
double sparse_shifted_loglik_sum(const SamplerConfig& cfg, const double* resid,
                                 const double* cached, const double* x, double delta,
                                 double* proposed) {
    const double log_const = cfg.t_log_const;
    const double exponent = cfg.t_exponent;
    const double inv_nu_sigma2 = cfg.t_inv_nu_sigma2;
    long double sum = 0.0L;
    for (int i = 0; i < cfg.n; ++i) {
        const double xi = x[i];
        if (xi == 0.0) {
            sum += cached[i];
            continue;
        }
        const double r = resid[i] - xi * delta;
        const double term = log_const - exponent * std::log1p((r * r) * inv_nu_sigma2);
        proposed[i] = term;
        sum += term;
    }
    return static_cast<double>(sum);
}

// The sparse evaluation needs x * delta to be exactly zero where x is zero,
// which fails for an infinite or NaN delta.
bool uses_cached_terms(const SamplerConfig& cfg, int j, double delta) {
    return cfg.sparse_column[j] && std::isfinite(delta);
}

}  // namespace

ChainState::ChainState(const SamplerConfig& cfg)
    : K(cfg.n_temps),
      p(cfg.p),
      n(cfg.n),
      beta(static_cast<std::size_t>(K) * p),
      coef_logprior(static_cast<std::size_t>(K) * p),
      loglik(K),
      logprior(K),
      logpost(K),
      resid(K),
      terms(K),
      resid_buffers_(static_cast<std::size_t>(K) * n),
      term_buffers_(static_cast<std::size_t>(K + 1) * n) {
    for (int k = 0; k < K; ++k) {
        resid[k] = resid_buffers_.data() + static_cast<std::size_t>(k) * n;
        terms[k] = term_buffers_.data() + static_cast<std::size_t>(k) * n;
    }
    proposed_terms = term_buffers_.data() + static_cast<std::size_t>(K) * n;
}

double coef_log_prior(const SamplerConfig& cfg, double b) {
    const double s = spike_log_term(cfg, b);
    const double t = slab_log_term(cfg, b);
    if (s >= t) return s + std::log1p(std::exp(t - s));
    return t + std::log1p(std::exp(s - t));
}

void init_chain_caches(const SamplerConfig& cfg, ChainState& chains) {
    for (int k = 0; k < chains.K; ++k) {
        const double* beta = chains.chain_beta(k);
        double* resid = chains.resid[k];
        // Fitted values accumulate column by column, so each observation's sum
        // still adds its products in increasing j.
        for (int i = 0; i < cfg.n; ++i) resid[i] = 0.0;
        for (int j = 0; j < cfg.p; ++j) {
            const double* x = design_column(cfg, j);
            const double b = beta[j];
            for (int i = 0; i < cfg.n; ++i) resid[i] += x[i] * b;
        }
        for (int i = 0; i < cfg.n; ++i) resid[i] = cfg.y[i] - resid[i];
        chains.loglik[k] = loglik_sum(cfg, resid, chains.terms[k]);

        double* prior = chains.chain_coef_logprior(k);
        double logprior = 0.0;
        for (int j = 0; j < cfg.p; ++j) {
            prior[j] = coef_log_prior(cfg, beta[j]);
            logprior += prior[j];
        }
        chains.logprior[k] = logprior;
        chains.logpost[k] = chains.logprior[k] + chains.loglik[k];
    }
}

CoordinateProposal evaluate_coordinate_change(const SamplerConfig& cfg, const ChainState& chains,
                                              int k, int j, double new_value) {
    const std::size_t kj = static_cast<std::size_t>(k) * chains.p + j;
    const double* x = design_column(cfg, j);
    CoordinateProposal proposal;
    proposal.new_value = new_value;
    proposal.delta = new_value - chains.beta[kj];
    proposal.loglik =
        uses_cached_terms(cfg, j, proposal.delta)
            ? sparse_shifted_loglik_sum(cfg, chains.resid[k], chains.terms[k], x, proposal.delta,
                                        chains.proposed_terms)
            : shifted_loglik_sum(cfg, chains.resid[k], x, proposal.delta, chains.proposed_terms);
    proposal.coef_logprior = coef_log_prior(cfg, new_value);
    proposal.logprior = (chains.logprior[k] - chains.coef_logprior[kj]) + proposal.coef_logprior;
    proposal.logpost = proposal.loglik + proposal.logprior;
    return proposal;
}

void commit_coordinate_change(const SamplerConfig& cfg, ChainState& chains, int k, int j,
                              const CoordinateProposal& proposal) {
    chains.chain_beta(k)[j] = proposal.new_value;
    double* resid = chains.resid[k];
    const double* x = design_column(cfg, j);
    const double delta = proposal.delta;
    if (uses_cached_terms(cfg, j, delta)) {
        // Rows with a zero entry keep their residual and term.
        double* terms = chains.terms[k];
        const double* proposed = chains.proposed_terms;
        for (int i = 0; i < cfg.n; ++i) {
            if (x[i] == 0.0) continue;
            resid[i] = resid[i] - x[i] * delta;
            terms[i] = proposed[i];
        }
    } else {
        for (int i = 0; i < cfg.n; ++i) resid[i] = resid[i] - x[i] * delta;
        std::swap(chains.terms[k], chains.proposed_terms);
    }
    chains.loglik[k] = proposal.loglik;
    chains.chain_coef_logprior(k)[j] = proposal.coef_logprior;
    chains.logprior[k] = proposal.logprior;
    chains.logpost[k] = proposal.logpost;
}
