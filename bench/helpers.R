# Shared by the benchmarks: the benchmark grid's data, alternating timed calls
# of two ways of making the same call, the riboflavin data, the panels of
# real and simulated designs, the 2 background sessions fits run on, and the
# results file. The benchmarks run from the package's root (Rscript bench/<name>.R).

# One run, K = 4 chains, three real effects and Student-t errors of scale 1;
# a tenth of the iterations is burn-in.
cell_args <- function(n, p, n_iter, sigma2) {
  set.seed(1)
  X <- matrix(rnorm(n * p), n, p)
  y <- as.numeric(X[, 1:3] %*% c(1, -0.7, 0.5)) + rt(n, df = 4)
  list(beta_init = rep(0, p), y = y, X = X, inverse_temperatures = 0.8^(0:3),
       coef_scales = rep(sqrt(sigma2 / n), p), nu = 4, sigma2 = sigma2, spike_sd = 0.05,
       tau = 0.35, prior_inclusion = 0.5, n_iter = as.integer(n_iter),
       burn_in = as.integer(n_iter %/% 10), thin = 1L, n_runs = 1L, n_temps = 4L,
       large_jump_prob = 0.1, swap_every = 1L)
}

# Median elapsed seconds of `first` and `second` on `args`, the two called in
# turn `times` times each from the same seed.
paired_medians <- function(first, second, args, times = 11) {
  time_call <- function(f) {
    set.seed(2)
    system.time(f(args))[["elapsed"]]
  }
  timings <- replicate(times, c(time_call(first), time_call(second)))
  apply(timings, 1, stats::median)
}

# The riboflavin data (n = 71, p = 4088; not shipped) from `path`, by default
# where the project keeps it beside the repository.
read_riboflavin <- function(path = NA) {
  if (is.na(path)) path <- file.path("..", "shared", "data", "riboflavin.rds")
  readRDS(path)
}

# The panel the moves between models are measured on, each a function giving
# x, y and, for simulated designs, the true effects' columns.
data_sets <- function() {
  data("Boston", package = "MASS", envir = environment())
  data("UScrime", package = "MASS", envir = environment())
  crime <- UScrime
  crime[, -2] <- log(crime[, -2])
  data("diabetes", package = "lars", envir = environment())
  data("gasoline", package = "pls", envir = environment())
  list(
    Boston = function() list(x = as.matrix(Boston[, names(Boston) != "medv"]), y = Boston$medv),
    mtcars = function() list(x = as.matrix(mtcars[, -1]), y = mtcars$mpg),
    UScrime = function() list(x = as.matrix(crime[, names(crime) != "y"]), y = crime$y),
    diabetes10 = function() list(x = unclass(diabetes$x), y = diabetes$y),
    diabetes64 = function() list(x = unclass(diabetes$x2), y = diabetes$y),
    gasoline = function() list(x = unclass(gasoline$NIR), y = gasoline$octane),
    riboflavin = function() read_riboflavin()[c("x", "y")],
    ar200 = function() ar_design(300, 200, 0.6, c(1, -0.8, 0.6, -0.5, 0.5), 200),
    ar120 = function() ar_design(100, 120, 0.6, c(1, -0.8, 0.6), 120),
    sim4000 = function() simulated(71, 4000, c(1.5, -1.5, 1.25, -1.25, 1), 71),
    sim20000 = function() simulated(200, 20000, c(1, -1, 0.8, -0.8, 0.6), 200))
}

# The simulated design of bench/many-predictors.R: independent normal
# predictors, effects on every seventh of the first ones, normal errors.
simulated <- function(n, p, effects, seed) {
  set.seed(seed)
  x <- matrix(stats::rnorm(n * p), n, p, dimnames = list(NULL, paste0("x", seq_len(p))))
  truth <- seq_along(effects) * 7
  list(x = x, y = drop(x[, truth] %*% effects) + stats::rnorm(n), truth = truth)
}

# AR(1) predictors of correlation `rho` between neighbours, effects on
# every 40th column from the 20th, t4 errors.
ar_design <- function(n, p, rho, effects, seed) {
  set.seed(seed)
  x <- matrix(stats::rnorm(n * p), n, p, dimnames = list(NULL, paste0("x", seq_len(p))))
  for (j in 2:p) x[, j] <- rho * x[, j - 1] + sqrt(1 - rho^2) * x[, j]
  truth <- 20 + 40 * (seq_along(effects) - 1)
  list(x = x, y = drop(x[, truth] %*% effects) + stats::rt(n, 4), truth = truth)
}

# Fits on 2 background sessions, as a user on a 2-core machine makes them;
# the socket option, set before the sessions start, is the one bench/dispatch.R
# measured to cut the cost of their messages.
plan_two_sessions <- function() {
  options(socketOptions = "no-delay")
  future::plan(future::multisession, workers = 2)
}

# Prints the table (its doubles to 3 significant digits) and writes it to
# <dir>/results/<name>-<date>-<time>.csv, for benchmarks rerun within a day.
write_timed_result <- function(table, name, dir = "bench") {
  printed <- table
  num <- vapply(printed, is.double, logical(1))
  printed[num] <- lapply(printed[num], function(v) signif(v, 3))
  print(printed, row.names = FALSE)
  out <- file.path(dir, "results",
                   sprintf("%s-%s.csv", name, format(Sys.time(), "%Y%m%d-%H%M%S")))
  dir.create(dirname(out), showWarnings = FALSE, recursive = TRUE)
  utils::write.csv(table, out, row.names = FALSE)
  cat("\nWritten to", out, "\n")
}

# Prints the table and writes it to bench/results/<name>-<date>.csv.
write_result <- function(table, name) {
  print(table, row.names = FALSE)
  out_dir <- file.path("bench", "results")
  if (dir.exists(out_dir)) {
    utils::write.csv(table,
                     file.path(out_dir, sprintf("%s-%s.csv", name, format(Sys.Date(), "%Y%m%d"))),
                     row.names = FALSE)
  }
}

# The real-data panel: Boston, mtcars, UScrime (log predictors) and
# diabetes (10 columns), each as x and y.
panel_data <- function() {
  data("Boston", package = "MASS", envir = environment())
  data("UScrime", package = "MASS", envir = environment())
  data("diabetes", package = "lars", envir = environment())
  crime <- UScrime
  crime[, -2] <- log(crime[, -2])
  list(
    Boston = list(x = as.matrix(Boston[, names(Boston) != "medv"]), y = Boston$medv),
    mtcars = list(x = as.matrix(mtcars[, -1]), y = mtcars$mpg),
    UScrime = list(x = as.matrix(crime[, names(crime) != "y"]), y = crime$y),
    diabetes = list(x = unclass(diabetes$x), y = diabetes$y)
  )
}
