// Statistical services the sampler takes from R: uniform and normal draws, the
// normal log density, and the coordinate order from base R's sample.int, all on
// R's one random stream so that set.seed() reproduces a call.
#ifndef TEVKA_HOST_H
#define TEVKA_HOST_H

#include <Rcpp.h>

inline double draw_uniform() { return ::Rf_runif(0.0, 1.0); }

inline double draw_normal(double sd) { return ::Rf_rnorm(0.0, sd); }

inline double normal_log_density(double b, double sd) { return ::Rf_dnorm4(b, 0.0, sd, 1); }

// Allocates a zero-filled double matrix. R's own allocation errors are carried
// out as C++ exceptions, so that nothing the caller holds is leaked.
Rcpp::NumericMatrix new_zero_matrix(int rows, int cols);
Rcpp::NumericVector new_zero_vector(int length);
Rcpp::IntegerMatrix new_integer_matrix(int rows, int cols);

// The call sample.int(p), built once per sampler call around the function bound
// in base R's own frame (a sample.int defined elsewhere by the user has no effect).
class CoordinateOrder {
public:
    explicit CoordinateOrder(int p);

    // Evaluates sample.int(p) and returns its p entries, each checked to lie in
    // 1..p. Valid until the next call.
    const int* draw();

private:
    int p_;
    Rcpp::RObject call_;
    Rcpp::IntegerVector order_;
};

#endif
