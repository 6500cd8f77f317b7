// The log posterior of one chain, computed once per run by init_chain_caches and
// afterwards only by increments: a coordinate change is evaluated by forming
// the proposed residuals and their terms, then summing the terms; committing
// it swaps those buffers in.
//
// Each chain also caches the Student-t term of every residual. For a column of
// X with many zeros, rows whose entry is zero keep their residual, and hence
// their term, under any finite change; their cached terms are reused and only
// the other rows are evaluated afresh. Every term still enters the 80-bit sum
// in row order, so the result is the same to the bit.
#include "sampler/target.h"

#include <algorithm>
#include <utility>

namespace {

const double* design_column(const SamplerConfig& cfg, int j) {
    return cfg.X + static_cast<std::size_t>(j) * cfg.n;
}

// The log-likelihood sum: the terms in row order, accumulated in 80-bit
// extended precision and rounded to double once. It runs as a pass of its own,
// after the terms are stored, so that the accumulator stays in a register
// instead of being spilled around every log1p call, and the log1p calls of
// successive rows can overlap.
double extended_sum(const double* terms, int n) {
    long double sum = 0.0L;
    for (int i = 0; i < n; ++i) sum += terms[i];
    return static_cast<double>(sum);
}

// obs_loglik of every residual.
void residual_terms(const ObsLoglik obs_loglik, int n, const double* resid, double* terms) {
    for (int i = 0; i < n; ++i) terms[i] = obs_loglik(resid[i]);
}

// The proposed residuals resid[i] - x[i] * delta and their terms. Both are
// kept, so that accepting the change only swaps buffers.
void shifted_terms(const ObsLoglik obs_loglik, int n, const double* resid, const double* x,
                   double delta, double* proposed_resid, double* proposed_terms) {
    for (int i = 0; i < n; ++i) {
        const double r = resid[i] - x[i] * delta;
        proposed_resid[i] = r;
        proposed_terms[i] = obs_loglik(r);
    }
}

// Rows per block of the sparse evaluation.
constexpr int kSparseBlock = 16;

// The log-likelihood of the proposed residuals for a finite delta, for a
// column whose nonzero rows are rows[0 .. count). Elsewhere the residual, and
// so its term, does not change: the proposed terms start as a copy of the
// cached ones and only the listed rows are evaluated afresh. The fresh terms
// of the next block of rows are computed before the current block is added,
// so that their log1p calls run while the accumulator's chain of additions,
// the cost here, is busy.
double sparse_shifted_loglik(const ObsLoglik obs_loglik, int n, const double* resid,
                             const double* cached, const double* x, double delta, const int* rows,
                             std::size_t count, double* proposed) {
    std::copy(cached, cached + n, proposed);
    std::size_t q = 0;
    auto evaluate_rows_below = [&](int end) {
        for (; q < count && rows[q] < end; ++q) {
            const int i = rows[q];
            proposed[i] = obs_loglik(resid[i] - x[i] * delta);
        }
    };
    auto block_end = [n](int start) { return n - start > kSparseBlock ? start + kSparseBlock : n; };

    long double sum = 0.0L;
    evaluate_rows_below(block_end(0));
    for (int start = 0; start < n; start = block_end(start)) {
        const int end = block_end(start);
        if (end < n) evaluate_rows_below(block_end(end));
        for (int i = start; i < end; ++i) sum += proposed[i];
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
      log_sigma2(K, std::log(cfg.sigma2)),
      sigma_logprior(K, 0.0),
      t_log_const(K, cfg.t_log_const),
      t_inv_nu_sigma2(K, cfg.t_inv_nu_sigma2),
      resid_buffers_(static_cast<std::size_t>(K + 1) * n),
      term_buffers_(static_cast<std::size_t>(K + 1) * n) {
    for (int k = 0; k < K; ++k) {
        resid[k] = resid_buffers_.data() + static_cast<std::size_t>(k) * n;
        terms[k] = term_buffers_.data() + static_cast<std::size_t>(k) * n;
    }
    proposed_resid = resid_buffers_.data() + static_cast<std::size_t>(K) * n;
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
        // Every run starts each chain at the call's error scale.
        chains.log_sigma2[k] = std::log(cfg.sigma2);
        chains.t_log_const[k] = cfg.t_log_const;
        chains.t_inv_nu_sigma2[k] = cfg.t_inv_nu_sigma2;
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
        residual_terms(ObsLoglik(cfg, chains, k), cfg.n, resid, chains.terms[k]);
        chains.loglik[k] = extended_sum(chains.terms[k], cfg.n);

        double* prior = chains.chain_coef_logprior(k);
        double logprior = 0.0;
        for (int j = 0; j < cfg.p; ++j) {
            prior[j] = coef_log_prior(cfg, beta[j]);
            logprior += prior[j];
        }
        chains.logprior[k] = logprior;
        chains.logpost[k] = chains.logprior[k] + chains.loglik[k];
        if (cfg.learn_sigma2) {
            chains.sigma_logprior[k] = sigma2_log_prior(cfg, chains.log_sigma2[k]);
            chains.logpost[k] = chains.logpost[k] + chains.sigma_logprior[k];
        }
    }
}

CoordinateProposal evaluate_coordinate_change(const SamplerConfig& cfg, const ChainState& chains,
                                              int k, int j, double new_value) {
    const std::size_t kj = static_cast<std::size_t>(k) * chains.p + j;
    const double* x = design_column(cfg, j);
    CoordinateProposal proposal;
    proposal.new_value = new_value;
    proposal.delta = new_value - chains.beta[kj];
    if (uses_cached_terms(cfg, j, proposal.delta)) {
        const std::size_t first = cfg.nonzero_start[j];
        proposal.loglik = sparse_shifted_loglik(
            ObsLoglik(cfg, chains, k), cfg.n, chains.resid[k], chains.terms[k], x, proposal.delta,
            cfg.nonzero_rows.data() + first, cfg.nonzero_start[j + 1] - first,
            chains.proposed_terms);
    } else {
        shifted_terms(ObsLoglik(cfg, chains, k), cfg.n, chains.resid[k], x, proposal.delta,
                      chains.proposed_resid, chains.proposed_terms);
        proposal.loglik = extended_sum(chains.proposed_terms, cfg.n);
    }
    proposal.coef_logprior = coef_log_prior(cfg, new_value);
    proposal.logprior = (chains.logprior[k] - chains.coef_logprior[kj]) + proposal.coef_logprior;
    proposal.logpost = proposal.loglik + proposal.logprior;
    if (cfg.learn_sigma2) proposal.logpost = proposal.logpost + chains.sigma_logprior[k];
    return proposal;
}

void commit_coordinate_change(const SamplerConfig& cfg, ChainState& chains, int k, int j,
                              const CoordinateProposal& proposal) {
    chains.chain_beta(k)[j] = proposal.new_value;
    double* resid = chains.resid[k];
    const double* x = design_column(cfg, j);
    const double delta = proposal.delta;
    if (uses_cached_terms(cfg, j, delta)) {
        // Only the nonzero rows' residuals change.
        const int* rows = cfg.nonzero_rows.data();
        for (std::size_t q = cfg.nonzero_start[j]; q < cfg.nonzero_start[j + 1]; ++q) {
            const int i = rows[q];
            resid[i] = resid[i] - x[i] * delta;
        }
    } else {
        std::swap(chains.resid[k], chains.proposed_resid);
    }
    std::swap(chains.terms[k], chains.proposed_terms);
    chains.loglik[k] = proposal.loglik;
    chains.chain_coef_logprior(k)[j] = proposal.coef_logprior;
    chains.logprior[k] = proposal.logprior;
    chains.logpost[k] = proposal.logpost;
}

void scale_constants(const SamplerConfig& cfg, double log_sigma2, double& t_log_const,
                     double& t_inv_nu_sigma2) {
    const double sigma2 = std::exp(log_sigma2);
    if (cfg.normal_errors) {
        t_inv_nu_sigma2 = 0.5 / sigma2;
        t_log_const = -0.9189385332046727 - 0.5 * std::log(sigma2);
        return;
    }
    t_inv_nu_sigma2 = 1.0 / (cfg.nu * sigma2);
    t_log_const = cfg.t_lgamma_diff - 0.5 * std::log((cfg.nu * 3.141592653589793) * sigma2);
}

ScaleProposal evaluate_scale_change(const SamplerConfig& cfg, const ChainState& chains, int k,
                                    double log_sigma2, double sigma_logprior) {
    ScaleProposal proposal;
    proposal.log_sigma2 = log_sigma2;
    scale_constants(cfg, log_sigma2, proposal.t_log_const, proposal.t_inv_nu_sigma2);
    const ObsLoglik obs_loglik(cfg, proposal.t_log_const, proposal.t_inv_nu_sigma2);
    residual_terms(obs_loglik, cfg.n, chains.resid[k], chains.proposed_terms);
    proposal.loglik = extended_sum(chains.proposed_terms, cfg.n);
    proposal.sigma_logprior = sigma_logprior;
    proposal.logpost = (proposal.loglik + chains.logprior[k]) + sigma_logprior;
    return proposal;
}

void commit_scale_change(ChainState& chains, int k, const ScaleProposal& proposal) {
    chains.log_sigma2[k] = proposal.log_sigma2;
    chains.t_log_const[k] = proposal.t_log_const;
    chains.t_inv_nu_sigma2[k] = proposal.t_inv_nu_sigma2;
    std::swap(chains.terms[k], chains.proposed_terms);
    chains.loglik[k] = proposal.loglik;
    chains.sigma_logprior[k] = proposal.sigma_logprior;
    chains.logpost[k] = proposal.logpost;
}
