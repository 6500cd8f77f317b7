// The row loops. Each chain caches the term of every residual. For a column of
// X with many zeros, rows whose entry is zero keep their residual, and hence
// their term, under any finite change; their cached terms are reused and only
// the other rows are evaluated afresh. Every term still enters the 80-bit sum
// in row order, so the result is the same to the bit.
//
// With worker threads (row_workers.h) the terms of a proposal are computed in
// blocks of rows on several threads, and the calling thread adds them up, in
// row order, as the blocks are done: the same terms in the same order, so the
// same result whatever the number of threads.
#include "sampler/rows.h"

#include <algorithm>

#include "sampler/prior.h"

namespace {

// Rows per block of the sparse evaluation on one thread.
constexpr int kSparseBlock = 16;

}  // namespace

TailConstants tail_constants(double nu) {
    TailConstants tail;
    tail.nu = nu;
    tail.exponent = (1.0 + nu) * 0.5;
    tail.lgamma_diff = std::lgamma(tail.exponent) - std::lgamma(0.5 * nu);
    tail.weight_scale = (nu + 1.0) / nu;
    return tail;
}

ErrorTermConstants error_term_constants(const SamplerConfig& cfg, const TailConstants& tail,
                                        double sigma2) {
    ErrorTermConstants constants;
    if (cfg.normal_errors) {
        constants.inv_nu_sigma2 = 0.5 / sigma2;
        constants.log_const = kLogInvSqrtTwoPi - 0.5 * std::log(sigma2);
        return constants;
    }
    constants.inv_nu_sigma2 = 1.0 / (tail.nu * sigma2);
    constants.log_const = tail.lgamma_diff - 0.5 * std::log((tail.nu * kPi) * sigma2);
    return constants;
}

void fill_residual_rows(const void* context, int begin, int end) {
    const ResidualRows& job = *static_cast<const ResidualRows*>(context);
    const ObsLoglik obs_loglik = job.obs_loglik;
    const double* resid = job.resid;
    double* terms = job.terms;
    for (int i = begin; i < end; ++i) terms[i] = obs_loglik(resid[i]);
}

// The sum runs as passes of its own, over blocks of terms already stored, so
// that the accumulator stays in a register instead of being spilled around
// every log1p call, and the log1p calls of successive rows can overlap; with
// workers, the calling thread sums its own block while they fill theirs, and
// theirs chunk by chunk as they are filled.
double filled_loglik(RowWorkers& workers, RowTask task, const void* context, const double* terms) {
    long double sum = 0.0L;
    workers.fill_then_consume(task, context, [&sum, terms](int begin, int end) {
        long double block_sum = sum;
        for (int i = begin; i < end; ++i) block_sum += terms[i];
        sum = block_sum;
    });
    return static_cast<double>(sum);
}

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

// The proposed terms start as a copy of the cached ones; the fresh terms of
// the next block of rows are computed before the current block is added, so
// that their log1p calls run while the accumulator's chain of additions, the
// cost here, is busy.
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

double sparse_pair_loglik(const SamplerConfig& cfg, int a, int b,
                          const PairShiftedResidual& shifted, const double* cached,
                          double* proposed) {
    const PairShiftedResidual local = shifted;
    std::copy(cached, cached + cfg.n, proposed);
    for_pair_nonzero_rows(cfg, a, b, [&](int i) { proposed[i] = local.obs_loglik(local.at(i)); });
    long double sum = 0.0L;
    for (int i = 0; i < cfg.n; ++i) sum += proposed[i];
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
