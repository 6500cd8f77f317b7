# The covariance of a fit's coefficient draws as vcov() computes it (the
# centred draws' cross-products) against stats::cov(), on draws of the size
# of a p = 2000 fit (4000 draws of 2001 coefficients): seconds of each,
# fastest of `reps`, and the largest difference between the two.
#   Rscript bench/vcov.R [label] [reps]
source("bench/helpers.R")

args <- commandArgs(trailingOnly = TRUE)
label <- if (length(args) >= 1) args[[1]] else "current"
reps <- if (length(args) >= 2) as.integer(args[[2]]) else 3L

set.seed(1)
draws <- matrix(stats::rnorm(4000 * 2001, sd = 0.01), 4000, 2001)
cross_products <- function(d) {
  centred <- sweep(d, 2L, colMeans(d), check.margin = FALSE)
  crossprod(centred) / (nrow(d) - 1)
}
fastest <- function(f) min(replicate(reps, system.time(f(draws))[["elapsed"]]))
write_result(data.frame(draws = nrow(draws), coefficients = ncol(draws),
                        cov_seconds = fastest(stats::cov),
                        cross_products_seconds = fastest(cross_products),
                        largest_difference = max(abs(stats::cov(draws) - cross_products(draws)))),
             sprintf("vcov-%s", label))
