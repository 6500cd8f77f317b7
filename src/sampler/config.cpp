// Builds SamplerConfig: validates every size and count once, up front, so that
// the sampling loops can index flat arrays without further checks, derives the
// Student-t and prior constants in a fixed evaluation order, then resolves the
// options into their groups.
#include "sampler/config.h"

#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <stdexcept>
#include <string>

#include "sampler/rows.h"
#include "sampler/twin_search.h"

namespace {

// Throws std::invalid_argument with a printf-style message.
[[noreturn]] __attribute__((format(printf, 1, 2))) void reject(const char* format, ...) {
    // The arguments are read twice, once to measure the message and once to write it. The first
    // vsnprintf leaves args spent, so the second pass needs its own copy, taken before the first
    // call.
    std::va_list args;
    va_start(args, format);
    std::va_list again;
    va_copy(again, args);
    const int size = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    // A negative size, vsnprintf's error return, becomes an empty message rather than a huge
    // string length.
    std::string message(size > 0 ? size : 0, '\0');
    // The size passed includes the terminator, which lands on the string's own closing null, so
    // nothing is written past its storage.
    std::vsnprintf(&message[0], message.size() + 1, format, again);
    va_end(again);
    throw std::invalid_argument(message);
}

// Narrows a 64-bit length to the int used for sizes and indices. The length is printed as a
// double, which shows integers exactly up to 2^53.
int length_as_int(std::int64_t length, const char* name) {
    if (length > INT_MAX)
        reject("`%s` has %.0f elements; at most %d are supported.", name,
               static_cast<double>(length), INT_MAX);
    return static_cast<int>(length);
}

void check_counts(const Schedule& in) {
    if (in.burn_in < 0) reject("`burn_in` must be 0 or more, not %d.", in.burn_in);
    // Must come before the division below, which would otherwise divide by zero when `thin` is 0.
    if (in.thin < 1) reject("`thin` must be 1 or more, not %d.", in.thin);
    if (in.n_runs < 0) reject("`n_runs` must be 0 or more, not %d.", in.n_runs);
    if (in.n_temps < 1) reject("`n_temps` must be 1 or more, not %d.", in.n_temps);
    if (in.swap_every == 0)
        reject(
            "`swap_every` must not be 0: it is the number of iterations between exchange "
            "sweeps.");
    // In 64 bits, so that no difference of two 32-bit counts can overflow.
    const std::int64_t n_saved = (static_cast<std::int64_t>(in.n_iter) - in.burn_in) / in.thin;
    if (n_saved < 0)
        reject(
            "`burn_in` (%d) is larger than `n_iter` (%d): the number of recorded draws per "
            "run, (n_iter - burn_in) %%/%% thin, would be %.0f.",
            in.burn_in, in.n_iter, static_cast<double>(n_saved));
}

// p and n come from the lengths of `beta_init` and `y`, and the other inputs are measured against
// them. `X` must match exactly, because column j is found by stepping j * n values; the
// temperatures and scales need only be long enough.
void check_sizes(int p, int n, const SamplerInputs& in) {
    if (in.X_rows != n || in.X_cols != p)
        reject(
            "`X` must have length(y) = %d rows and length(beta_init) = %d columns, not %d x "
            "%d.",
            n, p, in.X_rows, in.X_cols);
    if (in.inverse_temperatures_length < in.schedule.n_temps)
        reject("`inverse_temperatures` has %.0f elements but `n_temps` is %d.",
               static_cast<double>(in.inverse_temperatures_length), in.schedule.n_temps);
    if (in.coef_scales_length < p)
        reject("`coef_scales` has %.0f elements but `beta_init` has %d.",
               static_cast<double>(in.coef_scales_length), p);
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
    // The first pass classifies the columns and totals the rows to list, so that the list is
    // reserved once at its exact size.
    for (int j = 0; j < cfg.p; ++j) {
        const double* x = cfg.column(j);
        std::size_t zeros = 0;
        for (int i = 0; i < n; ++i) zeros += (x[i] == 0.0);
        // With n = 5, three zeros make a column sparse (6 >= 5) and two do not (4 < 5). The test
        // zeros > 0 keeps columns of no rows out, since 0 >= 0 would hold. A NaN entry counts as
        // nonzero here and in the listing below.
        cfg.sparse_column[j] = zeros > 0 && 2 * zeros >= static_cast<std::size_t>(n);
        if (cfg.sparse_column[j]) listed += n - zeros;
    }
    cfg.nonzero_rows.reserve(listed);
    for (int j = 0; j < cfg.p; ++j) {
        if (cfg.sparse_column[j]) {
            const double* x = cfg.column(j);
            for (int i = 0; i < n; ++i)
                if (x[i] != 0.0) cfg.nonzero_rows.push_back(i);
        }
        // Written for dense columns too, which repeats the previous offset and leaves their range
        // empty. Columns with 2 listed rows, none (dense) and 1 give the offsets 0, 2, 2, 3.
        cfg.nonzero_start[j + 1] = cfg.nonzero_rows.size();
    }
}

// One finite start per coefficient and run of the fit.
void check_run_starts(const SamplerConfig& cfg, const SamplerOptions& options, int total_runs) {
    if (options.run_starts == nullptr) return;
    // The shape is checked before any value is read, because the loop below trusts it for the
    // extent of the caller's matrix.
    if (options.run_starts_rows != cfg.p || options.run_starts_cols != total_runs)
        reject(
            "Option `run_starts` must have one row per coefficient and one column per run of "
            "the fit, %d x %d, not %d x %d.",
            cfg.p, total_runs, options.run_starts_rows, options.run_starts_cols);
    const std::size_t count = static_cast<std::size_t>(cfg.p) * total_runs;
    // The flat index runs down the columns: with p = 3, i = 4 is reported as row 2, column 2. When
    // p is 0 the loop does not run, so nothing is divided by zero.
    for (std::size_t i = 0; i < count; ++i)
        if (!std::isfinite(options.run_starts[i]))
            reject("Option `run_starts` has a value that is not finite, at row %d, column %d.",
                   static_cast<int>(i % cfg.p) + 1, static_cast<int>(i / cfg.p) + 1);
}

// Depends on cfg.tail and cfg.sigma2, so it must run again after either changes; apply_options
// does so when it switches to normal errors.
void set_error_constants(SamplerConfig& cfg) {
    const ErrorTermConstants constants = error_term_constants(cfg, cfg.tail, cfg.sigma2);
    cfg.t_log_const = constants.log_const;
    cfg.t_inv_nu_sigma2 = constants.inv_nu_sigma2;
}

}  // namespace

