// The sampler's read-only configuration: the call's inputs as flat arrays, the
// sizes, the constants derived once per call, and each option's resolved
// group. Built by make_config and apply_options, which also reject inputs the
// sampler cannot run on; everything else in the sampler only reads it.
#ifndef TEVKA_CONFIG_H
#define TEVKA_CONFIG_H

#include <cstddef>
#include <cstdint>
#include <vector>

#include "sampler/options.h"
#include "sampler/platform.h"
#include "sampler/prior.h"

// How long and how the chains run, as the caller gave them: iterations, burn-in
// and thinning per run, runs, chains (temperatures), the probability of a large
// jump and the iterations between exchange sweeps.
struct Schedule {
    int n_iter = 0;
    int burn_in = 0;
    int thin = 1;
    int n_runs = 0;
    int n_temps = 1;
    double large_jump_prob = 0.0;
    int swap_every = 1;
};

// The call's arguments as the binding hands them over: arrays with their
// lengths (the caller's own memory, only read, alive for the whole call) and
// plain numbers.
struct SamplerInputs {
    const double* beta_init;
    std::int64_t beta_init_length;
    const double* y;
    std::int64_t y_length;
    const double* X;  // column-major
    int X_rows;
    int X_cols;
    const double* inverse_temperatures;
    std::int64_t inverse_temperatures_length;
    const double* coef_scales;
    std::int64_t coef_scales_length;
    double nu;
    double sigma2;
    double spike_sd;
    double tau;
    double prior_inclusion;
    Schedule schedule;
};

// Two predictors, columns a < b, whose correlation exceeds the twin threshold,
// its sign (+1 or -1), and the ratio of their centred norms, |x_b| / |x_a|.
struct TwinPair {
    int a;
    int b;
    double sign;
    double ratio;
};

// The runs of this call among all runs of the fit: first_run, ...,
// first_run + n_runs - 1 of total_runs.
struct RunWindow {
    int first_run = 0;
    int total_runs = 0;
};

// Where the chains of a run start. Without run starts, the plain routine's
// jitter; with them, chain 0 of run r at column r of the p x total_runs
// matrix `run_starts` (column-major, the caller's memory) and the other
// chains there plus a spike-sized jitter.
struct ChainStarts {
    const double* run_starts = nullptr;

    const double* run_start(int r, int p) const {
        return run_starts + static_cast<std::size_t>(r) * p;
    }
};

// What the error density takes from its degrees of freedom nu: the exponent
// (nu + 1) / 2, lgamma of it minus lgamma(nu / 2), and the informed proposals'
// weight scale (nu + 1) / nu (informed.h). With normal errors the exponent is
// 1 and the others are unused. The call's are cfg.tail; each chain carries its
// own (chain_state.h), which a learnt nu moves.
struct TailConstants {
    double nu;
    double exponent;
    double lgamma_diff;
    double weight_scale;
};

// Learning the error scale: one update of log(sigma2) per chain and
// iteration, under the prior of prior.h.
struct ScaleLearning {
    bool learn = false;
    ErrorScalePrior prior;
};

// Learning the prior inclusion probability: one update of logit(w) per chain
// and iteration (inclusion.h), under a Beta prior on w.
struct InclusionLearning {
    bool learn = false;
    InclusionPrior prior;
};

// Learning the intercept: one update per chain and iteration (intercept.h),
// under a normal prior of mean 0 and sd prior_sd, wide enough to be flat
// where the likelihood is, and proper so that a chain that tempers the
// likelihood far down still has a proper target; its change shifts every
// residual, as a coefficient of the column `ones` would.
struct InterceptLearning {
    bool learn = false;
    std::vector<double> ones;  // n ones while learnt, else empty
    double prior_sd = 1.0;
    double log_norm = 0.0;  // log(prior_sd) + log(2 pi) / 2

