# Cost of one iteration at n = 71, p = 4088 (riboflavin) against its arithmetic
# floor, by the moves that make it up.
#
#   Rscript bench/per-iteration.R [riboflavin.rds]
#
# Each cell is the default fit (one run, one chain) with some moves switched
# off (or the full sweep instead of the adaptive scan); an iteration's cost is
# the CPU time of a 600-iteration fit minus that of a 200-iteration fit, over
# 400 (so setup, the twin search and the summaries cancel), the median of 3
# such pairs. The floor is bench/floor_kernel.cpp
# over the p x n terms of one coordinate sweep at the fit's residual scale:
# the arithmetic no exact sampler of this likelihood can skip.
suppressPackageStartupMessages(library(tevka))
source(file.path("bench", "helpers.R"))
args <- commandArgs(TRUE)
ribo <- read_riboflavin(args[1])
x <- scale(ribo$x)
y <- ribo$y
n <- nrow(x)
p <- ncol(x)

Sys.setenv(PKG_CXXFLAGS = "-ffp-contract=off")
Rcpp::sourceCpp(file.path("bench", "floor_kernel.cpp"), rebuild = TRUE)

cpu <- function(expr) {
  gc(FALSE)
  t <- system.time(expr)
  t[["user.self"]] + t[["sys.self"]]
}

fit_seconds <- function(n_iter, ...) {
  set.seed(1)
  cpu(suppressWarnings(mom_pt(x, y, n_iter = n_iter, burn_in = 100, n_runs = 1,
                              max_iter = n_iter, thin = 1, ...)))
}

per_iteration_ms <- function(...) {
  pairs <- vapply(1:3, function(i) (fit_seconds(600, ...) - fit_seconds(200, ...)) / 400,
                  numeric(1))
  1000 * stats::median(pairs)
}

# The floor of one sweep: p proposals of n terms each, at residuals of the
# size the fit's chain sees (the learnt error scale of a short fit).
floor_ms <- local({
  set.seed(1)
  fit <- suppressWarnings(mom_pt(x, y, n_iter = 300, burn_in = 100, n_runs = 1, max_iter = 300))
  sigma <- stats::median(sqrt(fit$draws$sigma2_draws[[1]])) * fit$scaling$y_scale
  resid <- matrix(stats::rt(n, 4) * sigma / sd(y), n, 1)
  steps <- stats::rnorm(p * 50, 0, 0.01)
  nu <- 4
  sigma2 <- (sigma / sd(y))^2
  seconds <- cpu(floor_kernel(x, resid, steps, 50L, 0, (1 + nu) / 2, 1 / (nu * sigma2)))
  1000 * seconds / 50
})

cells <- list(
  "defaults" = list(),
  "no predictor swaps" = list(predictor_swaps = 0),
  "full sweep" = list(adaptive_scan = FALSE),
  "full sweep, no swaps" = list(adaptive_scan = FALSE, predictor_swaps = 0),
  "no informed jumps" = list(informed_jumps = FALSE),
  "no twin moves" = list(twin_threshold = NULL),
  "fixed error scale" = list(sigma2 = 0.1),
  "fixed prior inclusion" = list(prior_inclusion = 5 / p)
)
ms <- vapply(cells, function(cell) do.call(per_iteration_ms, cell), numeric(1))
table <- data.frame(cell = names(cells), ms_per_iteration = round(ms, 2),
                    floor_ms = round(floor_ms, 2), floor_ratio = round(floor_ms / ms, 2))
write_result(table, "per-iteration")
