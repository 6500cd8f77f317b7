// Builds SamplerConfig: validates every size and count once, up front, so that
// the sampling loops can index flat arrays without further checks, then derives
// the Student-t and prior constants in a fixed evaluation order.
#include "sampler/config.h"

#include <climits>
#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "sampler/twins.h"

namespace {

[[noreturn]] void reject(const std::string& message) {
    throw std::invalid_argument(message);
}

void require_count(int value, const char* name) {
    if (value == NA_INTEGER)
        reject(tfm::format("`%s` is NA; it must be a whole number.", name));
}

int length_as_int(R_xlen_t length, const char* name) {
    if (length > INT_MAX)
        reject(tfm::format("`%s` has %.0f elements; at most %d are supported.", name,
                           static_cast<double>(length), INT_MAX));
    return static_cast<int>(length);
}

void check_counts(int n_iter, int burn_in, int thin, int n_runs, int n_temps, int swap_every) {
    require_count(n_iter, "n_iter");
    require_count(burn_in, "burn_in");
    require_count(thin, "thin");
    require_count(n_runs, "n_runs");
    require_count(n_temps, "n_temps");
    require_count(swap_every, "swap_every");
    if (burn_in < 0)
        reject(tfm::format("`burn_in` must be 0 or more, not %d.", burn_in));
    if (thin < 1) reject(tfm::format("`thin` must be 1 or more, not %d.", thin));
    if (n_runs < 0) reject(tfm::format("`n_runs` must be 0 or more, not %d.", n_runs));
    if (n_temps < 1) reject(tfm::format("`n_temps` must be 1 or more, not %d.", n_temps));
    if (swap_every == 0)
        reject("`swap_every` must not be 0: it is the number of iterations between exchange "
               "sweeps.");
    // In 64 bits, so that no difference of two 32-bit counts can overflow.
    const std::int64_t n_saved = (static_cast<std::int64_t>(n_iter) - burn_in) / thin;
    if (n_saved < 0)
        reject(tfm::format("`burn_in` (%d) is larger than `n_iter` (%d): the number of "
                           "recorded draws per run, (n_iter - burn_in) %%/%% thin, would be "
                           "%.0f.",
                           burn_in, n_iter, static_cast<double>(n_saved)));
}

void check_sizes(int p, int n, const Rcpp::NumericMatrix& X,
                 const Rcpp::NumericVector& inverse_temperatures,
                 const Rcpp::NumericVector& coef_scales, int n_temps) {
    if (X.nrow() != n || X.ncol() != p)
        reject(tfm::format("`X` must have length(y) = %d rows and length(beta_init) = %d "
                           "columns, not %d x %d.",
                           n, p, X.nrow(), X.ncol()));
    if (inverse_temperatures.size() < n_temps)
        reject(tfm::format("`inverse_temperatures` has %.0f elements but `n_temps` is %d.",
                           static_cast<double>(inverse_temperatures.size()), n_temps));
    if (coef_scales.size() < p)
        reject(tfm::format("`coef_scales` has %.0f elements but `beta_init` has %d.",
                           static_cast<double>(coef_scales.size()), p));
}

// A column is worth the sparse evaluation when at least half its entries are
// zero: below that, reusing cached terms saves little over evaluating all rows.
// Its nonzero rows are listed, 4 bytes each, so that no evaluation has to scan
// for them.
void index_sparse_columns(SamplerConfig& cfg) {
    const int n = cfg.n;
    cfg.sparse_column.assign(cfg.p, 0);
    cfg.nonzero_start.assign(static_cast<std::size_t>(cfg.p) + 1, 0);
    std::size_t listed = 0;
    for (int j = 0; j < cfg.p; ++j) {
        const double* x = cfg.X + static_cast<std::size_t>(j) * n;
        std::size_t zeros = 0;
        for (int i = 0; i < n; ++i) zeros += (x[i] == 0.0);
        cfg.sparse_column[j] = zeros > 0 && 2 * zeros >= static_cast<std::size_t>(n);
        if (cfg.sparse_column[j]) listed += n - zeros;
    }
    cfg.nonzero_rows.reserve(listed);
    for (int j = 0; j < cfg.p; ++j) {
        if (cfg.sparse_column[j]) {
            const double* x = cfg.X + static_cast<std::size_t>(j) * n;
            for (int i = 0; i < n; ++i)
                if (x[i] != 0.0) cfg.nonzero_rows.push_back(i);
        }
        cfg.nonzero_start[j + 1] = cfg.nonzero_rows.size();
    }
}

}  // namespace

