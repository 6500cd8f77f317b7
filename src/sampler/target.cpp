// The log posterior of one chain, computed once per run by init_chain_caches and
// afterwards only by increments: a coordinate change is evaluated in one pass
// over the residuals and, if accepted, committed in a second.
#include "sampler/target.h"

namespace {

// Sum of the Student-t terms of n residuals, accumulated in 80-bit extended
// precision and rounded to double once.
double loglik_sum(const SamplerConfig& cfg, const double* resid) {
    const double log_const = cfg.t_log_const;
    const double exponent = cfg.t_exponent;
    const double inv_nu_sigma2 = cfg.t_inv_nu_sigma2;
    long double sum = 0.0L;
    for (int i = 0; i < cfg.n; ++i) {
        const double r = resid[i];
        sum += log_const - exponent * std::log1p((r * r) * inv_nu_sigma2);
    }
    return static_cast<double>(sum);
}

// The same sum over the residuals resid[i] - x[i] * delta, formed on the fly.
double shifted_loglik_sum(const SamplerConfig& cfg, const double* resid, const double* x,
                          double delta) {
    const double log_const = cfg.t_log_const;
    const double exponent = cfg.t_exponent;
    const double inv_nu_sigma2 = cfg.t_inv_nu_sigma2;
    long double sum = 0.0L;
    for (int i = 0; i < cfg.n; ++i) {
        const double r = resid[i] - x[i] * delta;
        sum += log_const - exponent * std::log1p((r * r) * inv_nu_sigma2);
    }
    return static_cast<double>(sum);
}

const double* design_column(const SamplerConfig& cfg, int j) {
    return cfg.X + static_cast<std::size_t>(j) * cfg.n;
}

}  // namespace

ChainState::ChainState(const SamplerConfig& cfg)
    : K(cfg.n_temps),
      p(cfg.p),
      n(cfg.n),
      beta(static_cast<std::size_t>(K) * p),
      resid(static_cast<std::size_t>(K) * n),
      coef_logprior(static_cast<std::size_t>(K) * p),
      loglik(K),
      logprior(K),
      logpost(K) {}

double coef_log_prior(const SamplerConfig& cfg, double b) {
    const double s = spike_log_term(cfg, b);
    const double t = slab_log_term(cfg, b);
    if (s >= t) return s + std::log1p(std::exp(t - s));
    return t + std::log1p(std::exp(s - t));
}

void init_chain_caches(const SamplerConfig& cfg, ChainState& chains) {
    for (int k = 0; k < chains.K; ++k) {
        const double* beta = chains.chain_beta(k);
        double* resid = chains.chain_resid(k);
        // Fitted values accumulate column by column, so each observation's sum
        // still adds its products in increasing j.
        for (int i = 0; i < cfg.n; ++i) resid[i] = 0.0;
        for (int j = 0; j < cfg.p; ++j) {
            const double* x = design_column(cfg, j);
            const double b = beta[j];
            for (int i = 0; i < cfg.n; ++i) resid[i] += x[i] * b;
        }
        for (int i = 0; i < cfg.n; ++i) resid[i] = cfg.y[i] - resid[i];
        chains.loglik[k] = loglik_sum(cfg, resid);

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
    CoordinateProposal proposal;
    proposal.new_value = new_value;
    proposal.delta = new_value - chains.beta[kj];
    proposal.loglik =
        shifted_loglik_sum(cfg, chains.resid.data() + static_cast<std::size_t>(k) * chains.n,
                           design_column(cfg, j), proposal.delta);
    proposal.coef_logprior = coef_log_prior(cfg, new_value);
    proposal.logprior = (chains.logprior[k] - chains.coef_logprior[kj]) + proposal.coef_logprior;
    proposal.logpost = proposal.loglik + proposal.logprior;
    return proposal;
}

void commit_coordinate_change(const SamplerConfig& cfg, ChainState& chains, int k, int j,
                              const CoordinateProposal& proposal) {
    chains.chain_beta(k)[j] = proposal.new_value;
    double* resid = chains.chain_resid(k);
    const double* x = design_column(cfg, j);
    const double delta = proposal.delta;
    for (int i = 0; i < cfg.n; ++i) resid[i] = resid[i] - x[i] * delta;
    chains.loglik[k] = proposal.loglik;
    chains.chain_coef_logprior(k)[j] = proposal.coef_logprior;
    chains.logprior[k] = proposal.logprior;
    chains.logpost[k] = proposal.logpost;
}
