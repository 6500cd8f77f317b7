// Each coefficient's probability of the slab given every other coefficient, at
// every recorded draw, its own value integrated out: Student-t errors as
// normal errors with a precision weight per observation drawn from its
// conditional, then the closed-form marginal likelihoods of spike and slab
// that the informed moves use (exact for these normal errors). The calling
// thread takes each draw's seeds from the session's stream in draw order; the
// weights, from the draw's own stream, and the arithmetic of a block of draws
// are split over threads, so results do not depend on them.
#include <Rcpp.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "sampler/blocked_signals.h"
#include "sampler/code_alignment.h"
#include "sampler/informed.h"
#include "sampler/prior.h"
#include "sampler/row_workers.h"

namespace {

// A draw's own stream of uniforms and normals: L'Ecuyer's MRG32k3a in 64-bit
// integer arithmetic (as R's "L'Ecuyer-CMRG" generator computes it), seeded
// from six of the session's uniforms, s_1i = floor(u_i m1) and s_2i =
// floor(u_(3+i) m2) (a component whose three seeds are all 0 starts at 1, 0,
// 0). Each draw's stream is its own, so the draws' weights are drawn on any
// thread, and every number follows from the session's seed. The reductions
// are branch-free: their signs are as good as random.
class DrawStream {
public:
    explicit DrawStream(const double* u) {
        for (int i = 0; i < 3; ++i) {
            s1_[i] = static_cast<std::int64_t>(std::floor(u[i] * static_cast<double>(kM1)));
            s2_[i] = static_cast<std::int64_t>(std::floor(u[3 + i] * static_cast<double>(kM2)));
        }
        if (s1_[0] == 0 && s1_[1] == 0 && s1_[2] == 0) s1_[0] = 1;
        if (s2_[0] == 0 && s2_[1] == 0 && s2_[2] == 0) s2_[0] = 1;
    }

    // A uniform in (0, 1).
    double uniform() {
        const std::int64_t p1 = reduced(kA12 * s1_[1] - kA13n * s1_[0], kM1);
        s1_[0] = s1_[1];
        s1_[1] = s1_[2];
        s1_[2] = p1;
        const std::int64_t p2 = reduced(kA21 * s2_[2] - kA23n * s2_[0], kM2);
        s2_[0] = s2_[1];
        s2_[1] = s2_[2];
        s2_[2] = p2;
        std::int64_t d = p1 - p2;
        d += ((d - 1) >> 63) & kM1;  // p1 <= p2: d + m1
        return static_cast<double>(d) * kNorm;
    }

    // A standard normal by Marsaglia's polar method: the first of each pair,
    // then the second.
    double normal() {
        if (has_spare_) {
            has_spare_ = false;
            return spare_;
        }
        for (;;) {
            const double a = 2.0 * uniform() - 1.0;
            const double b = 2.0 * uniform() - 1.0;
            const double s = a * a + b * b;
            if (s > 0.0 && s < 1.0) {
                const double factor = std::sqrt(-2.0 * std::log(s) / s);
                spare_ = b * factor;
                has_spare_ = true;
                return a * factor;
            }
        }
    }

private:
    // p mod m, for |p| < 2^62: the remainder of the division, which has p's
    // sign, plus m when it is negative.
    static std::int64_t reduced(std::int64_t p, std::int64_t m) {
        const std::int64_t r = p % m;
        return r + ((r >> 63) & m);
    }

    static constexpr std::int64_t kM1 = 4294967087;
    static constexpr std::int64_t kM2 = 4294944443;
    static constexpr std::int64_t kA12 = 1403580;
    static constexpr std::int64_t kA13n = 810728;
    static constexpr std::int64_t kA21 = 527612;
    static constexpr std::int64_t kA23n = 1370589;
    static constexpr double kNorm = 2.328306549295727688e-10;
    std::int64_t s1_[3];
    std::int64_t s2_[3];
    double spare_ = 0.0;
    bool has_spare_ = false;
};

// The session's uniforms that seed one draw's stream.
constexpr int kSeedsPerDraw = 6;

// A Gamma(shape, 1) draw by Marsaglia and Tsang's method from a draw's
// stream; below shape 1, a draw at shape + 1 times u^(1 / shape).
struct GammaDraw {
    double shape;
    double d;
    double c;

    explicit GammaDraw(double a) : shape(a), d((a < 1.0 ? a + 1.0 : a) - 1.0 / 3.0) {
        c = 1.0 / std::sqrt(9.0 * d);
    }

