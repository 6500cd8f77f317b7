# Cost of learning the error scale: the package's own routine with
# learn_sigma2 = TRUE against the same call with the scale fixed.
#
#   Rscript bench/scale.R
#
# The data have Student-t errors of scale 1, and the fixed scale is that true
# value, so that both fits do the same coordinate work. Each cell (n in 1000,
# 10000; p in 10, 50; K = 4, one run) takes about a
# second. The two calls alternate, 11 times each; the table shows their median
# times and the extra cost of learning in percent. Written to
# bench/results/scale-<date>.csv.
suppressPackageStartupMessages(library(tevka))
source(file.path("bench", "helpers.R"))

sampler <- function(options) {
  function(a) do.call(tevka:::mom_pt_sample_cpp, c(a, list(options = options)))
}
fixed <- sampler(list())
learning <- sampler(list(learn_sigma2 = TRUE, sigma_floor = 0.01, sigma_scale = 1))

cells <- expand.grid(p = c(10, 50), n = c(1000, 10000))
rows <- lapply(seq_len(nrow(cells)), function(i) {
  n <- cells$n[i]
  p <- cells$p[i]
  args <- cell_args(n, p, n_iter = round(8e7 / (n * p * 4)), sigma2 = 1)
  med <- paired_medians(fixed, learning, args)
  data.frame(n = n, p = p, K = 4, n_iter = args$n_iter, fixed_s = med[1], learning_s = med[2],
             extra_pct = round(100 * (med[2] / med[1] - 1), 1))
})
write_result(do.call(rbind, rows), "scale")
