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
//
// With worker threads (row_workers.h) the terms of a proposal are computed in
// blocks of rows on several threads, and the calling thread adds them up, in
// row order, as the blocks are done: the same terms in the same order, so the
// same result whatever the number of threads.
#include "sampler/target.h"

#include <algorithm>
#include <utility>

namespace {

const double* design_column(const SamplerConfig& cfg, int j) {
    return cfg.X + static_cast<std::size_t>(j) * cfg.n;
}

// The proposed residual of row i when one coefficient changes by delta, and
// the Student-t term of a residual. The row loops hold a local copy, so that
// no store through their output pointers makes them reload it.
struct ShiftedResidual {
    ObsLoglik obs_loglik;
    const double* resid;
    const double* x;
    double delta;

    double at(int i) const { return resid[i] - x[i] * delta; }
};

// The proposed residuals and their terms, for a RowTask. Both are kept, so
// that accepting the change only swaps buffers.
struct ShiftedRows {
    ShiftedResidual shifted;
    double* proposed_resid;
    double* proposed_terms;
};

void fill_shifted_rows(const void* context, int begin, int end) {
    const ShiftedRows& job = *static_cast<const ShiftedRows*>(context);
    const ShiftedResidual shifted = job.shifted;
    double* proposed_resid = job.proposed_resid;
    double* proposed_terms = job.proposed_terms;
    for (int i = begin; i < end; ++i) {
        const double r = shifted.at(i);
        proposed_resid[i] = r;
        proposed_terms[i] = shifted.obs_loglik(r);
    }
}

// The proposed residual of row i when two coefficients change.
struct PairShiftedResidual {
    ObsLoglik obs_loglik;
    const double* resid;
    const double* x_a;
    const double* x_b;
    double delta_a;
    double delta_b;

