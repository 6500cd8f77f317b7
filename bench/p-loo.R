# Where loo's effective number of parameters comes from in default fits of
# the panel's real data: p_loo against the posterior mean model size and the
# degrees of freedom of the mean function (the posterior variance of the
# fitted values over the error variance, summed over observations), split
# into what the coefficients in the slab fit, what the spikes of those out
# fit between them, and the level at the predictors' means. A draw of a
# coefficient counts as a spike's when it lies within 6 spike sds of zero
# on the sampler's scale (a spike draw leaves that band with chance 2e-9).
# With learnt tails and with normal errors; the df use the mean squared
# scale, which for t errors is below the error variance, so their rows
# overstate the df. Run from the package's root:
#   Rscript bench/p-loo.R [label] [data sets]
source("bench/helpers.R")
suppressPackageStartupMessages(library(tevka))

args <- commandArgs(trailingOnly = TRUE)
label <- if (length(args) >= 1) args[[1]] else "current"
chosen <- if (length(args) >= 2) strsplit(args[[2]], ",")[[1]] else
  c("Boston", "mtcars", "UScrime", "diabetes10", "diabetes64")

# sum_i var(fitted_i) / sigma2 over the draws of `coefficients` (draws x
# columns of `x`).
mean_function_df <- function(coefficients, x, sigma2) {
  sum(apply(tcrossprod(coefficients, x), 2, stats::var)) / sigma2
}

plan_two_sessions()
sets <- data_sets()
rows <- list()
for (name in chosen) {
  d <- sets[[name]]()
  for (tails in c("learnt", "normal")) {
    set.seed(1)
    extra <- if (tails == "normal") list(nu = Inf) else list()
    seconds <- system.time(fit <- suppressMessages(suppressWarnings(
      do.call(mom_pt, c(list(d$x, d$y), extra)))))[["elapsed"]]
    loo <- suppressWarnings(loo::loo(fit))$estimates
    draws <- as.matrix(fit, what = "coefficients")
    sigma2 <- mean(as.matrix(fit, what = "scale")^2)
    slopes <- draws[, -1, drop = FALSE]
    internal <- sweep(slopes, 2L, fit$scaling$x_scale / fit$scaling$y_scale, `*`)
    spike <- abs(internal) <= 6 * fit$settings$spike_sd
    centred <- sweep(d$x, 2L, colMeans(d$x))
    level <- draws[, 1] + drop(slopes %*% colMeans(d$x))
    rows[[length(rows) + 1]] <- data.frame(
      data = name, tails = tails, seconds = seconds, model_size = sum(fit$inclusion),
      slab_share = mean(!spike) * ncol(slopes),
      p_loo = loo["p_loo", 1], elpd_loo = loo["elpd_loo", 1],
      mean_function_df = mean_function_df(cbind(level, slopes), cbind(1, centred), sigma2),
      df_slab = mean_function_df(slopes * !spike, centred, sigma2),
      df_spikes = mean_function_df(slopes * spike, centred, sigma2),
      df_level = nrow(d$x) * stats::var(level) / sigma2)
  }
}
write_result(do.call(rbind, rows), sprintf("p-loo-%s", label))
