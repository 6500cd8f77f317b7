# Robustness of default fits: designs with vertical outliers in the response
# (the selection, the slopes and the intercept against a Student-t maximum
# likelihood fit with an intercept), the intercept's interval on clean data
# (its width against least squares' and its coverage on fresh data), the
# panel of real data sets (predictors above 0.5), and fixed nu = 4 against
# learnt nu (selection, loo, time). Run from the package's root:
#   Rscript bench/robust.R [label] [parts]
# `label` names the results (e.g. "before" with an earlier version of the
# package first on R_LIBS); `parts` is a comma-separated subset of
# outliers,coverage,panel,nu (default all). Needs MASS, lars and loo.
source("bench/helpers.R")
suppressPackageStartupMessages(library(tevka))

args <- commandArgs(trailingOnly = TRUE)
label <- if (length(args) >= 1) args[[1]] else "current"
parts <- if (length(args) >= 2) strsplit(args[[2]], ",")[[1]] else
  c("outliers", "coverage", "panel", "nu")
truth <- c(x1 = 1, x2 = 0.5, x3 = 0, x4 = 0, x5 = 0)
noise_sd <- 0.5

# n = 100, y = 2 + x1 + 0.5 x2 + N(0, 0.5^2) with three noise predictors; a
# share `fraction` of the responses shifted by `shift` residual sds, all up
# (one-sided) or up and down at random (symmetric).
outlier_data <- function(seed, fraction, shift, side, n = 100) {
  set.seed(seed)
  x <- matrix(rnorm(n * 5), n, 5, dimnames = list(NULL, names(truth)))
  y <- 2 + drop(x %*% truth) + rnorm(n, sd = noise_sd)
  hit <- sample(n, round(fraction * n))
  sign <- if (side == "one-sided") 1 else sample(c(-1, 1), length(hit), replace = TRUE)
  y[hit] <- y[hit] + sign * shift * noise_sd
  list(x = x, y = y)
}

# Maximum likelihood with Student-t(4) errors and an intercept, from least
# squares: the reference a robust likelihood reaches.
t_likelihood_fit <- function(x, y, nu = 4) {
  start <- c(coef(lm(y ~ x)), log(mad(residuals(lm(y ~ x)))))
  negative_loglik <- function(theta) {
    k <- length(theta)
    r <- y - theta[1] - drop(x %*% theta[2:(k - 1)])
    -sum(dt(r / exp(theta[k]), nu, log = TRUE) - theta[k])
  }
  theta <- optim(start, negative_loglik, method = "BFGS", control = list(maxit = 500))$par
  theta[seq_len(ncol(x) + 1)]
}

outliers <- function() {
  grid <- expand.grid(fraction = c(0.05, 0.15), side = c("one-sided", "symmetric"),
                      shift = c(15, 20), seed = 1:4, stringsAsFactors = FALSE)
  rows <- lapply(seq_len(nrow(grid)), function(i) {
    g <- grid[i, ]
    d <- outlier_data(100 + g$seed, g$fraction, g$shift, g$side)
    set.seed(g$seed)
    seconds <- system.time(fit <- mom_pt(d$x, d$y))[["elapsed"]]
    b <- coef(fit)
    reference <- t_likelihood_fit(d$x, d$y)
    data.frame(g, seconds = seconds,
               x1 = fit$inclusion[["x1"]], x2 = fit$inclusion[["x2"]],
               max_noise = max(fit$inclusion[c("x3", "x4", "x5")]),
               slope1_error = b[["x1"]] / 1 - 1, slope2_error = b[["x2"]] / 0.5 - 1,
               intercept_error_sds = (b[["(Intercept)"]] - 2) / noise_sd,
               t_ml_slope1_error = reference[[2]] - 1, t_ml_slope2_error = reference[[3]] / 0.5 - 1,
               t_ml_intercept_error_sds = (reference[[1]] - 2) / noise_sd)
  })
  out <- do.call(rbind, rows)
  write_result(out, sprintf("robust-outliers-%s", label))
  selection <- with(out, pmin(x1, x2) >= 0.95 & max_noise <= 0.3)
  slopes <- with(out, abs(slope1_error) <= 0.1 & abs(slope2_error) <= 0.1)
  reference <- with(out, abs(t_ml_slope1_error) <= 0.1 & abs(t_ml_slope2_error) <= 0.1)
  intercept <- abs(out$intercept_error_sds) <= 0.5
  cat(sprintf("selection targets met in %d of %d designs, intercept within half a residual sd in %d; slopes within 10%% in %d (the t likelihood fit: %d); largest gap to the t likelihood fit's slopes: %.3f and %.3f (relative)\n", # nolint: line_length_linter.
              sum(selection), nrow(out), sum(intercept), sum(slopes), sum(reference),
              max(abs(out$slope1_error - out$t_ml_slope1_error)),
              max(abs(out$slope2_error - out$t_ml_slope2_error))))
}

