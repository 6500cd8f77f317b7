# Cost per iteration of learning the degrees of freedom: the package's own
# routine with learn_nu = TRUE against the same call with nu fixed, and, given
# the library of an earlier build, that build's call with nu fixed.
#
#   Rscript bench/degrees-of-freedom.R [library of an earlier build]
#
# One run at n = 200, p = 50 (bench/helpers.R's design), K = 4 chains,
# with what a default fit switches on (learnt scale and inclusion probability,
# informed jumps), 1000 iterations. A learnt nu moves the chains elsewhere
# (the data's errors have 4 degrees of freedom, the posterior of nu is wide),
# which changes the cost of the other moves too; a Gamma(4000, 1000) prior
# holds nu at 4 and so shows the cost of the move itself. Each call is timed
# in a fresh R process (callr), the calls in turn, 7 rounds; the table shows
# the median milliseconds per iteration and the extra cost against this
# build's fixed nu in percent. Written to
# bench/results/degrees-of-freedom-<date>.csv.
source(file.path("bench", "helpers.R"))
earlier <- commandArgs(TRUE)[1]
this <- system.file(package = "tevka")
args <- cell_args(200, 50, n_iter = 1000, sigma2 = 1)
defaults <- list(learn_sigma2 = TRUE, sigma_floor = 0.01, sigma_scale = 1, informed_jumps = TRUE,
                 learn_inclusion = TRUE, inclusion_prior_a = 1, inclusion_prior_b = 1)
learnt <- c(defaults, list(learn_nu = TRUE))
calls <- list(list(build = "this", nu = "fixed", library = dirname(this), options = defaults),
              list(build = "this", nu = "learnt", library = dirname(this), options = learnt),
              list(build = "this", nu = "learnt, held at 4", library = dirname(this),
                   options = c(learnt, list(nu_prior_shape = 4000, nu_prior_rate = 1000))))
if (!is.na(earlier)) {
  calls <- c(list(list(build = "earlier", nu = "fixed", library = earlier, options = defaults)),
             calls)
}

seconds_in <- function(call) {
  callr::r(function(args, options) {
    set.seed(2)
    system.time(do.call(tevka:::mom_pt_sample_cpp, c(args, list(options = options))))[["elapsed"]]
  }, args = list(args, call$options), libpath = c(call$library, .libPaths()))
}
rounds <- replicate(7, vapply(calls, seconds_in, 0))
ms <- 1000 * apply(rounds, 1, stats::median) / args$n_iter
fixed <- ms[length(calls) - 2L]
write_result(data.frame(
  build = vapply(calls, `[[`, "", "build"), nu = vapply(calls, `[[`, "", "nu"),
  n = 200, p = 50, K = 4, ms_per_iteration = round(ms, 3),
  extra_pct = round(100 * (ms / fixed - 1), 1)), "degrees-of-freedom")
