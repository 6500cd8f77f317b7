# What a fit will take in memory, its recorded draws most of it, estimated
# before any work starts, and the error that stops a fit that would not fit
# in the memory allowed (options(tevka.memory_limit =), in bytes).

# The run length, burn-in and thinning of the longest pass a fit may make:
# its own with a fixed length, otherwise that of the last doubling within
# max_iter (sample_with_doubling()).
longest_pass <- function(run, p) {
  if (!run$auto_length) return(run)
  n_iter <- run$n_iter
  while (2 * n_iter <= run$max_iter) n_iter <- 2L * n_iter
  pass_length(run, n_iter, p)
}

# What a fit records per draw: `per_predictor`, the matrices of one value per
# predictor (the inclusion probabilities given each value, and with
# `rao_blackwell` those given the rest, and the coefficients, which a run
# records while it computes them even when `keep_draws` is FALSE); and
# `per_draw`, the single values (the intercept, and the error scale, the
# degrees of freedom and the prior inclusion probability when learnt).
recorded_quantities <- function(keep_draws, rao_blackwell, learn_sigma2, learn_nu,
                                learn_inclusion) {
  list(per_predictor = 1 + (keep_draws || rao_blackwell) + rao_blackwell,
       per_draw = 1 + learn_sigma2 + learn_nu + learn_inclusion)
}

# Bytes of a fit of design `x` at its longest pass: its draws (8 bytes a
# value), its copy of the design and of the response, fitted values and
# residuals, with their row names when `x` has them, and per predictor the
# summaries and names that measured about 80 values and 4 per run, besides
# about 20 kB of settings and verdict.
fit_bytes <- function(run, x, quantities) {
  n <- as.numeric(nrow(x))
  p <- ncol(x)
  draws <- as.numeric(run$n_runs) * recorded_draws(longest_pass(run, p))
  values <- draws * (p * quantities$per_predictor + quantities$per_draw) +
    n * (p + 3) + (80 + 4 * run$n_runs) * p
  row_names <- if (is.null(rownames(x))) 0 else 3 * 64 * n
  8 * values + row_names + 2e4
}

format_bytes <- function(bytes) {
  units <- c("bytes", "kB", "MB", "GB", "TB", "PB")
  power <- min(max(0, floor(log(bytes, 1000))), length(units) - 1)
  sprintf("%s %s", format(signif(bytes / 1000^power, 3)), units[power + 1])
}

# Stops, before any run starts, a fit that would take more than the memory
# limit, and says what to change.
check_memory <- function(run, x, quantities) {
  limit <- getOption("tevka.memory_limit", default_memory_limit)
  if (!is.numeric(limit) || length(limit) != 1 || is.na(limit) || !(limit > 0)) {
    stop_arg("`options(tevka.memory_limit =)` must be a positive number of bytes, not %s.",
             describe(limit))
  }
  p <- ncol(x)
  bytes <- fit_bytes(run, x, quantities)
  if (bytes <= limit) return(invisible(bytes))
  stop_arg(
    "This fit would take about %s of memory (%s runs of %s recorded draws of %d predictors), more than the %s allowed (`options(tevka.memory_limit =)`, in bytes). Record fewer draws (a larger `thin`, or a smaller `n_iter` or `max_iter`), make fewer runs (`n_runs`), or keep fewer kinds of draws (`keep_draws = FALSE`, `rao_blackwell = FALSE`).", # nolint: line_length_linter.
    format_bytes(bytes), format(run$n_runs, big.mark = ","),
    format(recorded_draws(longest_pass(run, p)), big.mark = ","),
    p, format_bytes(limit))
}
