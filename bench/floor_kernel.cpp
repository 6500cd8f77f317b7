// The arithmetic floor of one sampler call: for every proposal the sampler
// makes, only the per-observation work no exact implementation can skip on a
// dense design (residual update, square, scale, log1p, scale, subtract, add
// into an 80-bit accumulator), over the same arrays and in the same order of
// chains and columns. Built by the benchmark; not part of the package.
#include <Rcpp.h>

#include <cmath>

// [[Rcpp::export]]
double floor_kernel(Rcpp::NumericMatrix X, Rcpp::NumericMatrix resid, int n_iter,
                    double t_log_const, double t_exponent, double t_inv_nu_sigma2) {
    const int n = X.nrow(), p = X.ncol(), K = resid.ncol();
    double total = 0.0;
    for (int t = 0; t < n_iter; ++t) {
        for (int k = 0; k < K; ++k) {
            const double* r0 = &resid(0, k);
            for (int j = 0; j < p; ++j) {
                const double* x = &X(0, j);
                const double delta = 1e-3 * ((t + j + k) % 7 - 3);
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
