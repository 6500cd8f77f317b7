# A regression with a known answer: two strong signals on different scales,
# four pure-noise columns, a three-level factor with one real effect, and
# Student-t errors.
known_answer_data <- function(n = 150, seed = 17) {
  old_seed <- if (exists(".Random.seed", globalenv())) get(".Random.seed", globalenv())
  on.exit(if (!is.null(old_seed)) assign(".Random.seed", old_seed, globalenv()))
  set.seed(seed)
  d <- data.frame(big = rnorm(n, 50, 10), small = rnorm(n, 0, 0.1),
                  n1 = rnorm(n), n2 = rnorm(n), n3 = rnorm(n), n4 = rnorm(n),
                  g = factor(sample(c("a", "b", "c"), n, replace = TRUE)))
  d$y <- 3 + 0.2 * d$big - 15 * d$small + 2 * (d$g == "c") + rt(n, df = 3)
  d
}

quick_fit <- function(..., n_iter = 800, burn_in = 300, n_runs = 2, seed = 1) {
  set.seed(seed)
  mom_pt(..., n_iter = n_iter, burn_in = burn_in, n_runs = n_runs)
}
