# What a fit's recorded draws will take, estimated before any work starts,
# and the error that stops a fit that would not fit in the memory allowed
# (options(tevka.memory_limit =), in bytes).

# The run length, burn-in and thinning of the longest pass a fit may make:
# its own with a fixed length, otherwise that of the last doubling within
# max_iter (sample_with_doubling()).
longest_pass <- function(run, p) {
  if (!run$auto_length) return(run)
  n_iter <- run$n_iter
  while (2 * n_iter <= run$max_iter) n_iter <- 2L * n_iter
  pass_length(run, n_iter, p)
}

# Bytes of the per-predictor draws a fit keeps at its longest pass, 8 per
# value: the inclusion probabilities given each value, and with
# `rao_blackwell` those given the rest, and the coefficients, which a run
# records while it computes them even when `keep_draws` is FALSE.
recorded_bytes <- function(run, p, keep_draws, rao_blackwell) {
  kinds <- 1 + (keep_draws || rao_blackwell) + rao_blackwell
  8 * as.numeric(run$n_runs) * recorded_draws(longest_pass(run, p)) * p * kinds
}

format_bytes <- function(bytes) {
  units <- c("bytes", "kB", "MB", "GB", "TB", "PB")
  power <- min(max(0, floor(log(bytes, 1000))), length(units) - 1)
  sprintf("%s %s", format(signif(bytes / 1000^power, 3)), units[power + 1])
}

# Stops, before any run starts, a fit whose draws would take more than the
# memory limit, and says what to change.
check_memory <- function(run, p, keep_draws, rao_blackwell) {
  limit <- getOption("tevka.memory_limit", default_memory_limit)
  if (!is.numeric(limit) || length(limit) != 1 || is.na(limit) || !(limit > 0)) {
    stop_arg("`options(tevka.memory_limit =)` must be a positive number of bytes, not %s.",
             describe(limit))
  }
  bytes <- recorded_bytes(run, p, keep_draws, rao_blackwell)
  if (bytes <= limit) return(invisible(bytes))
  stop_arg(
    "This fit would keep about %s of draws (%s runs of %s recorded draws of %d predictors), more than the %s allowed (`options(tevka.memory_limit =)`, in bytes). Record fewer draws (a larger `thin`, or a smaller `n_iter` or `max_iter`), make fewer runs (`n_runs`), or keep fewer kinds of draws (`keep_draws = FALSE`, `rao_blackwell = FALSE`).", # nolint: line_length_linter.
    format_bytes(bytes), format(run$n_runs, big.mark = ","),
    format(recorded_draws(longest_pass(run, p)), big.mark = ","),
    p, format_bytes(limit))
}