SamplerConfig make_config(const SamplerInputs& in) {
    check_counts(in.schedule);
    const int p = length_as_int(in.beta_init_length, "beta_init");
    const int n = length_as_int(in.y_length, "y");
    check_sizes(p, n, in);

    SamplerConfig cfg;
    // Only pointers are kept, so the caller's arrays must outlive the configuration.
    cfg.beta_init = in.beta_init;
    cfg.y = in.y;
    cfg.X = in.X;
    cfg.inverse_temperatures = in.inverse_temperatures;
    cfg.coef_scales = in.coef_scales;
    cfg.nu = in.nu;
    cfg.sigma2 = in.sigma2;
    // Fills the Schedule base in one assignment; n_saved and the run window below read their
    // counts from it.
    static_cast<Schedule&>(cfg) = in.schedule;

    cfg.p = p;
    cfg.n = n;
    // Cannot overflow in 32 bits, because check_counts has already bounded the difference. For
    // example, 1000 iterations with 200 of burn-in and `thin` 3 record 266 draws, the remainder
    // being dropped.
    cfg.n_saved = (cfg.n_iter - cfg.burn_in) / cfg.thin;
    // Stays false here even for an infinite `nu`; apply_options makes that switch.
    cfg.normal_errors = false;
    cfg.tail = tail_constants(in.nu);
    set_error_constants(cfg);

    cfg.prior = prior_constants(in.spike_sd, in.tau, in.prior_inclusion);
    // Needs X, n and p in place, since it walks the matrix through cfg.column.
    index_sparse_columns(cfg);
    cfg.window.total_runs = cfg.n_runs;
    return cfg;
}

