// The per-observation kernels: the Student-t (or normal) log density of one
// residual and its constants under degrees of freedom and an error scale, and
// the loops over rows
// that fill proposed residuals and terms, dense and sparse, on the calling
// thread and the workers, with the 80-bit log-likelihood sum.
#ifndef TEVKA_ROWS_H
#define TEVKA_ROWS_H

#include <cmath>
#include <cstddef>

#include "sampler/config.h"
#include "sampler/row_workers.h"

// The Student-t log density of one residual. The loops over observations hold
// a local copy, so that its three constants stay in registers.
// With normal errors (nu infinite) the constants are those of the normal
// density, exponent is 1 and inv_nu_sigma2 is 1 / (2 sigma2), and the term is
// log_const - r^2 inv_nu_sigma2.
struct ObsLoglik {
    double log_const;
    double exponent;
    double inv_nu_sigma2;
    bool normal;

    // The exponent is the chain's own (tail.exponent), which a learnt nu moves.
    ObsLoglik(const SamplerConfig& cfg, double exponent_, double log_const_, double inv_nu_sigma2_)
        : log_const(log_const_),
          exponent(exponent_),
          inv_nu_sigma2(inv_nu_sigma2_),
          normal(cfg.normal_errors) {}

    double operator()(double r) const {
        const double z = (r * r) * inv_nu_sigma2;
        return log_const - exponent * (normal ? z : std::log1p(z));
    }
};

// The constants of degrees of freedom nu, in the order make_config derives
// the call's: every chain's nu gives the same bits as the call's for the same
// value.
TailConstants tail_constants(double nu);

// The constants of ObsLoglik that depend on the error scale.
struct ErrorTermConstants {
    double log_const;
    double inv_nu_sigma2;
};

// The constants for degrees of freedom `tail` and an error scale sigma2, in
// the order the call's own are derived: the call's nu and sigma2 and every
// proposed one give the same bits for the same value.
ErrorTermConstants error_term_constants(const SamplerConfig& cfg, const TailConstants& tail,
                                        double sigma2);

// The proposed residual of row i when one coefficient changes by delta, and
// the term of a residual.
struct ShiftedResidual {
    ObsLoglik obs_loglik;
    const double* resid;
    const double* x;
    double delta;

    double at(int i) const { return resid[i] - x[i] * delta; }
};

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

// The proposed residual of row i when `count` coefficients change, subtracted
// in the order given.
struct BlockShiftedResidual {
    ObsLoglik obs_loglik;
    const double* resid;
    const double* const* x;
    const double* delta;
    int count;

    double at(int i) const {
        double r = resid[i];
        for (int q = 0; q < count; ++q) r = r - x[q][i] * delta[q];
        return r;
    }
};

// The proposed residuals and their terms when one coefficient changes
// (ShiftedResidual), two (PairShiftedResidual) or several (BlockShiftedResidual), for a RowTask.
// Both are kept, so that accepting the change only swaps buffers.
template <class Shifted>
struct ShiftedRows {
    Shifted shifted;
    double* proposed_resid;
    double* proposed_terms;
};

// The loop holds local copies, so that no store through its output pointers
// makes it reload them.
template <class Shifted>
void fill_shifted_rows(const void* context, int begin, int end) {
    const ShiftedRows<Shifted>& job = *static_cast<const ShiftedRows<Shifted>*>(context);
    const Shifted shifted = job.shifted;
    double* proposed_resid = job.proposed_resid;
    double* proposed_terms = job.proposed_terms;
    for (int i = begin; i < end; ++i) {
        const double r = shifted.at(i);
        proposed_resid[i] = r;
        proposed_terms[i] = shifted.obs_loglik(r);
    }
}

// obs_loglik of every residual, for a RowTask.
struct ResidualRows {
    ObsLoglik obs_loglik;
    const double* resid;
    double* terms;
};

void fill_residual_rows(const void* context, int begin, int end);

// Fills the n terms with task (on the workers' threads too) and returns the
// log-likelihood sum: the terms in row order, accumulated in 80-bit extended
// precision and rounded to double once.
double filled_loglik(RowWorkers& workers, RowTask task, const void* context, const double* terms);

// The log-likelihood of a change evaluated on every row afresh (the dense
// path), its residuals and terms left in the proposed buffers.
template <class Shifted>
double shifted_loglik(RowWorkers& workers, const Shifted& shifted, double* proposed_resid,
                      double* proposed_terms) {
    const ShiftedRows<Shifted> job{shifted, proposed_resid, proposed_terms};
    return filled_loglik(workers, &fill_shifted_rows<Shifted>, &job, proposed_terms);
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

void fill_sparse_rows(const void* context, int begin, int end);

// The log-likelihood of the sparse evaluation `job` on the calling thread
// alone.
double sparse_shifted_loglik(const SparseRows& job, int n);

// The log-likelihood when coefficients a and b change and both columns are
// mostly zeros: the cached terms copied into `proposed`, the rows where either
// column is nonzero evaluated afresh, on the calling thread, and every term
// added in row order.
double sparse_pair_loglik(const SamplerConfig& cfg, int a, int b,
                          const PairShiftedResidual& shifted, const double* cached,
                          double* proposed);

// Whether a sparse column's evaluation, over `count` nonzero rows, is shared
// with the workers (see rows.cpp).
bool shares_sparse_rows(const RowWorkers& workers, std::size_t count, int n);

// The sparse evaluation needs x * delta to be exactly zero where x is zero,
// which fails for an infinite or NaN delta.
inline bool uses_cached_terms(const SamplerConfig& cfg, int j, double delta) {
    return cfg.sparse_column[j] && std::isfinite(delta);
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

#endif
