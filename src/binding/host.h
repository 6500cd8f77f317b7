// RHost: the sampler's host services (sampler/host.h) taken from R: uniform and
// normal draws and the normal log density from R's own functions, the
// coordinate order from base R's sample.int (evaluated, or drawn here as it
// draws), all on R's one random stream so that set.seed() reproduces a call,
// and progress reports to an R function.
#ifndef TEVKA_BINDING_HOST_H
#define TEVKA_BINDING_HOST_H

#include <Rcpp.h>

#include <chrono>
#include <vector>

#include "sampler/host.h"

// Where the coordinate order comes from.
enum class OrderSource {
    // An evaluation of sample.int(p) for every order.
    evaluate_sample_int,
    // The same draws made here, with nothing allocated in R, while base R's
    // binding of sample.int is the function it had when this library was
    // loaded; otherwise evaluated as above, so that a replaced sample.int is
    // still honoured.
    draw_as_sample_int,
};

// Records base R's sample.int as bound now; called once, when the library is
// loaded.
void record_base_sample_int();

class RHost final : public Host {
public:
    // Builds the call sample.int(p) once, around the function bound in base
    // R's own frame (a sample.int defined elsewhere by the user has no
    // effect). progress: an R function, or R's NULL.
    RHost(int p, SEXP progress, OrderSource source);

    double uniform() override { return ::Rf_runif(0.0, 1.0); }
    double normal(double sd) override { return ::Rf_rnorm(0.0, sd); }
    double normal_log_density(double x, double sd) const override {
        return ::Rf_dnorm4(x, 0.0, sd, 1);
    }

    // After a check for a user interrupt (and R's time limits), sample.int(p)'s
    // first p entries, each checked to lie in 1..p; or the same draws made
    // here, checking at the first and then every few milliseconds.
    const int* coordinate_order() override;

    void progress(int iterations) override;

private:
    const int* evaluated_order();
    const int* drawn_order();
    void check_interrupt();

    int p_;
    bool draw_here_;
    std::chrono::steady_clock::time_point last_check_;
    Rcpp::RObject unwind_token_;
    Rcpp::RObject call_;
    Rcpp::IntegerVector order_;
    // The order drawn here and its pool of indices not yet drawn.
    std::vector<int> drawn_;
    std::vector<int> pool_;
    SEXP progress_;
};

#endif