SamplerConfig make_config(const Rcpp::NumericVector& beta_init, const Rcpp::NumericVector& y,
                          const Rcpp::NumericMatrix& X,
                          const Rcpp::NumericVector& inverse_temperatures,
                          const Rcpp::NumericVector& coef_scales, double nu, double sigma2,
                          double spike_sd, double tau, double prior_inclusion, int n_iter,
                          int burn_in, int thin, int n_runs, int n_temps, double large_jump_prob,
                          int swap_every) {
    check_counts(n_iter, burn_in, thin, n_runs, n_temps, swap_every);
    const int p = length_as_int(beta_init.size(), "beta_init");
    const int n = length_as_int(y.size(), "y");
    check_sizes(p, n, X, inverse_temperatures, coef_scales, n_temps);

    SamplerConfig cfg;
    cfg.beta_init = beta_init.begin();
    cfg.y = y.begin();
    cfg.X = X.begin();
    cfg.inverse_temperatures = inverse_temperatures.begin();
    cfg.coef_scales = coef_scales.begin();
    cfg.nu = nu;
    cfg.sigma2 = sigma2;
    cfg.spike_sd = spike_sd;
    cfg.tau = tau;
    cfg.prior_inclusion = prior_inclusion;
    cfg.n_iter = n_iter;
    cfg.burn_in = burn_in;
    cfg.thin = thin;
    cfg.n_runs = n_runs;
    cfg.n_temps = n_temps;
    cfg.large_jump_prob = large_jump_prob;
    cfg.swap_every = swap_every;

    cfg.p = p;
    cfg.n = n;
    cfg.t_exponent = (1.0 + nu) * 0.5;
    cfg.t_inv_nu_sigma2 = 1.0 / (nu * sigma2);
    cfg.n_saved = (n_iter - burn_in) / thin;
    cfg.t_log_const = std::lgamma(cfg.t_exponent) - std::lgamma(0.5 * nu) -
                      0.5 * std::log((nu * 3.141592653589793) * sigma2);
    cfg.t_lgamma_diff = std::lgamma(cfg.t_exponent) - std::lgamma(0.5 * nu);
    cfg.normal_errors = false;
    cfg.learn_sigma2 = false;
    cfg.sigma_floor_sq = 0.0;
    cfg.sigma_inv_scale_sq = 1.0;

    cfg.log_w = std::log(prior_inclusion);
    cfg.log1m_w = std::log1p(-prior_inclusion);
    cfg.mom_const = -0.9189385332046727 - 3.0 * std::log(tau);
    cfg.tau_sq = tau * tau;
    index_sparse_columns(cfg);
    return cfg;
}

void configure_options(SamplerConfig& cfg, const SamplerOptions& options) {
    if (options.total_runs < 0 && options.first_run != 0)
        reject("Option `first_run` needs option `total_runs`, the number of runs in all.");
    if (options.total_runs >= 0 &&
        static_cast<std::int64_t>(options.first_run) + cfg.n_runs > options.total_runs)
        reject(tfm::format("Runs %d to %d were asked for, but option `total_runs` is %d.",
                           options.first_run + 1,
                           static_cast<std::int64_t>(options.first_run) + cfg.n_runs,
                           options.total_runs));
    if (options.learn_sigma2 && !(cfg.nu > 0.0 && std::isfinite(cfg.sigma2) && cfg.sigma2 > 0.0))
        reject("Learning the error scale needs a positive `nu` and a finite positive starting "
               "`sigma2`.");
    if (std::isinf(cfg.nu) && cfg.nu > 0.0) {
        cfg.normal_errors = true;
        cfg.t_exponent = 1.0;
        cfg.t_inv_nu_sigma2 = 0.5 / cfg.sigma2;
        cfg.t_log_const = -0.9189385332046727 - 0.5 * std::log(cfg.sigma2);
    }
    cfg.learn_sigma2 = options.learn_sigma2;
    cfg.sigma_floor_sq = options.sigma_floor * options.sigma_floor;
    cfg.sigma_inv_scale_sq = 1.0 / (options.sigma_scale * options.sigma_scale);
    if (options.twin_moves) cfg.twin_pairs = find_twin_pairs(cfg, options.twin_threshold);
}
