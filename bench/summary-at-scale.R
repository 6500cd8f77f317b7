# Cost of summary() and top_models() on fits of riboflavin's size: 4088
# predictors, 4 runs x 2000 recorded draws.
#
#   Rscript bench/summary-at-scale.R [path to riboflavin.rds]
#
# A short fit on the riboflavin data (60 iterations, 40 recorded) gives the
# fit object. Its recorded draws are then resampled to 2000 a run, with a
# little jitter so that the rounded models differ from draw to draw: "dense",
# about 2000 predictors in each model, the worst case (what a fit of the
# defaults of old gave). "sparse" replaces the inclusion probabilities by
# those of a sparse posterior: ten predictors switching in and out every few
# draws, the rest in the spike (probabilities below 0.05). Sampling cost is
# not measured. Prints the median of three (BENCH_REPS) elapsed and CPU
# times of each method and the length of the printed output; run it with the
# library of another version of the package (R_LIBS) to compare.
suppressPackageStartupMessages(library(tevka))
source(file.path("bench", "helpers.R"))
args <- commandArgs(trailingOnly = TRUE)
data <- read_riboflavin(args[1])

set.seed(1)
fit <- mom_pt(data$x, data$y, n_iter = 60, burn_in = 20)

recorded <- 2000L
p <- ncol(data$x)
rows <- lapply(fit$draws$pip_draws, function(m) sample.int(nrow(m), recorded, replace = TRUE))
jittered <- function(m, r) {
  m <- m[r, , drop = FALSE]
  pmin(pmax(m + matrix(stats::runif(length(m), -0.02, 0.02), nrow(m)), 0), 1)
}
sparse <- function() {
  m <- matrix(stats::rbeta(recorded * p, 0.5, 40), recorded)
  for (j in seq_len(10)) {
    state <- cumsum(stats::runif(recorded) < 0.2) %% 2 == 1
    m[, j * 400] <- ifelse(state, stats::runif(recorded, 0.9, 1), stats::runif(recorded, 0, 0.1))
  }
  m
}
with_draws <- function(fit, pips) {
  fit$draws$pip_draws <- pips
  fit$draws$beta_draws <- Map(function(m, r) m[r, , drop = FALSE], fit$draws$beta_draws, rows)
  fit$draws$sigma2_draws <- Map(function(v, r) v[r], fit$draws$sigma2_draws, rows)
  fit$settings$n_iter <- fit$settings$burn_in + recorded
  fit$inclusion_by_run[] <- do.call(rbind, lapply(pips, colMeans))
  fit$inclusion <- colMeans(fit$inclusion_by_run)
  fit
}
fits <- list(dense = with_draws(fit, Map(jittered, fit$draws$pip_draws, rows)),
             sparse = with_draws(fit, replicate(4, sparse(), simplify = FALSE)))

# Median elapsed and CPU (user + system) seconds of `reps` calls: on a
# shared machine the CPU time is the steadier of the two.
timed <- function(f, reps = as.integer(Sys.getenv("BENCH_REPS", "3"))) {
  times <- vapply(seq_len(reps), function(i) {
    t <- system.time(f())
    c(t[["elapsed"]], t[["user.self"]] + t[["sys.self"]])
  }, c(0, 0))
  sprintf("%6.2f s (CPU %6.2f s)", stats::median(times[1, ]), stats::median(times[2, ]))
}
for (name in names(fits)) {
  f <- fits[[name]]
  cat(sprintf("%-6s summary() %s, top_models() %s; print(summary()) %d lines, print() %d lines\n",
              name, timed(function() summary(f)), timed(function() top_models(f)),
              length(utils::capture.output(print(summary(f)))),
              length(utils::capture.output(print(f)))))
}
