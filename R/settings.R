# The settings of a fit: every setting of the sampler on its scale, built once
# from the checked arguments (new_settings()), their run length changed only
# through with_run_length() (doubling passes, ladder pilots, timing) and their
# ladder only through with_ladder() (the tuned ladder, pilots, retries), and
# the defaults that are not arguments, named here.

# Iterations of the first pass when the run length is the package's to choose.
first_pass_iterations <- 3000L

# A chosen burn-in: a third of the run.
default_burn_in <- function(n_iter) n_iter %/% 3L

# Where learnt degrees of freedom start: heavy tails, a common robust choice.
learnt_nu_start <- 4

# The sd of the intercept's normal prior, in standard deviations of the
# response: flat wherever a likelihood can put the intercept, and proper, so
# that chains that temper the likelihood far down have a proper target too.
intercept_prior_spread <- 1000

# Upper bounds of the counts: beyond them a fit is a mistake rather than a
# choice (a thousand threads, a hundred tempered chains, a hundred attempts
# of a move per chain and iteration), and would run for days or exhaust
# memory before saying so.
max_threads <- 1024L
max_chains <- 100L
max_attempts <- 100L

# The memory, in bytes, that a fit's recorded draws may take unless
# options(tevka.memory_limit =) says otherwise (memory.R).
default_memory_limit <- 4e9

# Every setting of the sampler, on its scale, as the fit records them, from
# the checked arguments and the defaults resolved from the design.
new_settings <- function(model, ladder, run, scale, coef_scales, beta_init, run_starts = NULL) {
  validate_settings(list(
    nu = model$nu, learn_nu = model$learn_nu, nu_prior = model$nu_prior,
    sigma2 = scale$sigma2_internal, spike_sd = model$spike_sd, tau = model$tau,
    prior_inclusion = starting_inclusion(model$prior_inclusion, length(beta_init)),
    inclusion_prior = if (inherits(model$prior_inclusion, "tevka_beta_binomial"))
      model$prior_inclusion, n_temps = ladder$n_temps,
    inverse_temperatures = ladder$inverse_temperatures, coef_scales = coef_scales,
    beta_init = beta_init, run_starts = run_starts, n_iter = run$n_iter, burn_in = run$burn_in,
    thin = run$thin,
    n_runs = run$n_runs, auto_length = run$auto_length, large_jump_prob = run$large_jump_prob,
    exchange_every = run$exchange_every,
    standardize = model$standardize, sigma2_original = scale$sigma2,
    keep_draws = model$keep_draws, learn_sigma2 = scale$learn, threads = model$threads,
    twin_threshold = model$twin_threshold, informed_jumps = model$informed_jumps,
    predictor_swaps = model$predictor_swaps, pair_swaps = model$pair_swaps,
    model_moves = model$model_moves, model_move_candidates = model$model_move_candidates,
    adaptive_scan = model$adaptive_scan,
    twins_when_out = model$twins_when_out, rao_blackwell = model$rao_blackwell,
    sigma_floor = scale$sigma_floor, sigma_scale = scale$sigma_scale, learn_intercept = TRUE,
    intercept_prior_sd = scale$intercept_prior_sd))
}

# The run length of a pass of `n_iter` iterations of a fit of `run`
# (check_run_length()) with `p` predictors: its burn-in and thinning chosen
# for that length where the fit leaves them to the package, else as given.
pass_length <- function(run, n_iter, p) {
  burn_in <- if (run$auto_burn_in) default_burn_in(n_iter) else run$burn_in
  thin <- if (run$auto_thin) default_thin(n_iter, burn_in, p) else run$thin
  list(n_iter = n_iter, burn_in = burn_in, thin = thin)
}

# The draws a pass (pass_length()) records per run.
recorded_draws <- function(pass) floor((pass$n_iter - pass$burn_in) / pass$thin)

# The settings with another run length: `n_iter` iterations of which the
# first `burn_in` are burn-in, every `thin`-th recorded after.
with_run_length <- function(settings, n_iter, burn_in, thin) {
  settings$n_iter <- as.integer(n_iter)
  settings$burn_in <- as.integer(burn_in)
  settings$thin <- as.integer(thin)
  validate_settings(settings)
}

# The settings of the runs numbered `kept` alone (those that finished when
# another failed).
with_runs <- function(settings, kept) {
  settings$n_runs <- length(kept)
  if (!is.null(settings$run_starts)) {
    settings$run_starts <- settings$run_starts[, kept, drop = FALSE]
  }
  validate_settings(settings)
}

# The settings with another ladder: the inverse temperatures of its chains
# and, when the fit chose it, what the choice rests on (`about`, shown by the
# summary).
with_ladder <- function(settings, inverse_temperatures, about = settings$ladder) {
  settings$inverse_temperatures <- inverse_temperatures
  settings$n_temps <- length(inverse_temperatures)
  settings$ladder <- about
  validate_settings(settings)
}

# Settings that the sampler cannot run on are a fault of the package, not of
# the caller: its arguments were checked before the settings were built.
validate_settings <- function(settings) {
  s <- settings
  p <- length(s$beta_init)
  problems <- c(
    if (!(s$burn_in >= 0L && s$burn_in < s$n_iter)) "burn_in must lie in [0, n_iter)",
    if (!(s$thin >= 1L && s$thin <= s$n_iter - s$burn_in)) "thin must leave a recorded draw",
    if (length(s$inverse_temperatures) != s$n_temps) "one inverse temperature per chain",
    if (length(s$coef_scales) != p) "one proposal scale per coefficient",
    if (!(s$n_runs >= 1L)) "at least one run")
  if (length(problems)) {
    stop_tevka("Internal error: inconsistent settings (%s).", paste(problems, collapse = "; "))
  }
  settings
}
