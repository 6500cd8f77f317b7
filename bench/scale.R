# Cost of learning the error scale: the package's own routine with
# learn_sigma2 = TRUE against the same call with the scale fixed.
#
#   Rscript bench/scale.R
#
# The data have Student-t errors of scale 1, and the fixed scale is that true
# value, so that both fits do the same coordinate work. Each cell (n in 1000,
# 10000; p in 10, 50; K = 4, one run) takes about a
# second. The two calls alternate, 7 times each; the table shows their median
# times and the extra cost of learning in percent. Written to
# bench/results/scale-<date>.csv.
suppressPackageStartupMessages(library(tevka))

cell_args <- function(n, p, n_iter) {
  set.seed(1)
  X <- matrix(rnorm(n * p), n, p)
  y <- as.numeric(X[, 1:3] %*% c(1, -0.7, 0.5)) + rt(n, df = 4)
  list(beta_init = rep(0, p), y = y, X = X, inverse_temperatures = 0.8^(0:3),
       coef_scales = rep(sqrt(1 / n), p), nu = 4, sigma2 = 1, spike_sd = 0.05, tau = 0.35,
       prior_inclusion = 0.5, n_iter = as.integer(n_iter), burn_in = as.integer(n_iter %/% 10),
       thin = 1L, n_runs = 1L, n_temps = 4L, large_jump_prob = 0.1, swap_every = 1L)
}

sampler <- function(options) {
  function(a) do.call(tevka:::mom_pt_sample_cpp, c(a, list(options = options)))
}
fixed <- sampler(list())
learning <- sampler(list(learn_sigma2 = TRUE, sigma_floor = 0.01, sigma_scale = 1))

time_call <- function(f, args) {
  set.seed(2)
  system.time(f(args))[["elapsed"]]
}

cells <- expand.grid(p = c(10, 50), n = c(1000, 10000))
rows <- lapply(seq_len(nrow(cells)), function(i) {
  n <- cells$n[i]
  p <- cells$p[i]
  args <- cell_args(n, p, n_iter = round(8e7 / (n * p * 4)))
  times <- replicate(7, c(fixed = time_call(fixed, args), learning = time_call(learning, args)))
  med <- apply(times, 1, stats::median)
  data.frame(n = n, p = p, K = 4, n_iter = args$n_iter, fixed_s = med[["fixed"]],
             learning_s = med[["learning"]],
             extra_pct = round(100 * (med[["learning"]] / med[["fixed"]] - 1), 1))
})
table <- do.call(rbind, rows)
print(table, row.names = FALSE)
out_dir <- file.path("bench", "results")
if (dir.exists(out_dir)) {
  utils::write.csv(table, file.path(out_dir, sprintf("scale-%s.csv", format(Sys.Date(), "%Y%m%d"))),
                   row.names = FALSE)
}
