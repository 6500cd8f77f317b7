# The defaults against the alternatives a user could pick, on a panel of
# designs and three priors on inclusion: the Monte Carlo variance of the
# inclusion probabilities (their spread across replicate single-run fits of
# equal length, squared, averaged over predictors) times the CPU seconds of a
# fit; lower is better. "landed" is the package as it was before the moves for
# many predictors (its library given by TEVKA_LANDED_LIB; it has no learnt
# prior inclusion), every other setting is this package with one change.
#
#   TEVKA_LANDED_LIB=<lib> Rscript bench/defaults.R [design ...]
#
# TEVKA_BENCH_REPS sets the replicates (default 4).
reps <- as.integer(Sys.getenv("TEVKA_BENCH_REPS", "4"))
landed_lib <- Sys.getenv("TEVKA_LANDED_LIB")

t_response <- function(x, beta, df = 4) as.numeric(x %*% beta) + stats::rt(nrow(x), df)

ar_predictors <- function(n, p, rho) {
  x <- matrix(stats::rnorm(n * p), n, p, dimnames = list(NULL, paste0("x", seq_len(p))))
  for (j in 2:p) x[, j] <- rho * x[, j - 1] + sqrt(1 - rho^2) * x[, j]
  x
}

with_effects <- function(x, at, effects, df = 4) {
  beta <- numeric(ncol(x))
  beta[at] <- effects
  list(x = x, y = t_response(x, beta, df), truth = colnames(x)[at])
}

designs <- list(
  # One pair of predictors at correlation 0.98 among ten.
  twins = function() {
    set.seed(1)
    x <- matrix(stats::rnorm(2000), 200, 10, dimnames = list(NULL, paste0("x", 1:10)))
    x[, 2] <- 0.98 * x[, 1] + sqrt(1 - 0.98^2) * x[, 2]
    with_effects(x, c(1, 4, 6), c(0.5, 0.5, -0.4))
  },
  boston = function() {
    data("Boston", package = "MASS", envir = environment())
    list(x = as.matrix(Boston[, names(Boston) != "medv"]), y = Boston$medv, truth = NULL)
  },
  # Five predictors sharing one factor (pairwise correlation 0.9) among ten.
  block = function() {
    set.seed(2)
    z <- stats::rnorm(200)
    x <- matrix(stats::rnorm(2000), 200, 10, dimnames = list(NULL, paste0("x", 1:10)))
    x[, 1:5] <- sqrt(0.9) * z + sqrt(0.1) * x[, 1:5]
    with_effects(x, c(1, 7, 9), c(0.5, 0.5, -0.4))
  },
  # n = 250, p = 120, AR(1) 0.5, six effects of 0.35-0.9 (two neighbours), t3.
  ar120 = function() {
    set.seed(5)
    with_effects(ar_predictors(250, 120, 0.5), c(10, 11, 40, 70, 95, 115),
                 c(0.9, -0.6, 0.5, 0.45, -0.4, 0.35), df = 3)
  },
  # n = 300, p = 200, AR(1) 0.5, eight effects.
  ar200 = function() {
    set.seed(4)
    with_effects(ar_predictors(300, 200, 0.5), seq(10, 185, by = 25), rep(c(0.6, -0.5), 4))
  },
  # More predictors than observations: n = 100, p = 300, AR(1) 0.6, five effects.
  wide = function() {
    set.seed(6)
    with_effects(ar_predictors(100, 300, 0.6), c(20, 80, 150, 151, 260),
                 c(1, -0.8, 0.7, 0.6, -0.9))
  }
)

priors <- function(p) list(half = 0.5, sparse = 1 / (p + 1), learnt = "beta_binomial")

settings <- list(
  defaults = list(),
  tempered = list(n_temps = 4),
  no_twins = list(twin_threshold = NULL),
  scan = list(adaptive_scan = TRUE),
  no_scan = list(adaptive_scan = FALSE),
  swaps = list(predictor_swaps = 5),
  no_swaps = list(predictor_swaps = 0)
)

# One replicate: inclusion probabilities and CPU seconds of a single run.
replicate_fit <- function(seed, d, prior, extra) {
  set.seed(seed)
  if (identical(prior, "beta_binomial")) prior <- tevka::beta_binomial(1, 1)
  args <- c(list(d$x, d$y, n_iter = 3000, n_runs = 1, prior_inclusion = prior), extra)
  cpu <- system.time(fit <- suppressWarnings(do.call(tevka::mom_pt, args)))
  list(inclusion = fit$inclusion, cpu = cpu[["user.self"]] + cpu[["sys.self"]])
}

cell <- function(design, d, prior_name, prior, setting, extra) {
  fits <- lapply(seq_len(reps), replicate_fit, d = d, prior = prior, extra = extra)
  inclusion <- do.call(rbind, lapply(fits, `[[`, "inclusion"))
  cpu <- mean(vapply(fits, `[[`, 0, "cpu"))
  variance <- mean(apply(inclusion, 2, stats::var))
  found <- if (length(d$truth)) min(colMeans(inclusion[, d$truth, drop = FALSE]) > 0.5 &
                                      apply(inclusion[, d$truth, drop = FALSE], 2, min) > 0.5)
  data.frame(design = design, prior = prior_name, setting = setting, cpu = round(cpu, 2),
             variance = signif(variance, 3), variance_cpu = signif(variance * cpu, 3),
             worst_sd = round(max(apply(inclusion, 2, stats::sd)), 3),
             true_found = if (length(d$truth))
               sum(apply(inclusion[, d$truth, drop = FALSE], 2, min) > 0.5) else NA,
             noise_above_half = sum(colMeans(inclusion)[setdiff(colnames(d$x), d$truth)] > 0.5),
             all_found_every_replicate = if (length(d$truth)) as.logical(found) else NA)
}

measure <- function(design) {
  d <- designs[[design]]()
  rows <- list()
  for (prior_name in names(priors(ncol(d$x)))) {
    prior <- priors(ncol(d$x))[[prior_name]]
    if (nzchar(landed_lib)) {
      if (identical(prior, "beta_binomial")) next
      rows[[length(rows) + 1]] <- cell(design, d, prior_name, prior, "landed", list())
    } else {
      for (s in names(settings)) {
        rows[[length(rows) + 1]] <- cell(design, d, prior_name, prior, s, settings[[s]])
      }
    }
  }
  table <- do.call(rbind, rows)
  print(table, row.names = FALSE)
  table
}

if (nzchar(landed_lib)) {
  suppressPackageStartupMessages(library(tevka, lib.loc = landed_lib))
} else {
  suppressPackageStartupMessages(library(tevka))
}
args <- commandArgs(trailingOnly = TRUE)
table <- do.call(rbind, lapply(if (length(args)) args else names(designs), measure))
out <- file.path("bench", "results", sprintf("defaults%s-%s.csv",
                                            if (nzchar(landed_lib)) "-landed" else "",
                                            format(Sys.Date(), "%Y%m%d")))
utils::write.csv(table, out, row.names = FALSE)
