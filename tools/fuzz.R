# Fuzzes the native routine and mom_pt() with generated argument lists.
#
#   Rscript tools/fuzz.R [--calls N] [--seed S] [--no-huge] [--save FILE]
#
# Every call must either return a well-formed result or raise an R error with
# one of the package's own messages (or R's allocation or time-limit errors);
# after an error raised before any draw, .Random.seed must be unchanged. Calls
# run under a half-second elapsed-time limit, which the sampler honours at each
# sample.int evaluation, so huge iteration counts cannot hang the run.
# --no-huge leaves out huge run counts, whose allocation only fails fast under
# a memory limit (make fuzz sets 4 GB; a sanitizer run cannot have one).
#
# Prints "N passed, N failed" and exits with status 1 if anything failed; the
# failing cases are saved to FILE (default fuzz-failures.rds) so that they can
# become regression cases in tests/testthat/fixtures/fuzz-regressions.rds.
suppressPackageStartupMessages(library(tevka))

option <- function(name, default) {
  args <- commandArgs(trailingOnly = TRUE)
  at <- match(name, args)
  if (is.na(at)) default else args[at + 1]
}
n_calls <- as.integer(option("--calls", "3000"))
fuzz_seed <- as.integer(option("--seed", "1"))
huge <- !("--no-huge" %in% commandArgs(trailingOnly = TRUE))
save_to <- option("--save", "fuzz-failures.rds")

# What a call may do, shared with the regression tests.
source(file.path(local({
  args <- commandArgs(trailingOnly = FALSE)
  file <- sub("^--file=", "", args[grep("^--file=", args)])
  if (length(file)) dirname(dirname(normalizePath(file))) else "."
}), "tests", "testthat", "helper-contract.R"))

# Every error message seen, with numbers and quoted values masked, so that the
# run can say how many distinct messages the package gave.
messages_seen <- new.env()
note_message <- function(message) {
  key <- gsub("[0-9]+(\\.[0-9]+)?(e[-+]?[0-9]+)?", "#", message)
  key <- gsub("\"[^\"]*\"", "\"...\"", key)
  messages_seen[[key]] <- (if (is.null(messages_seen[[key]])) 0 else messages_seen[[key]]) + 1
}

# ---------------------------------------------------------------------------
# Generators
# ---------------------------------------------------------------------------

pick <- function(x) x[[sample.int(length(x), 1)]]

odd_values <- list(
  NULL, "a", c("1", "2"), list(1), data.frame(a = 1:2), 1i, as.raw(3), TRUE, NA, NA_real_,
  factor("a"), numeric(0), integer(0), c(1, 2), NaN, Inf, -Inf, 0, -1, 0.5, 2^31, -2^31,
  .Machine$integer.max, -.Machine$integer.max, 1e308, 1e-308, sum, quote(x), matrix(1:4, 2)
)
odd_counts <- list(0L, -1L, NA_integer_, 1.5, 2.9, "3", TRUE, FALSE, -.Machine$integer.max,
                   .Machine$integer.max, 2^31, 1e10, c(1L, 2L), integer(0), NULL, NaN)
odd_constants <- list(0, -1, NaN, Inf, -Inf, NA_real_, 1e-300, 1e300, 1L, TRUE, "1")

valid_native_args <- function() {
  n <- sample(0:8, 1)
  p <- sample(0:4, 1)
  K <- sample(1:4, 1)
  X <- matrix(rnorm(n * p), n, p)
  if (p > 0 && runif(1) < 0.3) X[runif(n * p) < 0.6] <- 0
  n_iter <- sample(0:6, 1)
  burn_in <- sample(0:min(3, max(n_iter, 0)), 1)
  list(beta_init = rnorm(p, sd = 0.3), y = rnorm(n), X = X,
       inverse_temperatures = sort(runif(K, 0.2, 1), decreasing = TRUE),
       coef_scales = runif(p, 0.1, 1), nu = runif(1, 1, 10), sigma2 = runif(1, 0.2, 3),
       spike_sd = 0.05, tau = runif(1, 0.2, 2), prior_inclusion = runif(1),
       n_iter = as.integer(n_iter), burn_in = as.integer(burn_in), thin = sample(1:3, 1),
       n_runs = sample(0:2, 1), n_temps = as.integer(K), large_jump_prob = pick(list(0, 0.3, 1)),
       swap_every = pick(list(1L, 2L, -1L, 3L)))
}

