// RHost: the sampler's host services (sampler/host.h) taken from R: uniform and
// normal draws and the normal log density from R's own functions, the
// coordinate order from base R's sample.int, all on R's one random stream so
// that set.seed() reproduces a call, and progress reports to an R function.
#ifndef TEVKA_BINDING_HOST_H
#define TEVKA_BINDING_HOST_H

#include <Rcpp.h>

#include "sampler/host.h"

class RHost final : public Host {
public:
    // Builds the call sample.int(p) once, around the function bound in base
    // R's own frame (a sample.int defined elsewhere by the user has no
    // effect). progress: an R function, or R's NULL.
    RHost(int p, SEXP progress);

    double uniform() override { return ::Rf_runif(0.0, 1.0); }
    double normal(double sd) override { return ::Rf_rnorm(0.0, sd); }
    double normal_log_density(double x, double sd) const override {
        return ::Rf_dnorm4(x, 0.0, sd, 1);
    }

    // Evaluates sample.int(p) (after a check for a user interrupt) and returns
    // its first p entries, each checked to lie in 1..p.
    const int* coordinate_order() override;

    void progress(int iterations) override;

private:
    int p_;
    Rcpp::RObject call_;
    Rcpp::IntegerVector order_;
    SEXP progress_;
};

#endif
