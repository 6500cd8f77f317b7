// The arithmetic floor of one sampler call: for every proposal the sampler
// makes, only the per-observation work no exact implementation can skip on a
// dense design (residual update, square, scale, log1p, scale, subtract, add
// into an 80-bit accumulator), over the same arrays, in the same order of
// iterations, chains and columns, with one step per proposal taken from
// `steps`. Built by the benchmark; not part of the package.
#include <Rcpp.h>

#include <cmath>

// [[Rcpp::export]]
double floor_kernel(Rcpp::NumericMatrix X, Rcpp::NumericMatrix resid, Rcpp::NumericVector steps,
                    int n_iter, double t_log_const, double t_exponent, double t_inv_nu_sigma2) {
    const int n = X.nrow(), p = X.ncol(), K = resid.ncol();
    if (steps.size() < static_cast<R_xlen_t>(n_iter) * K * p) Rcpp::stop("too few steps");
    const double* step = steps.begin();
    double total = 0.0;
    for (int t = 0; t < n_iter; ++t) {
        for (int k = 0; k < K; ++k) {
            const double* r0 = &resid(0, k);
            for (int j = 0; j < p; ++j) {
                const double* x = &X(0, j);
                const double delta = *step++;
                long double sum = 0.0L;
                for (int i = 0; i < n; ++i) {
                    const double r = r0[i] - x[i] * delta;
                    sum += t_log_const - t_exponent * std::log1p((r * r) * t_inv_nu_sigma2);
                }
                total += static_cast<double>(sum);
            }
        }
    }
    return total;
}
