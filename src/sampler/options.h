// SamplerOptions: what the package's own sampler routine may switch on beyond
// the plain sampler, as parsed by the binding. With every option at its
// default the sampler makes exactly the draws and results of the plain routine.
//
// Each move has its own switch, and nothing else turns it on: a flag (twin_moves,
// learn_sigma2, ...) or a count of attempts (predictor_swaps, model_moves, ...).
// A move's parameters may be given only with its switch on (TRUE, or a count
// of at least 1); given with the switch absent or FALSE, they are rejected
// rather than ignored. A switch on without a parameter that has no default
// (twin_threshold; both inclusion_prior_a and inclusion_prior_b) is rejected
// too (binding/options.cpp).
#ifndef TEVKA_OPTIONS_H
#define TEVKA_OPTIONS_H

struct SamplerOptions {
    // Record chain 0's coefficient vector at every recorded iteration.
    bool record_coefficients = false;
    // The runs made are first_run, ..., first_run + n_runs - 1 of a fit with
    // total_runs runs in all, so that a run made on its own starts its chains
    // exactly as it would inside one call making all runs. -1: n_runs.
    int first_run = 0;
    int total_runs = -1;
    // Where each run starts: a p x total_runs column-major matrix (the
    // caller's memory, alive for the whole call) whose column r is chain 0's
    // start in run r of the fit; the other chains start there plus a
    // spike-sized jitter (driver.cpp). Null: the plain routine's starts.
    const double* run_starts = nullptr;
    int run_starts_rows = 0;
    int run_starts_cols = 0;
    // Learn the error scale: after each chain's coefficient moves, one
    // Metropolis update of log(sigma2), which then starts at the call's
    // sigma2. Its prior (prior.h) has a floor sigma_floor and a half-Cauchy
    // scale sigma_scale, both in units of y.
    bool learn_sigma2 = false;
    double sigma_floor = 0.0;
    double sigma_scale = 1.0;
    // Learn the prior inclusion probability w under a Beta(a, b) prior: after
    // each chain's other moves, one Metropolis update of logit(w), which then
    // starts at the call's prior_inclusion. Switched on, it needs both a and b.
    bool learn_inclusion = false;
    double inclusion_prior_a = 1.0;
    double inclusion_prior_b = 1.0;
    // Learn the degrees of freedom nu under a Gamma(shape, rate) prior on
    // nu > 1: after each chain's other moves, one Metropolis update of
    // log(nu - 1), which then starts at the call's nu.
    bool learn_nu = false;
    double nu_prior_shape = 2.0;
    double nu_prior_rate = 0.1;
    // Learn an intercept under a normal prior of sd intercept_prior_sd: after
    // each chain's other coefficient moves, one random-walk Metropolis update
    // of a level added to every fitted value, which starts at 0 in every run.
    bool learn_intercept = false;
    double intercept_prior_sd = 1000.0;
    // Threads that compute the per-observation terms of a proposal (see
    // row_workers.h) and share the twin search; results do not depend on it. The plain routine
    // uses 1.
    int threads = 1;
    // Moves between twins: after its coordinate updates, each chain proposes
    // to exchange the coefficients of every pair of predictors whose
    // correlation exceeds twin_threshold in magnitude (see twins.h), searched
    // among at most twin_search_columns columns (twin_search.h; 0: as many
    // as kTwinSearchProducts allows). Switched on, it needs twin_threshold.
    bool twin_moves = false;
    double twin_threshold = 1.0;
    int twin_search_columns = 0;
    // Moves between twins also for pairs of which neither is in (twins.h);
    // off, only pairs with one in are moved, which is what keeps the moves
    // cheap when many predictors have twins.
    bool twins_when_out = false;
    // Informed large jumps: each large jump of the coordinate updates proposes
    // from an approximation of the coefficient's conditional posterior
    // (informed.h) instead of a blind step; large_jump_prob = 1 makes every
    // update informed. The large jumps' counters, and so the acceptance rate
    // "large_jump_acceptance", count the informed jumps.
    bool informed_jumps = false;
    // Predictor swaps (swap.h): after its other coefficient moves, each chain
    // makes this many attempts to take a coefficient out and bring another
    // in; 0 makes none.
    int predictor_swaps = 0;
    // Pair swaps (pair_swap.h): after its other coefficient moves, each chain makes
    // this many attempts to take two coefficients out and bring two others
    // in; 0 makes none.
    int pair_swaps = 0;
    // Model moves (model_move.h): after its other coefficient moves, each
    // chain makes this many attempts to add, delete or swap a coefficient with
    // its whole set redrawn; 0 makes none.
    int model_moves = 0;
    // How many of the coefficients out a model move chooses from, a uniform
    // subset drawn per attempt (model_move.h), at least 2 when given; absent
    // (0), every one.
    int model_move_candidates = 0;
    // Adaptive scan: after burn-in, the coordinate sweep visits coefficient j
    // with a probability frozen at the end of burn-in from chain 0's
    // inclusion probabilities (scan.h); the result gains
    // "visit_probabilities".
    bool adaptive_scan = false;
    // Temper the likelihood only: a chain at inverse temperature t < 1 targets
    // the likelihood to the power t times the untempered prior, so that every
    // Metropolis test and exchange weighs the log-likelihood's change by t and
    // the priors' change in full (metropolis.h, exchange.cpp). Off, the whole
    // posterior is tempered, as in the plain routine.
    bool temper_likelihood = false;
    // Report progress to the host now and then (Host::progress).
    bool progress = false;
};

#endif