    double at(int i) const { return (resid[i] - x_a[i] * delta_a) - x_b[i] * delta_b; }
};

// The proposed residuals and their terms when two coefficients change, for a
// RowTask.
struct PairShiftedRows {
    PairShiftedResidual shifted;
    double* proposed_resid;
    double* proposed_terms;
};

void fill_pair_shifted_rows(const void* context, int begin, int end) {
    const PairShiftedRows job = *static_cast<const PairShiftedRows*>(context);
    for (int i = begin; i < end; ++i) {
        const double r = job.shifted.at(i);
        job.proposed_resid[i] = r;
        job.proposed_terms[i] = job.shifted.obs_loglik(r);
    }
}

// Calls f(i) for every row where column a or column b is nonzero, in
// increasing order: the union of their sorted nonzero-row lists.
template <class F>
void for_pair_nonzero_rows(const SamplerConfig& cfg, int a, int b, F&& f) {
    const int* rows = cfg.nonzero_rows.data();
    std::size_t qa = cfg.nonzero_start[a];
    std::size_t qb = cfg.nonzero_start[b];
    const std::size_t end_a = cfg.nonzero_start[a + 1];
    const std::size_t end_b = cfg.nonzero_start[b + 1];
    while (qa < end_a || qb < end_b) {
        int i;
        if (qb == end_b || (qa < end_a && rows[qa] <= rows[qb])) {
            i = rows[qa++];
            if (qb < end_b && rows[qb] == i) ++qb;
        } else {
            i = rows[qb++];
        }
        f(i);
    }
}

// obs_loglik of every residual, for a RowTask.
struct ResidualRows {
    ObsLoglik obs_loglik;
    const double* resid;
    double* terms;
};

void fill_residual_rows(const void* context, int begin, int end) {
    const ResidualRows& job = *static_cast<const ResidualRows*>(context);
    const ObsLoglik obs_loglik = job.obs_loglik;
    const double* resid = job.resid;
    double* terms = job.terms;
    for (int i = begin; i < end; ++i) terms[i] = obs_loglik(resid[i]);
}

// Fills the n terms with task (on the workers' threads too) and returns the
// log-likelihood sum: the terms in row order, accumulated in 80-bit extended
// precision and rounded to double once. The sum runs as passes of its own,
// over blocks of terms already stored, so that the accumulator stays in a
// register instead of being spilled around every log1p call, and the log1p
// calls of successive rows can overlap; with workers, the calling thread sums
// its own block while they fill theirs.
double filled_loglik(RowWorkers& workers, RowTask task, const void* context,
                     const double* terms) {
    long double sum = 0.0L;
    workers.fill_then_consume(task, context, [&sum, terms](int begin, int end) {
        long double block_sum = sum;
        for (int i = begin; i < end; ++i) block_sum += terms[i];
        sum = block_sum;
    });
    return static_cast<double>(sum);
}

// The proposed terms for a finite delta and a column whose nonzero rows are
// rows[0 .. count), for a RowTask. Elsewhere the residual, and so its term,
// does not change: the proposed terms are the cached ones there, and only the
// listed rows are evaluated afresh.
struct SparseRows {
    ShiftedResidual shifted;
    const double* cached;
    const int* rows;
    std::size_t count;
    double* proposed;
};

void fill_sparse_rows(const void* context, int begin, int end) {
    const SparseRows& job = *static_cast<const SparseRows*>(context);
    const ShiftedResidual shifted = job.shifted;
    double* proposed = job.proposed;
    std::copy(job.cached + begin, job.cached + end, proposed + begin);
    const int* rows_end = job.rows + job.count;
    for (const int* q = std::lower_bound(job.rows, rows_end, begin); q != rows_end && *q < end;
         ++q) {
        const int i = *q;
        proposed[i] = shifted.obs_loglik(shifted.at(i));
    }
}

// Rows per block of the sparse evaluation on one thread.
constexpr int kSparseBlock = 16;

// The log-likelihood of the sparse evaluation `job` on the calling thread
// alone. The proposed terms start as a copy of the cached ones; the fresh
// terms of the next block of rows are computed before the current block is
// added, so that their log1p calls run while the accumulator's chain of
// additions, the cost here, is busy.
double sparse_shifted_loglik(const SparseRows& job, int n) {
    const ShiftedResidual shifted = job.shifted;
    const int* rows = job.rows;
    const std::size_t count = job.count;
    double* proposed = job.proposed;
    std::copy(job.cached, job.cached + n, proposed);
    std::size_t q = 0;
    auto evaluate_rows_below = [&](int end) {
        for (; q < count && rows[q] < end; ++q) {
            const int i = rows[q];
            proposed[i] = shifted.obs_loglik(shifted.at(i));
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

// A sparse column's evaluation is shared with the workers when its nonzero
// rows, the ones with a log1p call, are at least kMinRowsToSplit and at least
// a fifth of all rows. With fewer, the copy and the sum over all n rows, which
// stays on the calling thread, are most of the cost, and the single-thread
// evaluation above, which overlaps the sum with the log1p calls, is as fast
// or faster. Measured with two threads against one, sharing every sparse
// column (K = 4, p = 10): at n = 20000, 1.41 times as fast with 60% zeros,
// 1.23 with 75%, 1.12 with 80%, 1.04 with 85%; at n = 2000, 1.19 with 60%
// zeros, 1.04 with 70%, 0.96 with 75%, 0.87 with 80%.
bool shares_sparse_rows(const RowWorkers& workers, std::size_t count, int n) {
    return workers.threads() > 1 && count >= static_cast<std::size_t>(kMinRowsToSplit) &&
           count * 5 >= static_cast<std::size_t>(n);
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

void init_chain_caches(const SamplerConfig& cfg, ChainState& chains, RowWorkers& workers) {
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
        const ResidualRows job{ObsLoglik(cfg, chains, k), resid, chains.terms[k]};
        chains.loglik[k] = filled_loglik(workers, &fill_residual_rows, &job, chains.terms[k]);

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
                                              RowWorkers& workers, int k, int j,
                                              double new_value) {
    const std::size_t kj = static_cast<std::size_t>(k) * chains.p + j;
    const double* x = design_column(cfg, j);
    CoordinateProposal proposal;
    proposal.new_value = new_value;
    proposal.delta = new_value - chains.beta[kj];
    const ShiftedResidual shifted{ObsLoglik(cfg, chains, k), chains.resid[k], x, proposal.delta};
    if (uses_cached_terms(cfg, j, proposal.delta)) {
        const std::size_t first = cfg.nonzero_start[j];
        const SparseRows job{shifted, chains.terms[k], cfg.nonzero_rows.data() + first,
                             cfg.nonzero_start[j + 1] - first, chains.proposed_terms};
        proposal.loglik =
            shares_sparse_rows(workers, job.count, cfg.n)
                ? filled_loglik(workers, &fill_sparse_rows, &job, chains.proposed_terms)
                : sparse_shifted_loglik(job, cfg.n);
    } else {
        const ShiftedRows job{shifted, chains.proposed_resid, chains.proposed_terms};
        proposal.loglik =
            filled_loglik(workers, &fill_shifted_rows, &job, chains.proposed_terms);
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

PairProposal evaluate_pair_change(const SamplerConfig& cfg, const ChainState& chains,
                                  RowWorkers& workers, int k, int a, int b, double new_a,
                                  double new_b) {
    const double* beta = chains.beta.data() + static_cast<std::size_t>(k) * chains.p;
    const double* coef_logprior = chains.coef_logprior.data() + static_cast<std::size_t>(k) * chains.p;
    PairProposal proposal;
    proposal.new_a = new_a;
    proposal.new_b = new_b;
    proposal.delta_a = new_a - beta[a];
    proposal.delta_b = new_b - beta[b];
    const PairShiftedResidual shifted{ObsLoglik(cfg, chains, k), chains.resid[k],
                                      design_column(cfg, a), design_column(cfg, b),
                                      proposal.delta_a, proposal.delta_b};
    // Both columns mostly zeros: where both are zero the residual, and so its
    // term, is unchanged; only the other rows are evaluated afresh, on the
    // calling thread, and every term still enters the sum in row order.
    const std::size_t count = (cfg.nonzero_start[a + 1] - cfg.nonzero_start[a]) +
                              (cfg.nonzero_start[b + 1] - cfg.nonzero_start[b]);
    proposal.sparse = uses_cached_terms(cfg, a, proposal.delta_a) &&
                      uses_cached_terms(cfg, b, proposal.delta_b) &&
                      !shares_sparse_rows(workers, count, cfg.n);
    if (proposal.sparse) {
        double* proposed = chains.proposed_terms;
        std::copy(chains.terms[k], chains.terms[k] + cfg.n, proposed);
        for_pair_nonzero_rows(cfg, a, b,
                              [&](int i) { proposed[i] = shifted.obs_loglik(shifted.at(i)); });
        long double sum = 0.0L;
        for (int i = 0; i < cfg.n; ++i) sum += proposed[i];
        proposal.loglik = static_cast<double>(sum);
    } else {
        const PairShiftedRows job{shifted, chains.proposed_resid, chains.proposed_terms};
        proposal.loglik =
            filled_loglik(workers, &fill_pair_shifted_rows, &job, chains.proposed_terms);
    }
    proposal.coef_logprior_a = coef_log_prior(cfg, new_a);
    proposal.coef_logprior_b = coef_log_prior(cfg, new_b);
    proposal.logprior = (((chains.logprior[k] - coef_logprior[a]) + proposal.coef_logprior_a) -
                         coef_logprior[b]) +
                        proposal.coef_logprior_b;
    proposal.logpost = proposal.loglik + proposal.logprior;
    if (cfg.learn_sigma2) proposal.logpost = proposal.logpost + chains.sigma_logprior[k];
    return proposal;
}

void commit_pair_change(const SamplerConfig& cfg, ChainState& chains, int k, int a, int b,
                        const PairProposal& proposal) {
    double* beta = chains.chain_beta(k);
    beta[a] = proposal.new_a;
    beta[b] = proposal.new_b;
    if (proposal.sparse) {
        // Only the rows where either column is nonzero change, by the very
        // expression the evaluation used.
        double* resid = chains.resid[k];
        const double* x_a = design_column(cfg, a);
        const double* x_b = design_column(cfg, b);
        for_pair_nonzero_rows(cfg, a, b, [&](int i) {
            resid[i] = (resid[i] - x_a[i] * proposal.delta_a) - x_b[i] * proposal.delta_b;
        });
    } else {
        std::swap(chains.resid[k], chains.proposed_resid);
    }
    std::swap(chains.terms[k], chains.proposed_terms);
    chains.loglik[k] = proposal.loglik;
    double* coef_logprior = chains.chain_coef_logprior(k);
    coef_logprior[a] = proposal.coef_logprior_a;
    coef_logprior[b] = proposal.coef_logprior_b;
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

ScaleProposal evaluate_scale_change(const SamplerConfig& cfg, const ChainState& chains,
                                    RowWorkers& workers, int k, double log_sigma2,
                                    double sigma_logprior) {
    ScaleProposal proposal;
    proposal.log_sigma2 = log_sigma2;
    scale_constants(cfg, log_sigma2, proposal.t_log_const, proposal.t_inv_nu_sigma2);
    const ResidualRows job{ObsLoglik(cfg, proposal.t_log_const, proposal.t_inv_nu_sigma2),
                           chains.resid[k], chains.proposed_terms};
    proposal.loglik = filled_loglik(workers, &fill_residual_rows, &job, chains.proposed_terms);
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
