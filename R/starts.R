# Where the runs of a fit start: the empty model, then one predictor at a
# time, so that the runs start apart and none starts with hundreds of
# coefficients in the slab.

# One column per run, on the sampler's scale: run 1 at `beta_init`; run r > 1
# at `beta_init` with the predictor of the (r - 1)-th largest absolute
# correlation with the response set to its least-squares coefficient (alone),
# cycling through the predictors when there are more runs than predictors.
# A `beta_init` given by the user is every run's start.
run_starts <- function(xs, ys, beta_init, n_runs, given) {
  starts <- matrix(beta_init, length(beta_init), n_runs)
  if (given || n_runs < 2L) return(starts)
  fit_alone <- drop(crossprod(xs, ys)) / colSums(xs^2)
  strength <- abs(fit_alone) * sqrt(colSums(xs^2))
  ranked <- order(-strength)
  for (r in 2:n_runs) {
    j <- ranked[(r - 2L) %% length(ranked) + 1L]
    starts[j, r] <- fit_alone[j]
  }
  starts
}
