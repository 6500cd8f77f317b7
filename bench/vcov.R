# The covariance of a fit's coefficient draws as vcov() computes it (the
# native kernel of src/draws/covariance.cpp, on 1 and 2 threads) against the
# centred draws' cross-products that vcov() computed before (crossprod(), so
# the BLAS R is linked against) and stats::cov(), on draws of the size of a
# p = 2000 fit (4000 draws of 2001 coefficients): seconds of each, fastest of
# `reps`, and the kernel's largest differences from the other two. Stops
# unless the kernel's result is identical on 1 and 2 threads. For the figure
# "on 2 cores", run it on two: taskset -c 0,1 Rscript bench/vcov.R
#   Rscript bench/vcov.R [label] [reps]
source("bench/helpers.R")
suppressPackageStartupMessages(library(tevka))

args <- commandArgs(trailingOnly = TRUE)
label <- if (length(args) >= 1) args[[1]] else "current"
reps <- if (length(args) >= 2) as.integer(args[[2]]) else 3L

set.seed(1)
draws <- matrix(stats::rnorm(4000 * 2001, sd = 0.01), 4000, 2001)
cross_products <- function(d) {
  centred <- sweep(d, 2L, colMeans(d), check.margin = FALSE)
  crossprod(centred) / (nrow(d) - 1)
}
kernel <- function(threads) function(d) tevka:::draws_covariance(d, threads)
fastest <- function(f) min(replicate(reps, system.time(f(draws))[["elapsed"]]))
one <- kernel(1L)(draws)
if (!identical(kernel(2L)(draws), one)) stop("the kernel's results differ between 1 and 2 threads")
write_result(data.frame(draws = nrow(draws), coefficients = ncol(draws),
                        cov_seconds = fastest(stats::cov),
                        cross_products_seconds = fastest(cross_products),
                        kernel_1_thread_seconds = fastest(kernel(1L)),
                        kernel_2_threads_seconds = fastest(kernel(2L)),
                        largest_difference_cov = max(abs(stats::cov(draws) - one)),
                        largest_difference_cross_products = max(abs(cross_products(draws) - one))),
             sprintf("vcov-%s", label))