mutate_vector <- function(v) {
  if (!is.numeric(v)) return(pick(odd_values))
  switch(sample.int(6, 1),
         v[seq_len(max(length(v) - 1, 0))],
         c(v, 1, 2),
         replace(v, sample.int(max(length(v), 1), 1), pick(list(NA, NaN, Inf, -Inf, 0))),
         as.integer(round(v)),
         as.logical(round(v)),
         pick(odd_values))
}

mutate_matrix <- function(X) {
  if (!is.matrix(X)) return(pick(odd_values))
  switch(sample.int(8, 1),
         X[, -1, drop = FALSE],
         X[-1, , drop = FALSE],
         as.vector(X),
         as.data.frame(X),
         matrix(as.integer(round(X)), nrow(X)),
         array(X, c(dim(X), 1)),
         replace(X, sample.int(max(length(X), 1), 1), pick(list(NA, NaN, Inf, -Inf, 0))),
         pick(odd_values))
}

mutate_native <- function(args) {
  name <- sample(names(args), 1)
  args[name] <- list(switch(name,
    beta_init = , y = , inverse_temperatures = , coef_scales = mutate_vector(args[[name]]),
    X = mutate_matrix(args$X),
    nu = , sigma2 = , spike_sd = , tau = , prior_inclusion = , large_jump_prob =
      pick(c(odd_constants, odd_values)),
    n_runs = pick(if (huge) odd_counts else Filter(function(v) !isTRUE(v > 1e6), odd_counts)),
    n_iter = , burn_in = , thin = , n_temps = , swap_every = pick(odd_counts)))
  args
}

# Recorded-draw counts at their limits: none, exactly one, and one too few.
saved_at_limit <- function(args) {
  thin <- args$thin
  if (!is.numeric(thin) || length(thin) != 1 || !isTRUE(thin >= 1 && thin <= 100)) thin <- 1L
  burn <- sample(0:4, 1)
  args$burn_in <- as.integer(burn)
  args$thin <- as.integer(thin)
  args$n_iter <- as.integer(burn + pick(list(0, thin - 1, thin, -1, -thin)))
  args
}

huge_counts <- function(args) {
  name <- sample(c("n_iter", "n_runs", "thin", "swap_every", "burn_in"), 1)
  args[[name]] <- pick(list(.Machine$integer.max, 1e9))
  args
}

native_case <- function(seed) {
  set.seed(seed)
  args <- valid_native_args()
  for (i in seq_len(sample(0:3, 1))) args <- mutate_native(args)
  if (runif(1) < 0.15) args <- saved_at_limit(args)
  if (huge && runif(1) < 0.05) args <- huge_counts(args)
  list(target = "native", args = args, seed = seed)
}

# The package's own routine: a native case with an options list, valid or odd.
sampler_case <- function(seed) {
  case <- native_case(seed)
  odd_options <- list(
    record_coefficients = list(TRUE, FALSE, NA, 1, "yes"),
    learn_sigma2 = list(TRUE, FALSE, NA),
    first_run = list(0L, 1L, -1L, 0.5, NA_integer_, 2^31),
    total_runs = list(1L, 2L, 3L, 0L, NA_real_),
    sigma_floor = list(0, 0.01, -1, Inf, NaN, "a"),
    sigma_scale = list(1, 0.5, 0, -1, Inf, NA_real_),
    threads = list(1L, 2L, 0L, -1, 1.5, NA),
    twin_moves = list(TRUE, FALSE, NA, 1),
    twin_threshold = list(0.5, 0.01, 0.999, 0, 1, -0.5, NA_real_, "a", c(0.5, 0.6)),
    learn_inclusion = list(TRUE, FALSE, NA, "yes"),
    inclusion_prior_a = list(1, 0.5, 0, -1, Inf, NA_real_, "a"),
    inclusion_prior_b = list(1, 20, 0, NaN),
    learn_nu = list(TRUE, FALSE, NA),
    nu_prior_shape = list(2, 0.5, 0, -1, Inf, NA_real_),
    nu_prior_rate = list(0.1, 5, 0, NaN),
    unknown = list(1))
  options <- list(record_coefficients = TRUE, learn_sigma2 = runif(1) < 0.5)
  if (runif(1) < 0.5) {
    options$twin_moves <- TRUE
    options$twin_threshold <- pick(list(0.05, 0.3, 0.9))
  }
  if (runif(1) < 0.3) {
    options$learn_inclusion <- TRUE
    options$inclusion_prior_a <- pick(list(1, 0.1))
    options$inclusion_prior_b <- pick(list(1, 50))
  }
  if (runif(1) < 0.3) options$learn_nu <- TRUE
  for (name in sample(names(odd_options), sample(0:3, 1))) {
    options[name] <- list(pick(odd_options[[name]]))
  }
  if (runif(1) < 0.05) options <- pick(list(NULL, "a", list(1), list(TRUE)))
  case$args$options <- options
  case$target <- "sampler"
  case
}

