# Thin wrapper around the registered native routine. It checks nothing itself:
# the routine converts its arguments, validates sizes and counts, and fails with
# an R error that names the offending argument.
mom_parallel_tempering_cpp <- function(beta_init, y, X, inverse_temperatures, coef_scales,
                                       nu, sigma2, spike_sd, tau, prior_inclusion,
                                       n_iter, burn_in, thin, n_runs, n_temps,
                                       large_jump_prob, swap_every) {
  .Call(`_tevka_mom_parallel_tempering_cpp`, beta_init, y, X, inverse_temperatures,
        coef_scales, nu, sigma2, spike_sd, tau, prior_inclusion, n_iter, burn_in, thin,
        n_runs, n_temps, large_jump_prob, swap_every)
}
