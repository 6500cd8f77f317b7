// Each coefficient's probability of the slab given every other coefficient, at
// every recorded draw, its own value integrated out: Student-t errors as
// normal errors with a precision weight per observation drawn from its
// conditional, then the closed-form marginal likelihoods of spike and slab
// that the informed moves use (exact for these normal errors). The random
// draws are made on the calling thread in draw order; the arithmetic of a
// block of draws is split over threads, so results do not depend on them.
#include <Rcpp.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "sampler/blocked_signals.h"
#include "sampler/informed.h"
#include "sampler/prior.h"
#include "sampler/row_workers.h"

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

// Unit-rate gamma draws buffered per block of draws: at most this many values,
// so that the buffer stays small beside the draws themselves.
constexpr std::size_t kBlockValues = std::size_t{1} << 20;

// What every thread reads, and the output it writes (draws x p, column-major).
struct Inputs {
    const double* x;
    const double* y;
    const double* beta;
    const double* intercept;
    const double* sigma2;
    const double* w;
    const double* nu;
    double spike_sd;
    double tau;
    int n;
    int p;
    int draws;
    double* out;
};

// One thread's draws [begin, end) of a block starting at draw `first`, whose
// unit gamma draws are gammas[(d - first) * n + i]; `resid`, `weight` and
// `weighted_resid` are its own buffers of n values.
struct Share {
    const Inputs* in;
    const std::vector<double>* gammas;
    int first;
    int begin;
    int end;
    std::vector<double> resid;
    std::vector<double> weight;
    std::vector<double> weighted_resid;
};

void slab_given_rest_share(Share& share) {
    const Inputs& in = *share.in;
    const int n = in.n;
    for (int d = share.begin; d < share.end; ++d) {
        double* resid = share.resid.data();
        for (int i = 0; i < n; ++i) resid[i] = in.y[i] - in.intercept[d];
        for (int j = 0; j < in.p; ++j) {
            const double b = in.beta[d + static_cast<std::size_t>(j) * in.draws];
            if (b == 0.0) continue;
            const double* column = in.x + static_cast<std::size_t>(j) * n;
            for (int i = 0; i < n; ++i) resid[i] -= column[i] * b;
        }
        const bool normal = std::isinf(in.nu[d]);
        const double* gamma = share.gammas->data() + static_cast<std::size_t>(d - share.first) * n;
        for (int i = 0; i < n; ++i) {
            share.weight[i] =
                normal ? 1.0 : gamma[i] / ((in.nu[d] + resid[i] * resid[i] / in.sigma2[d]) / 2.0);
            share.weighted_resid[i] = share.weight[i] * resid[i];
        }
        const PriorConstants prior = prior_constants(in.spike_sd, in.tau, in.w[d]);
        for (int j = 0; j < in.p; ++j) {
            const double* column = in.x + static_cast<std::size_t>(j) * n;
            double s = 0.0;
            double t = 0.0;
            for (int i = 0; i < n; ++i) {
                s += share.weight[i] * column[i] * column[i];
                t += share.weighted_resid[i] * column[i];
            }
            const std::size_t at = d + static_cast<std::size_t>(j) * in.draws;
            const WeightedSums sums{s, t + in.beta[at] * s};
            in.out[at] = std::exp(
                informed_proposal(prior, prior.odds, approximation(sums, 1.0, in.sigma2[d]))
                    .log_slab);
        }
    }
}

// Runs share 0 on the calling thread and the others on threads of their own
// (on the calling thread too when the system refuses one).
void run_shares(std::vector<Share>& shares, int count) {
    std::vector<std::thread> started;
    started.reserve(count);
    {
        const BlockedSignals blocked;
        for (int t = 1; t < count; ++t) {
            try {
                started.emplace_back(slab_given_rest_share, std::ref(shares[t]));
            } catch (const std::system_error&) {
                break;
            }
        }
    }
    slab_given_rest_share(shares[0]);
    for (int t = static_cast<int>(started.size()) + 1; t < count; ++t)
        slab_given_rest_share(shares[t]);
    for (std::thread& thread : started) thread.join();
}

}  // namespace

// draws x p. x: n x p; y: n; beta: draws x p; intercept, sigma2, w, nu: one
// per draw (nu = Inf: normal errors, no weights drawn). The weights are
// Gamma((nu + 1) / 2, rate (nu + r^2 / sigma2) / 2) draws, a unit-rate draw
// over the rate, draw by draw and observation by observation. `threads`
// threads share each block's draws.
RcppExport SEXP _tevka_slab_given_rest_cpp(SEXP xSEXP, SEXP ySEXP, SEXP betaSEXP,
                                           SEXP interceptSEXP, SEXP sigma2SEXP, SEXP wSEXP,
                                           SEXP nuSEXP, SEXP spike_sdSEXP, SEXP tauSEXP,
                                           SEXP threadsSEXP) {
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
    const int threads = Rcpp::as<int>(threadsSEXP);
    const int n = x.nrow();
    const int p = x.ncol();
    const int draws = beta.nrow();
    check_length(y.size(), n, "y");
    check_length(beta.ncol(), p, "beta");
    check_length(intercept.size(), draws, "intercept");
    check_length(sigma2.size(), draws, "sigma2");
    check_length(w.size(), draws, "w");
    check_length(nu.size(), draws, "nu");
    if (threads < 1) throw std::invalid_argument("`threads` must be at least 1");
    Rcpp::NumericMatrix out(draws, p);
    const Inputs in{x.begin(),
                    y.begin(),
                    beta.begin(),
                    intercept.begin(),
                    sigma2.begin(),
                    w.begin(),
                    nu.begin(),
                    spike_sd,
                    tau,
                    n,
                    p,
                    draws,
                    out.begin()};
    const int block = static_cast<int>(
        std::max<std::size_t>(1, std::min<std::size_t>(draws, kBlockValues / std::max(n, 1))));
    const int count = std::max(1, std::min({threads, kMaxThreads, block}));
    std::vector<double> gammas(static_cast<std::size_t>(block) * n);
    std::vector<Share> shares;
    shares.reserve(count);
    for (int t = 0; t < count; ++t) {
        shares.push_back(Share{&in, &gammas, 0, 0, 0, std::vector<double>(n),
                               std::vector<double>(n), std::vector<double>(n)});
    }
    for (int first = 0; first < draws; first += block) {
        Rcpp::checkUserInterrupt();
        const int last = std::min(draws, first + block);
        for (int d = first; d < last; ++d) {
            if (std::isinf(nu[d])) continue;
            const GammaDraw unit_gamma((nu[d] + 1.0) / 2.0);
            double* gamma = gammas.data() + static_cast<std::size_t>(d - first) * n;
            for (int i = 0; i < n; ++i) gamma[i] = unit_gamma();
        }
        const int used = std::min(count, last - first);
        for (int t = 0; t < used; ++t) {
            shares[t].first = first;
            shares[t].begin =
                first + static_cast<int>(static_cast<long long>(last - first) * t / used);
            shares[t].end =
                first + static_cast<int>(static_cast<long long>(last - first) * (t + 1) / used);
        }
        run_shares(shares, used);
    }
    return out;
    END_RCPP
}