fit_case <- function(seed) {
  set.seed(seed)
  n <- sample(c(0:4, 8, 20), 1)
  p <- sample(1:4, 1)
  d <- as.data.frame(matrix(rnorm(n * p), n, p))
  if (runif(1) < 0.3) d$g <- factor(sample(c("a", "b", "c")[seq_len(sample(1:3, 1))], n, TRUE))
  if (runif(1) < 0.2) d$V1 <- rep(1, n)
  if (runif(1) < 0.2 && n > 0) d$V1[sample.int(n, 1)] <- pick(list(NA, Inf, NaN))
  if (runif(1) < 0.1) d$s <- sample(letters, n, TRUE)
  d$y <- rnorm(n)
  if (runif(1) < 0.1 && n > 0) d$y[1] <- NA
  settings <- list(n_iter = 30, burn_in = 10, n_runs = 2)
  odd_settings <- list(
    nu = c(odd_constants, list(NULL)), sigma2 = odd_constants, spike_sd = odd_constants,
    tau = odd_constants,
    prior_inclusion = c(odd_constants, list(0.5, 1, 0)),
    n_temps = odd_counts,
    inverse_temperatures = list(c(1, 0.5), c(0.5, 1), c(1, -1), c(1, NA), 1, "a", "auto",
                                numeric(0)),
    coef_scales = list(1, -1, c(1, 2, 3, 4, 5, 6), NA), beta_init = list(0, NA, 1:9),
    n_iter = odd_counts, burn_in = odd_counts, thin = odd_counts, n_runs = odd_counts,
    large_jump_prob = c(odd_constants, list(0, 1, 1.5)), exchange_every = odd_counts,
    standardize = list(TRUE, FALSE, NA, "yes"), n_iters = list(10),
    keep_draws = list(TRUE, FALSE, NA), sigma_prior = list(c(floor = 0, scale = 1), c(1, 2), NA),
    max_iter = list(3000, 100, NA), weights = list(1), threads = list(1, 2, 0, NA),
    twin_threshold = list(0.1, 0.9, NULL, 0, 1, NA, "a"),
    nu_prior = list(c(shape = 2, rate = 0.1), c(2, 0.1), c(shape = 0, rate = 1), NA),
    rao_blackwell = list(TRUE, FALSE, NA, "yes"))
  for (name in sample(names(odd_settings), sample(0:3, 1))) {
    settings[name] <- list(pick(odd_settings[[name]]))
  }
  if (isTRUE(settings$n_iter > 200) || isTRUE(settings$n_runs > 20)) settings$n_iter <- 30
  use_formula <- runif(1) < 0.5
  args <- if (use_formula) {
    c(list(y ~ ., data = d), settings)
  } else {
    x <- if (runif(1) < 0.8) as.matrix(d[setdiff(names(d), "y")]) else d[setdiff(names(d), "y")]
    c(list(x, d$y), settings)
  }
  list(target = "fit", args = args, seed = seed)
}

# ---------------------------------------------------------------------------
# The run
# ---------------------------------------------------------------------------

set.seed(fuzz_seed)
seeds <- sample.int(.Machine$integer.max, n_calls)
failures <- list()
started <- Sys.time()
for (i in seq_len(n_calls)) {
  case <- switch(i %% 4 + 1, fit_case(seeds[i]), native_case(seeds[i]), sampler_case(seeds[i]),
                 native_case(seeds[i]))
  problem <- run_contract_case(case, on_error = note_message)
  if (!is.null(problem)) {
    case$problem <- problem
    failures[[length(failures) + 1]] <- case
    cat(sprintf("FAIL %s case (seed %d): %s\n", case$target, case$seed, problem))
  }
}
if (length(failures)) saveRDS(failures, save_to)
cat(sprintf("%d calls in %.0f s; %d distinct error messages:\n", n_calls,
            as.numeric(Sys.time() - started, units = "secs"), length(ls(messages_seen))))
seen <- unlist(mget(ls(messages_seen), messages_seen))
for (key in names(sort(seen, decreasing = TRUE))) cat(sprintf("  %5d  %s\n", seen[[key]], key))
cat(sprintf("%d passed, %d failed\n", n_calls - length(failures), length(failures)))
quit(status = if (length(failures)) 1 else 0)
