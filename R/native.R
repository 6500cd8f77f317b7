# Thin wrappers around the registered native routines. They check nothing:
# the routines convert their arguments, validate sizes and counts, and fail with
# an R error that names the offending argument.
mom_parallel_tempering_cpp <- function(beta_init, y, X, inverse_temperatures, coef_scales,
                                       nu, sigma2, spike_sd, tau, prior_inclusion,
                                       n_iter, burn_in, thin, n_runs, n_temps,
                                       large_jump_prob, swap_every) {
  .Call(`_tevka_mom_parallel_tempering_cpp`, beta_init, y, X, inverse_temperatures,
        coef_scales, nu, sigma2, spike_sd, tau, prior_inclusion, n_iter, burn_in, thin,
        n_runs, n_temps, large_jump_prob, swap_every)
}

# The package's own sampler routine: the same sampler, with `options` (a named
# list) switching on what the fitting functions need beyond the plain routine.
mom_pt_sample_cpp <- function(beta_init, y, X, inverse_temperatures, coef_scales,
                              nu, sigma2, spike_sd, tau, prior_inclusion,
                              n_iter, burn_in, thin, n_runs, n_temps,
                              large_jump_prob, swap_every, options = list()) {
  .Call(`_tevka_mom_pt_sample_cpp`, beta_init, y, X, inverse_temperatures,
        coef_scales, nu, sigma2, spike_sd, tau, prior_inclusion, n_iter, burn_in, thin,
        n_runs, n_temps, large_jump_prob, swap_every, options)
}