    double operator()(DrawStream& stream) const {
        double draw;
        for (;;) {
            double x;
            double v;
            do {
                x = stream.normal();
                v = 1.0 + c * x;
            } while (v <= 0.0);
            v = v * v * v;
            const double u = stream.uniform();
            const double x_sq = x * x;
            if (u < 1.0 - 0.0331 * (x_sq * x_sq) ||
                std::log(u) < 0.5 * x_sq + d * ((1.0 - v) + std::log(v))) {
                draw = d * v;
                break;
            }
        }
        if (shape < 1.0) draw *= std::pow(stream.uniform(), 1.0 / shape);
        return draw;
    }
};

void check_length(R_xlen_t got, R_xlen_t want, const char* name) {
    if (got != want)
        throw std::invalid_argument(std::string("`") + name + "` has the wrong length");
}

// Draws per block (between checks for an interrupt): about this many
// observations' worth.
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

// One thread's draws [begin, end) of a block starting at draw `first`, the
// seeds of whose streams are seeds[(d - first) * kSeedsPerDraw + q];
// `resid`, `weight` and `weighted_resid` are its own buffers of n values.
struct Share {
    const Inputs* in;
    const std::vector<double>* seeds;
    int first;
    int begin;
    int end;
    std::vector<double> resid;
    std::vector<double> weight;
    std::vector<double> weighted_resid;
};

// Draw d's weights at its residuals: 1 for normal errors, else a unit-rate
// Gamma((nu + 1) / 2) draw from the draw's stream over the rate
// (nu + r^2 / sigma2) / 2.
void draw_weights(const Inputs& in, const double* seeds, int d, const double* resid,
                  double* weight) {
    const int n = in.n;
    if (std::isinf(in.nu[d])) {
        for (int i = 0; i < n; ++i) weight[i] = 1.0;
        return;
    }
    DrawStream stream(seeds);
    const GammaDraw unit_gamma((in.nu[d] + 1.0) / 2.0);
    const double nu = in.nu[d];
    const double sigma2 = in.sigma2[d];
    for (int i = 0; i < n; ++i)
        weight[i] = unit_gamma(stream) / ((nu + resid[i] * resid[i] / sigma2) / 2.0);
}

TEVKA_ALIGNED_CODE void slab_given_rest_share(Share& share) {
    const Inputs& in = *share.in;
    const int n = in.n;
    double* resid = share.resid.data();
    double* weight = share.weight.data();
    double* weighted_resid = share.weighted_resid.data();
    for (int d = share.begin; d < share.end; ++d) {
        const double intercept = in.intercept[d];
        for (int i = 0; i < n; ++i) resid[i] = in.y[i] - intercept;
        for (int j = 0; j < in.p; ++j) {
            const double b = in.beta[d + static_cast<std::size_t>(j) * in.draws];
            if (b == 0.0) continue;
            const double* column = in.x + static_cast<std::size_t>(j) * n;
            for (int i = 0; i < n; ++i) resid[i] -= column[i] * b;
        }
        draw_weights(
            in, share.seeds->data() + static_cast<std::size_t>(d - share.first) * kSeedsPerDraw, d,
            resid, weight);
        for (int i = 0; i < n; ++i) weighted_resid[i] = weight[i] * resid[i];
        const PriorConstants prior = prior_constants(in.spike_sd, in.tau, in.w[d]);
        for (int j = 0; j < in.p; ++j) {
            const double* column = in.x + static_cast<std::size_t>(j) * n;
            double s = 0.0;
            double t = 0.0;
            for (int i = 0; i < n; ++i) {
                s += weight[i] * column[i] * column[i];
                t += weighted_resid[i] * column[i];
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
// over the rate, observation by observation from the draw's stream, whose six
// seeds are taken from the session's uniforms draw by draw (none for a draw
// with nu = Inf). `threads` threads share each block's draws.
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
    std::vector<double> seeds(static_cast<std::size_t>(block) * kSeedsPerDraw);
    std::vector<Share> shares;
    shares.reserve(count);
    for (int t = 0; t < count; ++t) {
        shares.push_back(Share{&in, &seeds, 0, 0, 0, std::vector<double>(n), std::vector<double>(n),
                               std::vector<double>(n)});
    }
    for (int first = 0; first < draws; first += block) {
        Rcpp::checkUserInterrupt();
        const int last = std::min(draws, first + block);
        for (int d = first; d < last; ++d) {
            if (std::isinf(nu[d])) continue;
            double* seed = seeds.data() + static_cast<std::size_t>(d - first) * kSeedsPerDraw;
            for (int q = 0; q < kSeedsPerDraw; ++q) seed[q] = unif_rand();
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
