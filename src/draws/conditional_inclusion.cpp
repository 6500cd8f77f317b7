// Each coefficient's probability of the slab given every other coefficient, at
// every recorded draw, its own value integrated out: Student-t errors as
// normal errors with a precision weight per observation drawn from its
// conditional, then the closed-form marginal likelihoods of spike and slab
// that the informed moves use (exact for these normal errors).
#include <Rcpp.h>

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "sampler/informed.h"
#include "sampler/prior.h"

namespace {

// A Gamma(shape, 1) draw by Marsaglia and Tsang's method from R's normal and
// uniform draws (about half the cost of R's rgamma); below shape 1, a draw
// at shape + 1 times u^(1 / shape).
struct GammaDraw {
    double shape;
    double d;
    double c;

    explicit GammaDraw(double a) : shape(a), d((a < 1.0 ? a + 1.0 : a) - 1.0 / 3.0) {
        c = 1.0 / std::sqrt(9.0 * d);
    }

    double operator()() const {
        double draw;
        for (;;) {
            double x;
            double v;
            do {
                x = norm_rand();
                v = 1.0 + c * x;
            } while (v <= 0.0);
            v = v * v * v;
            const double u = unif_rand();
            const double x_sq = x * x;
            if (u < 1.0 - 0.0331 * (x_sq * x_sq) ||
                std::log(u) < 0.5 * x_sq + d * ((1.0 - v) + std::log(v))) {
                draw = d * v;
                break;
            }
        }
        if (shape < 1.0) draw *= std::pow(unif_rand(), 1.0 / shape);
        return draw;
    }
};

void check_length(R_xlen_t got, R_xlen_t want, const char* name) {
    if (got != want)
        throw std::invalid_argument(std::string("`") + name + "` has the wrong length");
}

}  // namespace

// draws x p. x: n x p; y: n; beta: draws x p; intercept, sigma2, w, nu: one
// per draw (nu = Inf: normal errors, no weights drawn). The weights are
// Gamma((nu + 1) / 2, rate (nu + r^2 / sigma2) / 2) draws, a unit-rate draw
// over the rate, draw by draw and observation by observation.
RcppExport SEXP _tevka_slab_given_rest_cpp(SEXP xSEXP, SEXP ySEXP, SEXP betaSEXP,
                                           SEXP interceptSEXP, SEXP sigma2SEXP, SEXP wSEXP,
                                           SEXP nuSEXP, SEXP spike_sdSEXP, SEXP tauSEXP) {
    BEGIN_RCPP
    Rcpp::RNGScope rng;
    const Rcpp::NumericMatrix x(xSEXP);
    const Rcpp::NumericVector y(ySEXP);
    const Rcpp::NumericMatrix beta(betaSEXP);
    const Rcpp::NumericVector intercept(interceptSEXP);
    const Rcpp::NumericVector sigma2(sigma2SEXP);
    const Rcpp::NumericVector w(wSEXP);
    const Rcpp::NumericVector nu(nuSEXP);
    const double spike_sd = Rcpp::as<double>(spike_sdSEXP);
    const double tau = Rcpp::as<double>(tauSEXP);
    const int n = x.nrow();
    const int p = x.ncol();
    const int draws = beta.nrow();
    check_length(y.size(), n, "y");
    check_length(beta.ncol(), p, "beta");
    check_length(intercept.size(), draws, "intercept");
    check_length(sigma2.size(), draws, "sigma2");
    check_length(w.size(), draws, "w");
    check_length(nu.size(), draws, "nu");
    Rcpp::NumericMatrix out(draws, p);
    std::vector<double> resid(n), weight(n), weighted_resid(n);
    for (int d = 0; d < draws; ++d) {
        Rcpp::checkUserInterrupt();
        for (int i = 0; i < n; ++i) resid[i] = y[i] - intercept[d];
        for (int j = 0; j < p; ++j) {
            const double b = beta(d, j);
            if (b == 0.0) continue;
            const double* column = x.begin() + static_cast<std::size_t>(j) * n;
            for (int i = 0; i < n; ++i) resid[i] -= column[i] * b;
        }
        const bool normal = std::isinf(nu[d]);
        const GammaDraw unit_gamma((nu[d] + 1.0) / 2.0);
        for (int i = 0; i < n; ++i) {
            weight[i] =
                normal ? 1.0 : unit_gamma() / ((nu[d] + resid[i] * resid[i] / sigma2[d]) / 2.0);
            weighted_resid[i] = weight[i] * resid[i];
        }
        const PriorConstants prior = prior_constants(spike_sd, tau, w[d]);
        for (int j = 0; j < p; ++j) {
            const double* column = x.begin() + static_cast<std::size_t>(j) * n;
            double s = 0.0;
            double t = 0.0;
            for (int i = 0; i < n; ++i) {
                s += weight[i] * column[i] * column[i];
                t += weighted_resid[i] * column[i];
            }
            const WeightedSums sums{s, t + beta(d, j) * s};
            out(d, j) = std::exp(
                informed_proposal(prior, prior.odds, approximation(sums, 1.0, sigma2[d])).log_slab);
        }
    }
    return out;
    END_RCPP
}