# Clean data (n = 100, the design above without outliers): the intercept's
# 95% interval against least squares' and its coverage over fresh data sets.
coverage <- function(datasets = 200) {
  rows <- lapply(seq_len(datasets), function(s) {
    d <- outlier_data(1000 + s, 0, 0, "one-sided")
    set.seed(s)
    fit <- mom_pt(d$x, d$y)
    interval <- confint(fit, "(Intercept)")
    ls <- confint(lm(d$y ~ d$x))[1, ]
    data.frame(dataset = s, lower = interval[1], upper = interval[2],
               width_ratio = diff(interval[1, ]) / diff(ls), covered = interval[1] < 2 &
                 2 < interval[2])
  })
  out <- do.call(rbind, rows)
  write_result(out, sprintf("robust-coverage-%s", label))
  cat(sprintf("coverage %.3f (Monte Carlo sd %.3f); width against least squares: median %.2f, range %.2f-%.2f\n", # nolint: line_length_linter.
              mean(out$covered), sqrt(0.95 * 0.05 / nrow(out)), median(out$width_ratio),
              min(out$width_ratio), max(out$width_ratio)))
}

panel <- function() {
  data <- panel_data()
  rows <- lapply(names(data), function(name) {
    d <- data[[name]]
    set.seed(2026)
    seconds <- system.time(fit <- suppressWarnings(mom_pt(d$x, d$y)))[["elapsed"]]
    above <- names(which(fit$inclusion > 0.5))
    data.frame(data = name, seconds = seconds, above_half = paste(above, collapse = " "),
               inclusion = paste(sprintf("%s=%.3f", names(fit$inclusion), fit$inclusion),
                                 collapse = " "))
  })
  write_result(do.call(rbind, rows), sprintf("robust-panel-%s", label))
}

# nu = 4 against nu = NULL: predictors above 0.5, elpd_loo and time.
nu_choice <- function() {
  data <- panel_data()[c("diabetes", "Boston")]
  set.seed(7)
  x <- matrix(rnorm(200 * 10), 200, 10, dimnames = list(NULL, paste0("x", 1:10)))
  data$t3 <- list(x = x, y = drop(x[, 1:3] %*% c(0.6, -0.4, 0.3)) + rt(200, 3))
  data$outliers <- outlier_data(7, 0.15, 20, "one-sided")
  data$outliers_sym <- outlier_data(8, 0.05, 15, "symmetric")
  rows <- list()
  for (name in names(data)) {
    d <- data[[name]]
    for (nu in list(4, NULL)) {
      set.seed(2026)
      seconds <- system.time(fit <- suppressWarnings(mom_pt(d$x, d$y, nu = nu)))[["elapsed"]]
      loo <- suppressWarnings(loo::loo(fit))$estimates
      rows[[length(rows) + 1]] <- data.frame(
        data = name, nu = if (is.null(nu)) "learnt" else "4", seconds = seconds,
        nu_mean = mean(tevka:::nu_draws(fit)), elpd_loo = loo["elpd_loo", "Estimate"],
        elpd_se = loo["elpd_loo", "SE"],
        above_half = paste(names(which(fit$inclusion > 0.5)), collapse = " "),
        inclusion = paste(sprintf("%s=%.3f", names(fit$inclusion), fit$inclusion),
                          collapse = " "))
    }
  }
  write_result(do.call(rbind, rows), sprintf("robust-nu-%s", label))
}

if ("outliers" %in% parts) outliers()
if ("coverage" %in% parts) coverage()
if ("panel" %in% parts) panel()
if ("nu" %in% parts) nu_choice()
