# The panel of designs the defaults are chosen on, and the three priors on
# inclusion each is measured at; sourced by bench/defaults.R and
# bench/conditional-inclusion.R (run from the package's root).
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