    double log_prior(double a) const {
        const double z = a / prior_sd;
        return -((0.5 * z) * z) - log_norm;
    }
};

// Moves between twins (twins.h): on when asked for, over the pairs found.
struct TwinMoves {
    bool on = false;
    bool when_out = false;        // also pairs of which neither is in
    std::vector<TwinPair> pairs;  // increasing (a, b); may be empty
};

// Learning the degrees of freedom: one update of log(nu - 1) per chain and
// iteration (degrees_of_freedom.h), under a Gamma prior on nu > 1.
struct DegreesOfFreedomLearning {
    bool learn = false;
    DegreesOfFreedomPrior prior;
};

// Informed large jumps (informed.h): on when asked for.
struct InformedJumps {
    bool on = false;
};

// Predictor swaps (swap.h): attempts per chain and iteration, 0 for none.
struct PredictorSwaps {
    int attempts = 0;
};

// Pair swaps (pair_swap.h): attempts per chain and iteration, 0 for none.
struct PairSwaps {
    int attempts = 0;
};

// Model moves (model_move.h): attempts per chain and iteration, 0 for none.
struct ModelMoves {
    int attempts = 0;
    int candidates = 0;  // how many a change chooses from (model_move.h); 0: all out
};

// The adaptive scan (scan.h): on when asked for.
struct AdaptiveScan {
    bool on = false;
};

// What is recorded besides the inclusion probabilities.
struct Recording {
    bool coefficients = false;
};

// The schedule is a base so that its counts read as cfg.n_iter, cfg.n_temps.
struct SamplerConfig : Schedule {
    // Inputs; the arrays are the caller's own and are only read.
    const double* beta_init;
    const double* y;
    const double* X;  // n x p, column-major (row count checked to be n)
    const double* inverse_temperatures;
    const double* coef_scales;
    double nu;
    double sigma2;

    // Sizes and derived constants.
    int p;
    int n;
    int n_saved;
    TailConstants tail;
    double t_inv_nu_sigma2;
    double t_log_const;
    // Normal errors: nu is infinite (allowed by the package's own routine only);
    // the Student-t constants above then hold the normal density's.
    bool normal_errors;

    // The coefficients' prior and its constants.
    PriorConstants prior;

    // Columns of X that are at least half zeros, where a coordinate change is
    // cheaper to evaluate from each chain's cached per-observation terms (see
    // chain_state.cpp). For such a column j, its nonzero rows are
    // nonzero_rows[nonzero_start[j] .. nonzero_start[j + 1]), in increasing
    // order; for other columns the range is empty.
    std::vector<unsigned char> sparse_column;  // p
    std::vector<std::size_t> nonzero_start;    // p + 1
    std::vector<int> nonzero_rows;

    // The options, resolved; the plain routine keeps these defaults.
    RunWindow window;
    ChainStarts starts;
    ScaleLearning scale;
    InclusionLearning inclusion;
    DegreesOfFreedomLearning degrees_of_freedom;
    InterceptLearning intercept;
    TwinMoves twins;
    InformedJumps informed;
    PredictorSwaps predictor_swaps;
    PairSwaps pair_swaps;
    ModelMoves model_moves;
    AdaptiveScan scan;
    Recording recording;
    // The likelihood tempered alone (options.h); off in the plain routine.
    bool temper_likelihood = false;
    int threads = 1;
    bool progress = false;

    const double* column(int j) const { return X + static_cast<std::size_t>(j) * n; }
};

// Checks sizes and counts (throwing std::invalid_argument with a message that
// names the argument) and derives the constants. Draws nothing.
SamplerConfig make_config(const SamplerInputs& in);

// Checks that the options fit the configuration (the runs asked for lie within
// total_runs; run starts are p x total_runs and finite; a learnt scale,
// inclusion probability or nu has a usable start) and resolves them into
// their groups. Draws nothing.
void apply_options(SamplerConfig& cfg, const SamplerOptions& options);

#endif