// Expects a configuration from make_config, whose sizes and constants the checks read. The checks
// all precede the first write to cfg, so an option they reject leaves it unchanged.
void apply_options(SamplerConfig& cfg, const SamplerOptions& options) {
    // A negative `total_runs` means it was not given; the call's own runs are then the whole fit
    // and must start at 0.
    if (options.total_runs < 0 && options.first_run != 0)
        reject("Option `first_run` needs option `total_runs`, the number of runs in all.");
    // With first_run = 4, n_runs = 3 and total_runs = 6, the sum 7 exceeds 6 and runs 5 to 7 are
    // reported, counted from 1. The 64-bit sum cannot overflow.
    if (options.total_runs >= 0 &&
        static_cast<std::int64_t>(options.first_run) + cfg.n_runs > options.total_runs)
        reject("Runs %d to %lld were asked for, but option `total_runs` is %d.",
               options.first_run + 1,
               static_cast<long long>(static_cast<std::int64_t>(options.first_run) + cfg.n_runs),
               options.total_runs);
    const int total_runs = options.total_runs >= 0 ? options.total_runs : cfg.n_runs;
    check_run_starts(cfg, options, total_runs);
    // Written as the negation of what is required, so that a NaN, which fails every comparison, is
    // rejected as well.
    if (options.learn_sigma2 && !(cfg.nu > 0.0 && std::isfinite(cfg.sigma2) && cfg.sigma2 > 0.0))
        reject(
            "Learning the error scale needs a positive `nu` and a finite positive starting "
            "`sigma2`.");
    // A learnt inclusion probability moves on the logit scale, which needs a
    // finite start.
    if (options.learn_inclusion && !std::isfinite(cfg.prior.odds.log_w - cfg.prior.odds.log1m_w))
        reject(
            "`prior_inclusion` must be strictly between 0 and 1 when it is learnt (option "
            "`learn_inclusion`).");
    // Learnt degrees of freedom move on log(nu - 1) and never reach normal
    // errors, so they start finite and above 1.
    if (options.learn_nu && !(cfg.nu > 1.0 && std::isfinite(cfg.nu)))
        reject("Learning the degrees of freedom needs a finite starting `nu` above 1.");
    // The flag and the exponent are set before the constants are derived again, because
    // set_error_constants passes both on through cfg.
    if (std::isinf(cfg.nu) && cfg.nu > 0.0) {
        cfg.normal_errors = true;
        cfg.tail.exponent = 1.0;
        set_error_constants(cfg);
    }
    cfg.window.first_run = options.first_run;
    cfg.window.total_runs = total_runs;
    cfg.starts.run_starts = options.run_starts;
    cfg.scale.learn = options.learn_sigma2;
    cfg.scale.prior = error_scale_prior(options.sigma_floor, options.sigma_scale);
    cfg.inclusion.learn = options.learn_inclusion;
    cfg.inclusion.prior.a = options.inclusion_prior_a;
    cfg.inclusion.prior.b = options.inclusion_prior_b;
    cfg.degrees_of_freedom.learn = options.learn_nu;
    cfg.degrees_of_freedom.prior.shape = options.nu_prior_shape;
    cfg.degrees_of_freedom.prior.rate = options.nu_prior_rate;
    cfg.intercept.learn = options.learn_intercept;
    // The column of ones takes n doubles, so it is filled only when the intercept is learnt.
    if (cfg.intercept.learn) cfg.intercept.ones.assign(cfg.n, 1.0);
    cfg.intercept.prior_sd = options.intercept_prior_sd;
    // The part of the normal log density that does not depend on the intercept, computed once for
    // log_prior to subtract. A prior sd of 10 gives about 0.919 + 2.303 = 3.222.
    cfg.intercept.log_norm = -kLogInvSqrtTwoPi + std::log(options.intercept_prior_sd);
    cfg.twins.on = options.twin_moves;
    cfg.twins.when_out = options.twins_when_out;
    if (cfg.twins.on) {
        // Zero or a negative count asks for the default, which depends on the number of
        // observations.
        const int columns = options.twin_search_columns > 0 ? options.twin_search_columns
                                                            : default_twin_columns(cfg.n);
        // Takes the thread count from the options, as cfg.threads still holds its default until
        // the end of this function.
        cfg.twins.pairs = find_twin_pairs(cfg, options.twin_threshold, columns, options.threads);
    }
    cfg.informed.on = options.informed_jumps;
    cfg.predictor_swaps.attempts = options.predictor_swaps;
    cfg.pair_swaps.attempts = options.pair_swaps;
    cfg.model_moves.attempts = options.model_moves;
    cfg.model_moves.candidates = options.model_move_candidates;
    cfg.scan.on = options.adaptive_scan;
    cfg.temper_likelihood = options.temper_likelihood;
    cfg.recording.coefficients = options.record_coefficients;
    cfg.threads = options.threads;
    cfg.progress = options.progress;
}
