# Do informed large jumps pay? n = 71, p = 500, five effects of size 1 and t3
# errors, the settings of a default fit; 4 runs of each: blind large jumps at
# large_jump_prob 0.1 against informed ones at 0.1, 0.5 and 1, at the default
# prior inclusion and at a sparse one, 5 / p. Reports the run-to-run sd of the
# inclusion probabilities and the time per iteration.
#
#   Rscript bench/informed.R [n_iter]
#
# Written to bench/results/informed-<date>.csv.
suppressPackageStartupMessages(library(tevka))
source(file.path("bench", "helpers.R"))

args <- commandArgs(trailingOnly = TRUE)
n_iter <- if (length(args)) as.integer(args[1]) else 3000L
burn_in <- n_iter %/% 4L

set.seed(1)
n <- 71
p <- 500
x <- matrix(rnorm(n * p), n, p)
truth <- 1:5
y <- drop(x[, truth] %*% rep(1, 5)) + rt(n, 3)
s <- mom_pt(x, y, n_iter = 20, burn_in = 10, n_runs = 1)$settings
xs <- scale(x)
ys <- (y - mean(y)) / sd(y)

configs <- expand.grid(jump = c(0.1, 0.5, 1), informed = c(FALSE, TRUE),
                       prior_inclusion = c(s$prior_inclusion, 5 / p))
configs <- configs[configs$informed | configs$jump == 0.1, ]
rows <- lapply(split(configs, seq_len(nrow(configs))), function(cfg) {
  options <- list(learn_sigma2 = s$learn_sigma2, sigma_floor = s$sigma_floor,
                  sigma_scale = s$sigma_scale, twin_moves = TRUE,
                  twin_threshold = s$twin_threshold, informed_jumps = cfg$informed)
  set.seed(2)
  seconds <- system.time(res <- tevka:::mom_pt_sample_cpp(
    s$beta_init, ys, xs, s$inverse_temperatures, s$coef_scales, s$nu, s$sigma2, s$spike_sd,
    s$tau, cfg$prior_inclusion, n_iter, burn_in, 1L, 4L, s$n_temps, cfg$jump, 1L,
    options = options))[["elapsed"]]
  by_run <- t(vapply(res$pip_draws, colMeans, numeric(p)))
  spread <- apply(by_run, 2, sd)
  data.frame(prior_inclusion = cfg$prior_inclusion, informed = cfg$informed,
             large_jump_prob = cfg$jump, n_iter = n_iter,
             ms_per_iteration = round(1000 * seconds / (4 * n_iter), 2),
             sd_true_mean = signif(mean(spread[truth]), 3),
             sd_noise_mean = signif(mean(spread[-truth]), 3),
             sd_max = signif(max(spread), 3),
             pip_true_min = round(min(colMeans(by_run)[truth]), 3),
             pip_noise_max = round(max(colMeans(by_run)[-truth]), 3),
             jump_acceptance = round(mean(res$large_jump_acceptance), 3))
})
write_result(do.call(rbind, rows), "informed")
