# Shared fixtures: a small valid argument list for the native routine, with
# overrides, and a caller that returns the result with the generator state the
# call left behind.

# `zeros` sets that share of X's entries to zero (signed zeros alternate in
# sign when `negative_zeros` is TRUE), to reach the sparse evaluation.
native_args <- function(n = 12, p = 3, K = 2, ..., zeros = 0, negative_zeros = FALSE,
                        data_seed = 7) {
  old_seed <- if (exists(".Random.seed", globalenv())) get(".Random.seed", globalenv())
  on.exit(if (!is.null(old_seed)) assign(".Random.seed", old_seed, globalenv()))
  set.seed(data_seed)
  X <- matrix(rnorm(n * p), n, p)
  if (zeros > 0) {
    zero <- which(runif(n * p) < zeros)
    X[zero] <- if (negative_zeros) rep(c(0, -0), length.out = length(zero)) else 0
  }
  beta <- if (p > 0) c(1.5, rep(0, p - 1)) else numeric(0)
  y <- as.numeric(X %*% beta) + rt(n, df = 3)
  args <- list(
    beta_init = rep(0.1, p), y = y, X = X,
    inverse_temperatures = 0.6^(seq_len(K) - 1), coef_scales = rep(0.5, p),
    nu = 3, sigma2 = 1, spike_sd = 0.05, tau = 1, prior_inclusion = 0.3,
    n_iter = 20L, burn_in = 5L, thin = 1L, n_runs = 1L, n_temps = as.integer(K),
    large_jump_prob = 0.2, swap_every = 1L
  )
  utils::modifyList(args, list(...), keep.null = TRUE)
}

call_native <- function(args) do.call(tevka:::mom_parallel_tempering_cpp, args)

call_sampler <- function(args, options = list()) {
  do.call(tevka:::mom_pt_sample_cpp, c(args, list(options = options)))
}

# Runs `f(args)` from `seed` and returns the value (or the condition it raised)
# together with .Random.seed afterwards.
run_from_seed <- function(f, args, seed = 1) {
  set.seed(seed)
  value <- tryCatch(f(args), error = function(e) e)
  list(value = value, seed = get(".Random.seed", globalenv()))
}

# Replaces base R's sample.int for the rest of the calling test.
local_base_sample_int <- function(fn, env = parent.frame()) {
  original <- get("sample.int", envir = baseenv())
  unlockBinding("sample.int", baseenv())
  assign("sample.int", fn, envir = baseenv())
  lockBinding("sample.int", baseenv())
  withr::defer({
    unlockBinding("sample.int", baseenv())
    assign("sample.int", original, envir = baseenv())
    lockBinding("sample.int", baseenv())
  }, envir = env)
}
