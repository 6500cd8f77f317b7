# Fits with more predictors than observations, with every default, as a user
# would make them: riboflavin (n = 71, p = 4088), a simulated design of the
# same shape with five effects, and n = 200, p = 20000; then Boston, mtcars and
# UScrime, whose predictors above 0.5 should not change with the defaults.
# Runs go on 2 background sessions (future::plan(multisession)).
#
#   Rscript bench/many-predictors.R [riboflavin.rds] [cells]
#
# cells: a comma-separated subset of riboflavin,sim4000,sim20000,classic.
# Written to bench/results/many-predictors-<date>.csv.
suppressPackageStartupMessages({
  library(tevka)
  library(future)
})
source(file.path("bench", "helpers.R"))
args <- commandArgs(TRUE)
cells <- if (length(args) >= 2) strsplit(args[2], ",")[[1]] else
  c("riboflavin", "sim4000", "sim20000", "classic")
plan_two_sessions()

# A default fit, timed, with what the targets ask about.
measure <- function(name, x, y, truth = NULL, ...) {
  set.seed(2026)
  warnings <- character()
  seconds <- system.time(fit <- withCallingHandlers(mom_pt(x, y, ...), warning = function(w) {
    warnings <<- c(warnings, conditionMessage(w))
    invokeRestart("muffleWarning")
  }))[["elapsed"]]
  pip <- fit$inclusion
  sigma <- if (!is.null(fit$draws$sigma2_draws))
    stats::median(sqrt(unlist(fit$draws$sigma2_draws))) * fit$scaling$y_scale else NA
  top <- names(utils::head(sort(pip, decreasing = TRUE), 5))
  data.frame(
    data = name, n = nrow(x), p = ncol(x), seconds = round(seconds, 1),
    n_iter = fit$settings$n_iter, spike_sd = signif(fit$settings$spike_sd, 3),
    warned = length(warnings) > 0, above_half = sum(pip > 0.5),
    true_above_half = if (is.null(truth)) NA else sum(pip[truth] > 0.5),
    noise_above_0.3 = if (is.null(truth)) NA else sum(pip[-truth] > 0.3),
    max_run_sd = round(max(apply(fit$inclusion_by_run, 2, stats::sd)), 3),
    sigma = signif(sigma, 3), sd_y = signif(stats::sd(y), 3),
    top = paste(sprintf("%s:%.2f", top, pip[top]), collapse = " "),
    mb = round(as.numeric(utils::object.size(fit)) / 2^20))
}

rows <- list()
if ("riboflavin" %in% cells) {
  ribo <- read_riboflavin(args[1])
  # Its runs still disagree after 3000 iterations, and each doubling up to the
  # default max_iter (24000: 45000 iterations in all, about half an hour)
  # costs twice the last; 6000 shows whether one doubling settles them.
  rows$riboflavin <- measure("riboflavin", ribo$x, ribo$y, max_iter = 6000)
}
if ("sim4000" %in% cells) {
  d <- simulated(71, 4000, c(1.5, -1.5, 1.25, -1.25, 1), 71)
  rows$sim4000 <- measure("sim n71 p4000", d$x, d$y, d$truth)
}
if ("sim20000" %in% cells) {
  d <- simulated(200, 20000, c(1, -1, 0.8, -0.8, 0.6), 200)
  rows$sim20000 <- measure("sim n200 p20000", d$x, d$y, d$truth)
}
if ("classic" %in% cells) {
  data("Boston", package = "MASS")
  data("UScrime", package = "MASS")
  crime <- UScrime
  crime[-2] <- log(crime[-2])
  boston <- stats::model.matrix(medv ~ ., Boston)[, -1]
  us <- stats::model.matrix(y ~ ., crime)[, -1]
  cars <- as.matrix(mtcars[-1])
  for (d in list(list("Boston", boston, Boston$medv), list("mtcars", cars, mtcars$mpg),
                 list("UScrime", us, crime$y))) {
    rows[[d[[1]]]] <- measure(d[[1]], d[[2]], d[[3]])
    rows[[paste(d[[1]], "0.1.0")]] <- measure(paste(d[[1]], "(0.1.0 prior)"), d[[2]], d[[3]],
                                               spike_sd = 0.05, prior_inclusion = 0.5)
  }
}
plan(sequential)
result <- do.call(rbind, rows)
rownames(result) <- NULL
write_result(result, "many-predictors")
