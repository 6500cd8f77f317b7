# Thin wrappers around the registered native routines. They check nothing:
# the routines convert their arguments, validate sizes and counts, and fail with
# an R error that names the offending argument, which gets the package's class here.
mom_parallel_tempering_cpp <- function(beta_init, y, X, inverse_temperatures, coef_scales,
                                       nu, sigma2, spike_sd, tau, prior_inclusion,
                                       n_iter, burn_in, thin, n_runs, n_temps,
                                       large_jump_prob, swap_every) {
  with_argument_errors(.Call(
    `_tevka_mom_parallel_tempering_cpp`, beta_init, y, X, inverse_temperatures, coef_scales,
    nu, sigma2, spike_sd, tau, prior_inclusion, n_iter, burn_in, thin, n_runs, n_temps,
    large_jump_prob, swap_every))
}

# The package's own sampler routine: the same sampler, with `options` (a named
# list) switching on what the fitting functions need beyond the plain routine.
mom_pt_sample_cpp <- function(beta_init, y, X, inverse_temperatures, coef_scales,
                              nu, sigma2, spike_sd, tau, prior_inclusion,
                              n_iter, burn_in, thin, n_runs, n_temps,
                              large_jump_prob, swap_every, options = list()) {
  with_argument_errors(.Call(
    `_tevka_mom_pt_sample_cpp`, beta_init, y, X, inverse_temperatures, coef_scales, nu,
    sigma2, spike_sd, tau, prior_inclusion, n_iter, burn_in, thin, n_runs, n_temps,
    large_jump_prob, swap_every, options))
}

# Quantiles `probs` of every column of the double matrix `m`.
column_quantiles_cpp <- function(m, probs) {
  with_argument_errors(.Call(`_tevka_column_quantiles_cpp`, m, probs))
}

# Quantiles `probs`, per row of `x`, of the mean response of every coefficient
# draw (intercept first) plus that draw's element of `noise`.
predictor_quantiles_cpp <- function(coefficients, x, noise, probs) {
  with_argument_errors(.Call(`_tevka_predictor_quantiles_cpp`, coefficients, x, noise, probs))
}

# Per draw (rows of `beta`, with its element of `intercept`) and coefficient,
# the slab's probability given the other coefficients, with Student-t errors'
# weights drawn from R's normal and uniform draws; the same for any number of
# `threads`.
slab_given_rest_cpp <- function(x, y, beta, intercept, sigma2, w, nu, spike_sd, tau,
                                threads = 1L) {
  with_argument_errors(.Call(`_tevka_slab_given_rest_cpp`, x, y, beta, intercept, sigma2, w, nu,
                             spike_sd, tau, as.integer(threads)))
}

# The covariance of the columns of the double matrices of the list `blocks`
# stacked by rows (the same columns, at least one row in all) on `threads`
# threads, the same for any number of them.
column_covariance_cpp <- function(blocks, threads = 1L) {
  with_argument_errors(.Call(`_tevka_column_covariance_cpp`, blocks, as.integer(threads)))
}

# Evaluates a routine call and re-signals its argument errors with the classes
# `tevka_error_argument` and `tevka_error` in front of their own, message and
# call unchanged; every other condition passes untouched. Argument errors are
# the routines' up-front checks (std::invalid_argument) and Rcpp's conversion
# errors. Rcpp's classes alone do not tell a conversion of an argument from
# one of a replaced base::sample.int or of its result, so a conversion error
# counts only with a conversion message and with nothing drawn yet (the
# generator state as before the call).
with_argument_errors <- function(routine_call) {
  seed <- random_seed()
  withCallingHandlers(routine_call, error = function(e) {
    if (inherits(e, "std::invalid_argument") || is_conversion_error(e, seed)) {
      class(e) <- c("tevka_error_argument", "tevka_error", class(e))
      stop(e)
    }
  })
}

conversion_message <- "^(Expecting a single value|Not compatible with requested type|Not a matrix)"

is_conversion_error <- function(e, seed) {
  inherits(e, c("Rcpp::not_compatible", "Rcpp::not_a_matrix")) &&
    grepl(conversion_message, conditionMessage(e)) && identical(random_seed(), seed)
}

# The session's generator state (NULL before the first draw), read without
# touching the generator.
random_seed <- function() get0(".Random.seed", envir = globalenv(), inherits = FALSE)
