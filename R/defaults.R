# Defaults that keep their meaning as the number of predictors grows: the
# spike's width from the design, so that the predictors that are out cannot
# fit the data between them; the moves meant for many predictors.

# The spike's effective degrees of freedom: the spikes of all p predictors act
# together like a ridge regression with prior sd `spike_sd`, which fits
# sum(d2 s^2 / (d2 s^2 + sigma2)) degrees of freedom (d2: the eigenvalues of
# X'X) when the errors have variance sigma2.
spike_degrees_of_freedom <- function(d2, spike_sd, sigma2) {
  sum(d2 * spike_sd^2 / (d2 * spike_sd^2 + sigma2))
}

# The eigenvalues of X'X, from the smaller of the two cross-product matrices.
# Above `max_flops` multiply-adds they are replaced by their mean (the trace
# spread evenly), which maximises the degrees of freedom for a given trace
# (the fit is concave in each eigenvalue), so the spike chosen from them is
# never wider than the exact one.
design_eigenvalues <- function(xs, max_flops = 2e9) {
  n <- nrow(xs)
  p <- ncol(xs)
  m <- min(n, p)
  if (as.numeric(m)^2 * max(n, p) > max_flops) return(rep(sum(xs^2) / m, m))
  gram <- if (n <= p) tcrossprod(xs) else crossprod(xs)
  pmax(eigen(gram, symmetric = TRUE, only.values = TRUE)$values, 0)
}

# The widest spike, at most `widest`, at which the spikes of all the
# predictors fit at most `degrees` effective degrees of freedom between them
# (`d2`: the design's eigenvalues, design_eigenvalues()) when the errors have
# variance `error_variance` (spike_rule_variance()): so that the predictors
# that are out cannot explain the response together.
default_spike_sd <- function(d2, error_variance, widest = 0.05, degrees = 1) {
  excess <- function(log_sd) spike_degrees_of_freedom(d2, exp(log_sd), error_variance) - degrees
  if (excess(log(widest)) <= 0) return(widest)
  lowest <- log(widest) - 30
  if (excess(lowest) >= 0) return(exp(lowest))
  signif(exp(stats::uniroot(excess, c(lowest, log(widest)), tol = 1e-10)$root), 3)
}

# The error variance the spike rule assumes before the scale is learnt: that
# of normal errors with the least-squares residuals' median absolute
# deviation or, where least squares interpolates (p >= n - 1), `unexplained`
# of the response's variance without outliers, `y_spread`^2.
spike_rule_variance <- function(residuals, ys, y_spread, p, unexplained = 0.1) {
  if (length(ys) <= p + 1) return(unexplained * y_spread^2)
  starting_sigma2(residuals, ys, Inf)
}

# More than `few` degrees of freedom between the spikes of a `spike_sd` the
# user chose: the predictors that are out then explain part of the response,
# as a ridge regression would, and "out" no longer means no effect.
warn_if_spikes_fit <- function(d2, spike_sd, error_variance, few = 3) {
  fitted <- spike_degrees_of_freedom(d2, spike_sd, error_variance)
  if (fitted <= few) return(invisible())
  warn_tevka(
    "tevka_warning_spike",
    "With `spike_sd = %s` the spikes of the predictors that are out fit %s effective degrees of freedom between them, so they explain part of the response and \"out\" does not mean no effect. Leave `spike_sd = NULL` (the default, here %s), at which they fit one.", # nolint: line_length_linter.
    format(signif(spike_sd, 3)), format(signif(fitted, 3)),
    format(default_spike_sd(d2, error_variance)))
}

# Every iteration is recorded while that keeps at most `budget` values per
# run and recorded quantity (3.2 MB at 8 bytes each), then every thin-th,
# so that a default fit of many predictors stays small: recorded draws are
# autocorrelated, and thinning them costs the inclusion probabilities little
# precision (bench/fit-size.R). Never so thin that fewer than `fewest` draws
# are left, unless those would pass `most` values: the batch means that
# judge the runs' agreement lost the riboflavin runs' disagreement at 100
# draws per run and kept it at 500 (bench/README.md, "Fit size and memory").
default_thin <- function(n_iter, burn_in, p, budget = 4e5, fewest = 500, most = 2e6) {
  kept <- as.numeric(n_iter - burn_in)
  within <- function(values) ceiling(kept * p / values)
  as.integer(max(1, within(most), min(within(budget), floor(kept / fewest))))
}

# Predictor swaps and the adaptive scan pay when predictors outnumber the
# observations and cost more than they give otherwise (bench/swaps.R,
# bench/scan.R): on by default from p >= n.
default_predictor_swaps <- function(n, p) if (p >= n) 5L else 0L

# Pair swaps are left to the model moves, whose pair swaps redraw the whole
# set and were accepted about four times as often on riboflavin
# (bench/model-moves.R).
default_pair_swaps <- function(n, p) 0L

# Two model moves per iteration while predictors are fewer than observations:
# at the narrow default spike, through which the coordinate moves alone
# cross slowly, they gave 1.1 to 2.4 times the precision per CPU second on
# Boston, mtcars, diabetes and diabetes with 64 columns (0.9 times on
# UScrime), and two beat five and ten on Boston (bench/model-moves.R,
# bench/results/spike-rule-one-df-20270103.csv). From p >= n an attempt that scores every predictor
# costs more than the sweeps it saves, so there each chooses among 20 drawn
# at random (default_model_move_candidates()), and ten such cheap attempts
# gave riboflavin about 2 to 2.7 and gasoline 1.2 times the precision per
# CPU second of none (bench/model-moves.R).
default_model_moves <- function(n, p) if (p < n) 2L else 10L

# Every predictor that is out is a model move's candidate (0) while they are
# fewer than the observations; from p >= n, 20 drawn at random per attempt,
# so that an attempt's cost does not grow with p.
default_model_move_candidates <- function(n, p) if (p < n) 0L else 20L

default_adaptive_scan <- function(n, p) p >= n

# Moves between twins for every pair, "both out" included, while predictors are
# fewer than observations (their pairs are few, and the exits from "both out"
# pay: bench/defaults.R); only pairs with one in from p >= n, where many
# predictors have twins and most pairs are two spikes.
default_twins_when_out <- function(n, p) p < n

# When the first pass's runs disagree with at least as many predictors as
# observations and a learnt prior inclusion probability, the next passes
# temper: the learnt probability ties every inclusion to the model size, and
# runs that settled at different sizes rarely cross between them alone
# (riboflavin's largest run-to-run sd at 4000 iterations: 0.58 with one
# chain, 0.26 with two; the p = 300 design of bench/defaults.R 4.8 times less
# variance per CPU second, while at a fixed prior two chains lose 4 times).
default_temper_on_retry <- function(n, p, prior_inclusion) {
  p >= n && inherits(prior_inclusion, "tevka_beta_binomial")
}

# The ladder of a pass after the first when it tempers: two chains on the
# default ladder for d = min(n, p) (one more than the single default chain).
retry_ladder <- function(settings, d) {
  if (settings$n_temps != 1L) return(settings)
  with_ladder(settings, default_ladder(d, 2L), list(retry = TRUE))
}
