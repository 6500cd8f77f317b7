# Accuracy per CPU second: the Monte Carlo variance of the inclusion
# probabilities (their spread across independent replicate fits, squared)
# times the CPU seconds of a fit, on a panel of designs and two prior
# inclusion probabilities, for several sampler settings.
# Run from the package's root: Rscript bench/accuracy.R [setting ...]
suppressPackageStartupMessages(library(tevka))
source(file.path("bench", "helpers.R"))

# Student-t errors (4 degrees of freedom) of scale 1 around x %*% beta.
t_response <- function(x, beta) as.numeric(x %*% beta) + stats::rt(nrow(x), 4)

designs <- list(
  # One pair of predictors at correlation 0.98 among ten.
  twins = function() {
    set.seed(1)
    x <- matrix(stats::rnorm(2000), 200, 10, dimnames = list(NULL, paste0("x", 1:10)))
    x[, 2] <- 0.98 * x[, 1] + sqrt(1 - 0.98^2) * x[, 2]
    list(x = x, y = t_response(x, c(0.5, 0, 0, 0.5, 0, -0.4, 0, 0, 0, 0)),
         focus = c("x1", "x2"))
  },
  boston = function() {
    data("Boston", package = "MASS", envir = environment())
    list(x = as.matrix(Boston[, names(Boston) != "medv"]), y = Boston$medv,
         focus = c("tax", "rad"))
  },
  # Five predictors sharing one factor (pairwise correlation 0.9) among ten.
  block = function() {
    set.seed(2)
    z <- stats::rnorm(200)
    x <- matrix(stats::rnorm(2000), 200, 10, dimnames = list(NULL, paste0("x", 1:10)))
    x[, 1:5] <- sqrt(0.9) * z + sqrt(0.1) * x[, 1:5]
    list(x = x, y = t_response(x, c(0.5, 0, 0, 0, 0, 0, 0.5, 0, -0.4, 0)),
         focus = paste0("x", 1:5))
  },
  uncorrelated = function() {
    set.seed(3)
    x <- matrix(stats::rnorm(2000), 200, 10, dimnames = list(NULL, paste0("x", 1:10)))
    list(x = x, y = t_response(x, c(0.5, -0.4, 0.3, 0, 0, 0, 0, 0, 0, 0)), focus = NULL)
  },
  # n = 300, p = 200, AR(1) correlation 0.5, eight signals.
  ar200 = function() {
    set.seed(4)
    n <- 300
    p <- 200
    x <- matrix(stats::rnorm(n * p), n, p, dimnames = list(NULL, paste0("x", 1:p)))
    for (j in 2:p) x[, j] <- 0.5 * x[, j - 1] + sqrt(1 - 0.25) * x[, j]
    beta <- numeric(p)
    beta[seq(10, 185, by = 25)] <- rep(c(0.6, -0.5), 4)
    list(x = x, y = t_response(x, beta), focus = NULL)
  }
)

# The sampler settings compared. "before" is the package's former default:
# four chains on the geometric ladder, no moves between twins; "twins4" adds
# the moves to it; "auto" tunes the ladder by pilots; "defaults" is a fit
# with every default (one chain, moves between twins).
settings <- list(
  before = list(twin_threshold = NULL, n_temps = 4),
  twins4 = list(n_temps = 4),
  auto = list(inverse_temperatures = "auto"),
  defaults = list()
)

# One fit's inclusion probabilities and its CPU seconds (this process's user
# and system time), from seed `seed`.
replicate_fit <- function(seed, d, prior, extra, n_iter) {
  set.seed(seed)
  cpu <- system.time(fit <- do.call(mom_pt, c(list(d$x, d$y, prior_inclusion = prior,
                                                   n_iter = n_iter), extra)))
  list(inclusion = fit$inclusion, cpu = cpu[["user.self"]] + cpu[["sys.self"]],
       chains = fit$settings$n_temps)
}

# The replicates of one cell, two at a time (each timed in its own process).
measure_cell <- function(d, prior, extra, n_iter, reps) {
  fits <- parallel::mclapply(seq_len(reps), replicate_fit, d = d, prior = prior,
                             extra = extra, n_iter = n_iter, mc.cores = 2,
                             mc.preschedule = FALSE)
  inclusion <- do.call(rbind, lapply(fits, `[[`, "inclusion"))
  cpu <- mean(vapply(fits, `[[`, 0, "cpu"))
  variance <- apply(inclusion, 2, stats::var)
  focus <- if (is.null(d$focus)) names(variance) else d$focus
  chains <- vapply(fits, `[[`, 0, "chains")
  data.frame(cpu = cpu, chains = paste(range(chains), collapse = "-"),
             variance = mean(variance), variance_cpu = mean(variance) * cpu,
             focus_variance_cpu = mean(variance[focus]) * cpu)
}

main <- function(which) {
  rows <- list()
  for (design in names(designs)) {
    d <- designs[[design]]()
    p <- ncol(d$x)
    long <- p > 50
    for (prior in c(0.5, 1 / (p + 1))) {
      for (setting in which) {
        cell <- measure_cell(d, prior, settings[[setting]], n_iter = if (long) 1500 else 3000,
                             reps = if (long) 10 else 8)
        rows[[length(rows) + 1L]] <- cbind(
          data.frame(design = design, prior = signif(prior, 2), setting = setting), cell)
        message(sprintf("%s prior %.3f %s: cpu %.2f s, variance x cpu %.3g", design, prior,
                        setting, cell$cpu, cell$variance_cpu))
      }
    }
  }
  table <- do.call(rbind, rows)
  base <- table[table$setting == "before", c("design", "prior", "variance_cpu",
                                             "focus_variance_cpu")]
  names(base)[3:4] <- c("base", "focus_base")
  table <- merge(table, base, by = c("design", "prior"), all.x = TRUE, sort = FALSE)
  table$gain <- round(table$base / table$variance_cpu, 2)
  table$focus_gain <- round(table$focus_base / table$focus_variance_cpu, 2)
  table$base <- table$focus_base <- NULL
  write_result(table, "accuracy")
  invisible(table)
}

args <- commandArgs(trailingOnly = TRUE)
main(if (length(args)) args else names(settings))
