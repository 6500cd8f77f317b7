# Fuzzes what a user calls: mom_pt() on random small data sets with random arguments, then
# random methods of each fit. tools/fuzz.R owns the native routine; this script owns the R
# interface, its error and warning classes, and the sanity of what the methods return.
#
#   Rscript tools/fuzz-interface.R [calls] [seed]     (defaults 2000 and 1)
#
# Calls run in batches in child processes, each case saved before it runs, so that a crash
# names its call. Every outcome is one of: crash, unclassed error (not `tevka_error`, or no
# argument named in back quotes), wrong answer (NA/NaN or impossible values, or far too slow),
# foreign warning (not `tevka_warning`), or fine. The summary gives each distinct finding once,
# with the shortest call that still shows it, as code to paste.

batch_size <- 40
fit_time_limit <- 30 # seconds; a fit of this size taking longer is itself a finding
slow_fit <- 10 # seconds for an explicit n_iter of at most a few hundred
max_findings <- 30

# ---- drawing values ------------------------------------------------------------------------

pick <- function(x) x[[sample.int(length(x), 1)]]
chance <- function(p) stats::runif(1) < p

# Values no argument should take silently; each argument also has edges of its own.
generic_edges <- list(0, 1, -1, NA, NaN, Inf, -Inf, 1e300, 1e-300, .Machine$integer.max, 2.5,
                      c(1, 2), "a", list(1), NULL, matrix(1, 2, 2), TRUE, NA_character_,
                      numeric(0), -0.5)

# Valid values of each argument of mom_pt(), given the design's size; n_iter, burn_in and
# the length choice are drawn together in draw_length().
valid_args <- list(
  nu = function(p) pick(list(Inf, 4, 30, 1.5, 2)),
  sigma2 = function(p) round(stats::runif(1, 0.1, 3), 2),
  spike_sd = function(p) round(stats::runif(1, 0.001, 0.05), 3),
  tau = function(p) round(stats::runif(1, 0.1, 1), 2),
  prior_inclusion = function(p) {
    if (chance(0.5)) return(round(stats::runif(1, 0.05, 0.95), 2))
    call("beta_binomial", round(stats::runif(1, 0.5, 5), 1), round(stats::runif(1, 0.5, 5), 1))
  },
  n_temps = function(p) sample(1:4, 1),
  inverse_temperatures = function(p) {
    if (chance(0.2)) return("auto")
    c(1, round(sort(stats::runif(sample(0:3, 1), 0.2, 0.95), decreasing = TRUE), 2))
  },
  coef_scales = function(p) round(stats::runif(if (chance(0.5)) 1 else p, 0.2, 3), 2),
  beta_init = function(p) round(stats::rnorm(p, 0, 0.5), 2),
  thin = function(p) sample(1:5, 1),
  n_runs = function(p) sample(1:3, 1),
  large_jump_prob = function(p) round(stats::runif(1), 2),
  exchange_every = function(p) sample(1:5, 1),
  standardize = function(p) chance(0.5),
  keep_draws = function(p) chance(0.7),
  sigma_prior = function(p) {
    c(floor = round(stats::runif(1, 0.001, 0.1), 3), scale = round(stats::runif(1, 0.5, 2), 2))
  },
  threads = function(p) sample(1:2, 1),
  twin_threshold = function(p) if (chance(0.2)) NULL else round(stats::runif(1, 0.5, 0.99), 2),
  informed_jumps = function(p) chance(0.5),
  predictor_swaps = function(p) sample(0:3, 1),
  pair_swaps = function(p) sample(0:2, 1),
  model_moves = function(p) sample(0:3, 1),
  model_move_candidates = function(p) if (chance(0.5)) NULL else sample(2:5, 1),
  adaptive_scan = function(p) chance(0.5),
  nu_prior = function(p) {
    c(shape = round(stats::runif(1, 1, 5), 1), rate = round(stats::runif(1, 0.01, 1), 2))
  },
  rao_blackwell = function(p) chance(0.5),
  swap_every = function(p) sample(1:3, 1)
)

# Edges that only make sense for one argument: wrong names, orders or shapes of a valid value.
own_edges <- list(
  prior_inclusion = list(quote(beta_binomial(-1, 1)), quote(beta_binomial(0, 1)),
                         quote(beta_binomial(NA, 1)), quote(beta_binomial(Inf, Inf)),
                         quote(beta_binomial(1e-300, 1e300)), quote(beta_binomial("a")),
                         quote(beta_binomial(c(1, 2), 1)), quote(list(a = 1, b = 1))),
  inverse_temperatures = list(c(0.5, 1), c(1, 1, 1), c(1, 0), c(1, -0.5), c(1, NA), "Auto",
                              c(1, 1e-300), 1),
  sigma_prior = list(c(1, 2), c(scale = 1, floor = 0.01), c(floor = -1, scale = 1),
                     c(floor = 0, scale = 0), c(floor = 0.01), c(floor = NA, scale = 1)),
  nu_prior = list(c(2, 0.1), c(rate = 0.1, shape = 2), c(shape = 0, rate = 0), c(shape = 2)),
  beta_init = list(rep(1e300, 12), rep(NA, 12), c(1, 2, 3)),
  coef_scales = list(rep(0, 12), c(1, NA), rep(-1, 3)),
  n_temps = list(100, 0L, 3.5),
  thin = list(1e6, 0.5),
  twin_threshold = list(1, 0, -0.9)
)

# An edge value for argument `name`: its own edges, or a generic one.
draw_edge <- function(name) {
  if (!is.null(own_edges[[name]]) && chance(0.5)) return(pick(own_edges[[name]]))
  pick(generic_edges)
}

# A list element that may be NULL: x[name] <- list(NULL) keeps it.
set_arg <- function(args, name, value) {
  args[name] <- list(value)
  args
}

# n_iter, burn_in and max_iter. A chosen length (n_iter = NULL) runs 3000 iterations or more,
# so it is drawn only for tiny designs.
draw_length <- function(args, n, p, edgy) {
  if (n <= 15 && p <= 3 && chance(0.05)) {
    args <- set_arg(args, "n_iter", NULL)
    args$max_iter <- pick(list(3000, 6000, 2999, 3000.5))
    args$n_runs <- 2
    return(args)
  }
  n_iter <- sample(c(20:300, 1:5), 1)
  if (edgy && chance(0.3)) {
    n_iter <- pick(list(0, -1, NA, 1e300, 2.5, .Machine$integer.max, "100", 1e5, NaN,
                        c(100, 200)))
  }
  args$n_iter <- n_iter
  if (chance(0.3)) {
    count <- if (is.numeric(n_iter) && length(n_iter) == 1 && is.finite(n_iter)) n_iter else 100
    args <- set_arg(args, "burn_in",
                    pick(list(floor(count * stats::runif(1, 0, 0.9)), count - 1, count, 0)))
  }
  if (edgy && chance(0.15)) args <- set_arg(args, "burn_in", draw_edge("burn_in"))
  args
}

# Arguments for mom_pt(): some valid values and, in an edgy call, one to three edges.
draw_args <- function(n, p, edgy) {
  args <- list()
  for (name in names(valid_args)) {
    if (chance(0.2)) args <- set_arg(args, name, valid_args[[name]](p))
  }
  # The deprecated name is tried alone: it and exchange_every together are a separate edge.
  if (!is.null(args$swap_every) && !edgy) args$exchange_every <- NULL
  if (edgy) {
    for (name in sample(names(valid_args), sample(1:3, 1))) {
      args <- set_arg(args, name, draw_edge(name))
    }
    if (chance(0.05)) args$n_itr <- 100
  }
  args <- draw_length(args, n, p, edgy)
  if (is.null(args$n_runs) || (is.numeric(args$n_runs) && isTRUE(args$n_runs > 3))) {
    args$n_runs <- sample(1:3, 1)
  }
  args
}

# ---- drawing data --------------------------------------------------------------------------

# One predictor column of kind `kind`; values are rounded so that a reproducing call is short
# and exact.
make_column <- function(kind, n, previous) {
  z <- round(stats::rnorm(n), 2)
  switch(kind,
         normal = z,
         integer = sample(-3:5, n, replace = TRUE),
         logical = stats::runif(n) < 0.5,
         factor = factor(sample(c("a", "b", "c"), n, replace = TRUE)),
         character = sample(c("a", "b"), n, replace = TRUE),
         constant = rep(1.5, n),
         duplicate = if (is.null(previous)) z else previous,
         huge = z * 1e200,
         tiny = z * 1e-200,
         missing = replace(z, sample.int(n, min(n, 2)), NA),
         infinite = replace(z, sample.int(n, min(n, 1)), Inf),
         near_twin = if (is.numeric(previous)) previous + round(stats::rnorm(n, 0, 0.05), 2) else z)
}

clean_kinds <- c("normal", "normal", "normal", "integer", "logical", "near_twin", "factor")
dirty_kinds <- c("constant", "duplicate", "huge", "tiny", "missing", "infinite", "character")

# A data frame of p predictors x1..xp; `dirty` adds degenerate or invalid columns.
make_predictors <- function(n, p, dirty) {
  columns <- list()
  for (j in seq_len(p)) {
    kinds <- if (dirty && chance(0.3)) dirty_kinds else clean_kinds
    previous <- if (j > 1) columns[[j - 1]] else NULL
    columns[[paste0("x", j)]] <- make_column(pick(kinds), n, previous)
  }
  if (p == 0) return(data.frame(row.names = seq_len(n)))
  as.data.frame(columns)
}

# The response: a sparse linear signal with t noise, sometimes broken.
make_response <- function(frame, n, dirty) {
  numeric_cols <- Filter(is.numeric, frame)
  signal <- 0
  if (length(numeric_cols)) signal <- 0.8 * unname(as.matrix(numeric_cols)[, 1])
  signal[!is.finite(signal)] <- 0
  y <- round(signal + stats::rt(n, 4), 2)
  if (!dirty || !chance(0.4)) return(y)
  # Values beyond the integer range become NA, a dirty response like the others.
  as_integers <- suppressWarnings(as.integer(round(y)))
  pick(list(replace(y, 1, NA), replace(y, 1, Inf), rep(2, n), y * 1e200, y * 1e-200,
            as_integers, y > 0, factor(y > 0), as.character(y), y[-1], c(y, 1),
            replace(y, 1, NaN)))
}

# The matrix interface's x: a numeric matrix (names sometimes dropped or broken) or the frame.
as_design <- function(frame, dirty) {
  numeric_col <- function(col) is.numeric(col) || is.logical(col)
  if (!all(vapply(frame, numeric_col, TRUE))) {
    if (dirty && chance(0.3)) return(frame)
    frame <- Filter(numeric_col, frame)
  }
  if (chance(0.3)) return(frame)
  x <- as.matrix(frame)
  if (!ncol(x)) x <- matrix(numeric(0), nrow(frame), 0)
  if (ncol(x) && chance(0.15)) colnames(x) <- NULL
  if (dirty && !is.null(colnames(x))) {
    if (ncol(x) > 1 && chance(0.1)) colnames(x)[2] <- colnames(x)[1]
    if (chance(0.05)) colnames(x)[1] <- ""
  }
  x
}

formulas <- c("y ~ .", "y ~ .", "y ~ x1 + x2", "y ~ x1 * x2", "y ~ . + offset(x1)",
              "y ~ log(x2^2 + 1) + .", "y ~ 0 + .", "y ~ 1", "y ~ poly(x1, 2)",
              "y ~ x1 + I(x1^2)", "y ~ . - x1", "log(abs(y) + 1) ~ .", "y ~ x1:x2")

# Data, interface and arguments of one call.
draw_case <- function(id, seed) {
  set.seed(seed)
  dirty <- chance(0.3)
  # Most calls get data a fit can use, so that the methods are reached as well.
  n <- if (chance(0.08)) sample(0:4, 1) else sample(6:60, 1)
  p <- if (chance(0.06)) sample(0:1, 1) else sample(2:12, 1)
  frame <- make_predictors(n, p, dirty)
  interface <- pick(c("matrix", "matrix", "formula"))
  # The formulas transform x1 and x2; on other types R's own errors would crowd the report.
  if (interface == "formula") {
    for (j in intersect(c("x1", "x2"), names(frame))) frame[[j]] <- round(stats::rnorm(n), 2)
  }
  y <- make_response(frame, n, dirty)
  case <- list(id = id, seed = seed, interface = interface, edgy = chance(0.3))
  if (interface == "matrix") {
    case$x <- as_design(frame, dirty)
    case$y <- y
  } else {
    case$data <- frame
    case$data$y <- if (length(y) == n) y else rep_len(y, n)
    case$formula <- if (p >= 2) pick(formulas) else pick(c("y ~ .", "y ~ 1", "y ~ x1"))
  }
  # Per-predictor arguments fit the design's columns; a formula's factors make more of them.
  columns <- if (interface == "matrix") NCOL(case$x) else ncol(frame)
  case$args <- draw_args(n, columns, case$edgy)
  case <- draw_frame_args(case, n)
  case$methods <- draw_methods(case, frame)
  case
}

# Offsets, and the formula method's subset and na.action.
draw_frame_args <- function(case, n) {
  if (chance(0.15)) {
    off <- round(stats::rnorm(n), 2)
    if (case$edgy && chance(0.5)) off <- pick(list(off[-1], replace(off, 1, NA), "a", 1e300))
    case$args <- set_arg(case$args, "offset", off)
  }
  if (case$interface != "formula") return(case)
  if (chance(0.2)) {
    case$args$na.action <- as.name(pick(c("na.omit", "na.exclude", "na.fail", "na.pass")))
  }
  if (chance(0.1) && n > 3) case$args$subset <- pick(list(seq_len(n - 2), stats::runif(n) > 0.3))
  case
}

# ---- drawing method calls ------------------------------------------------------------------

# New data for predict() and augment(): rows of the fitted data, reordered, with extra, missing,
# mistyped or missing-valued columns, or not data at all.
draw_newdata <- function(case, frame) {
  rows <- frame[seq_len(min(nrow(frame), 5)), , drop = FALSE]
  if (case$interface == "matrix" && is.matrix(case$x)) {
    rows <- case$x[seq_len(min(nrow(case$x), 5)), , drop = FALSE]
  }
  if (!ncol(rows) || !nrow(rows)) return(pick(list(rows, NULL, 1:3)))
  framed <- as.data.frame(rows)
  switch(pick(c("same", "reversed", "short", "extra", "empty", "missing", "character",
                "all_na", "frame", "unnamed", "factors", "vector", "text", "list")),
         same = rows,
         reversed = rows[, rev(seq_len(ncol(rows))), drop = FALSE],
         short = rows[, -1, drop = FALSE],
         extra = cbind(rows, extra = 1),
         empty = rows[0, , drop = FALSE],
         missing = replace(framed, 1, list(replace(framed[[1]], 1, NA))),
         character = replace(framed, 1, list(as.character(framed[[1]]))),
         all_na = replace(framed, 1, list(rep(NA, nrow(framed)))),
         frame = framed,
         unnamed = unname(as.matrix(framed)),
         factors = replace(framed, 1, list(factor(framed[[1]]))),
         vector = 1:3,
         text = "a",
         list = list(x1 = 1))
}

# A method argument: mostly one of the valid values, sometimes an edge, so that most method
# calls get past their argument checks to the computation.
arg <- function(valid, edge) if (chance(0.85)) pick(valid) else pick(edge)

level_arg <- function() {
  arg(list(0.95, 0.5, 0.99, 0.1), list(0, 1, -1, NA, 2, 1e-300, c(0.5, 0.9), "a"))
}
count_arg <- function() arg(list(20, 1, 3, Inf), list(0, -1, NA, 2.5, "a", 1e300))

# Method calls on a fit: function name and argument list.
draw_methods <- function(case, frame) {
  names_pool <- c(names(frame)[seq_len(min(2, ncol(frame)))], "(Intercept)")
  group <- list(g = names(frame)[seq_len(min(2, ncol(frame)))])
  coef_arg <- function() {
    arg(list(names_pool[1], 1, c(1, 2), names_pool),
        list(0, -1, 100, NA, c(1, 1), "nope", TRUE, 2.5))
  }
  groups_arg <- function() arg(list(NULL, group), list(list("x1"), list(g = "nope"), "x1"))
  makers <- list(
    print = function() list(digits = arg(list(3, 1, 7), list(0, 22, -1, NA)), top = count_arg()),
    summary = function() {
      list(level = level_arg(), disagreement = arg(list(0.1, 0, 0.5, 1), list(-1, NA, Inf)),
           exchange_band = arg(list(c(0.2, 0.8), c(0, 1)),
                               list(c(0.8, 0.2), 0.5, c(-1, 2), c(NA, 1))),
           models = count_arg(), top = count_arg(), groups = groups_arg())
    },
    predict = function() {
      list(newdata = draw_newdata(case, frame),
           interval = arg(list("none", "credible", "confidence", "prediction"),
                          list("bogus", NA, c("none", "prediction"))),
           level = level_arg(), se.fit = arg(list(FALSE, TRUE), list(NA, 1)))
    },
    confint = function() list(parm = coef_arg(), level = level_arg()),
    as.matrix = function() {
      list(what = arg(list("coefficients", "scale", "nu", "inclusion", c("scale", "nu")),
                      list("bogus", NA, character(0))))
    },
    as.data.frame = function() list(what = arg(list("coefficients", "inclusion", "nu"), list(1))),
    top_models = function() list(n = count_arg(), hierarchical = arg(list(FALSE, TRUE), list(NA))),
    plot = function() {
      list(which = arg(list("inclusion", "running", c("inclusion", "running")), list("bogus")),
           type = arg(list("inclusion", "coefficients"), list("nope")),
           order = arg(list("inclusion", "column"), list(NA)),
           coefs = arg(list(NULL, NULL, names_pool[1], 1, c(1, 2)), list(0, -1, 100, NA, "nope")),
           top = count_arg(), level = level_arg(),
           scale = arg(list("original", "standardised"), list("x")))
    },
    "generics::tidy" = function() {
      list(conf.int = arg(list(FALSE, TRUE), list(NA)), conf.level = level_arg(),
           by = arg(list("coefficient", "term"), list("x")), groups = groups_arg())
    },
    "generics::glance" = function() list(disagreement = arg(list(0.1, 0, 1), list(-1, NA))),
    "generics::augment" = function() {
      list(newdata = if (chance(0.5)) draw_newdata(case, frame),
           interval = arg(list("confidence", "prediction", "none"), list("x")),
           conf.level = level_arg(), se_fit = arg(list(FALSE, TRUE), list(NA)))
    },
    term_inclusion = function() list(groups = groups_arg()),
    "posterior::as_draws_df" = function() {
      list(what = arg(list("coefficients", "inclusion", "scale"), list("x")))
    },
    "coda::as.mcmc.list" = function() {
      list(what = arg(list("inclusion", "coefficients", "scale"), list("x")))
    },
    "loo::loo" = function() list(),
    log_lik = function() list(), logLik = function() list(), vcov = function() list(),
    coef = function() list(), fitted = function() list(), residuals = function() list(),
    model.matrix = function() list(), model.frame = function() list(), nobs = function() list()
  )
  chosen <- sample(names(makers), sample(2:7, 1))
  lapply(chosen, function(fun) {
    args <- makers[[fun]]()
    # Half the time an argument is left out, so defaults are exercised too.
    list(fun = fun, args = args[stats::runif(length(args)) < 0.6])
  })
}

# ---- running a case ------------------------------------------------------------------------

# The expression of the fit, with the data as symbols in the evaluation environment.
fit_call <- function(case) {
  args <- case$args
  head <- list(quote(x), quote(y))
  if (case$interface == "formula") head <- list(stats::as.formula(case$formula), data = quote(data))
  as.call(c(list(quote(mom_pt)), head, args))
}

method_call <- function(step) {
  fun <- if (grepl("::", step$fun, fixed = TRUE)) str2lang(step$fun) else as.name(step$fun)
  as.call(c(list(fun, quote(fit)), step$args))
}

# Evaluates `expr`, printing its value when `show`, under an elapsed-time limit; returns the
# value or error, the warnings raised and the time taken.
evaluate <- function(expr, env, limit, show = FALSE) {
  caught <- list()
  started <- proc.time()[["elapsed"]]
  setTimeLimit(elapsed = limit, transient = TRUE)
  value <- withCallingHandlers(
    tryCatch({
      utils::capture.output(result <- eval(expr, env))
      if (show) utils::capture.output(print(result))
      result
    }, error = function(e) e),
    warning = function(w) {
      caught[[length(caught) + 1]] <<- w
      invokeRestart("muffleWarning")
    },
    message = function(m) invokeRestart("muffleMessage"))
  setTimeLimit(elapsed = Inf)
  list(value = value, warnings = caught, elapsed = proc.time()[["elapsed"]] - started)
}

# A finding: its kind, the step it came from, and a key without the numbers and quoted values
# that differ between otherwise identical messages.
finding <- function(kind, fun, message) {
  key <- gsub("[-+]?[0-9]+(\\.[0-9]+)?(e[-+]?[0-9]+)?", "#", message)
  key <- gsub("\"[^\"]*\"|'[^']*'", "'...'", key)
  list(kind = kind, fun = fun, message = message,
       key = paste(kind, fun, substr(key, 1, 160), sep = " | "))
}

# The message of an error with its numbers masked, to tally the errors that were fine.
error_pattern <- function(value) {
  if (!inherits(value, "error")) return(NULL)
  gsub("[-+]?[0-9]+(\\.[0-9]+)?(e[-+]?[0-9]+)?", "#", substr(conditionMessage(value), 1, 90))
}

# Findings from an error or warnings of one step.
condition_findings <- function(outcome, fun) {
  found <- list()
  value <- outcome$value
  if (inherits(value, "error")) {
    message <- conditionMessage(value)
    if (grepl("elapsed time limit", message)) {
      found <- list(finding("wrong answer", fun, "hit the time limit"))
    } else if (!inherits(value, "tevka_error")) {
      found <- list(finding("unclassed error", fun,
                            paste0("[", class(value)[1], "] ", message)))
    } else if (!grepl("`", message, fixed = TRUE)) {
      found <- list(finding("unclassed error", fun, paste("[no argument named]", message)))
    }
  }
  for (w in outcome$warnings) {
    # The loo package's Pareto-k diagnostics are its own, and expected from short fits.
    expected <- fun == "loo::loo" && grepl("Pareto", conditionMessage(w))
    if (!inherits(w, "tevka_warning") && !expected) {
      found[[length(found) + 1]] <- finding("foreign warning", fun,
                                            paste0("[", class(w)[1], "] ", conditionMessage(w)))
    }
  }
  found
}

bad_numbers <- function(x) is.numeric(x) && any(is.nan(x) | is.na(x))
bad_numbers_in <- function(x) {
  if (is.list(x)) return(any(vapply(x, bad_numbers, TRUE)))
  bad_numbers(x)
}

# Impossible or missing values in a fit.
check_fit <- function(fit, case, elapsed) {
  problems <- character(0)
  incl <- fit$inclusion
  if (bad_numbers(incl)) problems <- c(problems, "inclusion has NA/NaN")
  if (any(incl < 0 | incl > 1, na.rm = TRUE)) problems <- c(problems, "inclusion outside [0, 1]")
  if (bad_numbers(fit$inclusion_by_run)) problems <- c(problems, "inclusion_by_run has NA/NaN")
  if (bad_numbers(fit$coefficients)) problems <- c(problems, "coefficients have NA/NaN")
  if (any(is.infinite(fit$coefficients))) problems <- c(problems, "coefficients are infinite")
  if (any(is.nan(fit$fitted.values))) problems <- c(problems, "fitted values have NaN")
  sigma2 <- unlist(fit$draws$sigma2_draws)
  if (bad_numbers(sigma2) || any(sigma2 <= 0, na.rm = TRUE)) {
    problems <- c(problems, "sigma2 draws NA/NaN or not positive")
  }
  if (bad_numbers(unlist(fit$draws$nu_draws))) problems <- c(problems, "nu draws have NA/NaN")
  n_iter <- case$args$n_iter
  if (is.numeric(n_iter) && length(n_iter) == 1 && isTRUE(n_iter <= 300) &&
      !identical(case$args$inverse_temperatures, "auto") && elapsed > slow_fit) {
    problems <- c(problems, sprintf("fit with n_iter <= 300 took %.0f s", elapsed))
  }
  lapply(problems, function(m) finding("wrong answer", "mom_pt", m))
}

# Are the rows predicted for all there: the fit's own without rows left out, or new data with
# finite numbers only? Predictions for them must all be numbers.
complete_rows <- function(newdata, fit) {
  if (is.null(newdata)) return(is.null(fit$na.action))
  if (!is.data.frame(newdata) && !is.matrix(newdata)) return(FALSE)
  values <- as.list(as.data.frame(newdata))
  all(vapply(values, function(v) !anyNA(v) && (!is.numeric(v) || all(is.finite(v))), TRUE))
}

# Missing values in what a method returns where numbers are expected.
check_method <- function(value, step, fit) {
  fun <- step$fun
  complete_newdata <- complete_rows(step$args$newdata, fit)
  problem <- switch(fun,
    coef = , vcov = , confint = , logLik = , log_lik = , as.matrix = , model.matrix =
      if (bad_numbers(unclass(value))) "NA/NaN in the result",
    predict = if (complete_newdata && bad_numbers_in(value)) "NA/NaN predictions for complete rows",
    fitted = , residuals = if (any(is.nan(value))) "NaN in the result",
    top_models = if (bad_numbers(value$probability) || any(value$probability > 1 + 1e-12))
      "model probabilities NA/NaN or above 1",
    term_inclusion = if (bad_numbers(value$inclusion) ||
                         any(value$inclusion < 0 | value$inclusion > 1, na.rm = TRUE))
      "term inclusion NA/NaN or outside [0, 1]",
    # The intercept has no inclusion probability: its NA is by design.
    "generics::tidy" = if (bad_numbers(value$estimate) || bad_numbers(value$std.error) ||
                           bad_numbers(value$inclusion[value$term != "(Intercept)"]))
      "NA/NaN estimates, standard errors or inclusion",
    "generics::glance" = if (bad_numbers(unlist(Filter(is.numeric, value))))
      "NA/NaN statistics",
    "generics::augment" = if (complete_newdata && bad_numbers(value$.fitted))
      "NA/NaN .fitted for complete rows",
    summary = , print = if (any(grepl("NaN", utils::capture.output(print(value)))))
      "prints NaN",
    NULL)
  if (is.null(problem)) list() else list(finding("wrong answer", fun, problem))
}

# Runs the fit and the methods of a case up to step `upto` (all by default); returns the
# findings and, per step, whether it was fine.
run_case <- function(case, upto = Inf) {
  env <- new.env(parent = globalenv())
  env$x <- case$x
  env$y <- case$y
  env$data <- case$data
  set.seed(case$seed)
  outcome <- evaluate(fit_call(case), env, fit_time_limit)
  found <- condition_findings(outcome, "mom_pt")
  steps <- list(list(fun = "mom_pt", ok = inherits(outcome$value, "mom_pt"), n = length(found),
                     error = error_pattern(outcome$value)))
  if (!inherits(outcome$value, "mom_pt")) return(list(findings = found, steps = steps))
  fit <- outcome$value
  found <- c(found, check_fit(fit, case, outcome$elapsed))
  steps[[1]]$n <- length(found)
  env$fit <- fit
  for (i in seq_along(case$methods)) {
    if (i >= upto) break
    step <- case$methods[[i]]
    shown <- step$fun %in% c("summary", "print", "top_models", "term_inclusion")
    outcome <- evaluate(method_call(step), env, fit_time_limit, show = shown)
    step_found <- condition_findings(outcome, step$fun)
    if (!inherits(outcome$value, "error")) {
      step_found <- c(step_found, check_method(outcome$value, step, fit))
    }
    step_found <- lapply(step_found, function(f) c(f, list(step = i)))
    found <- c(found, step_found)
    steps[[length(steps) + 1]] <- list(fun = step$fun, ok = !inherits(outcome$value, "error"),
                                       n = length(step_found))
  }
  list(findings = found, steps = steps)
}

# ---- batches in child processes ------------------------------------------------------------

# Runs cases[from:to] in this process, saving each result as it finishes, so that a parent can
# tell which case killed the process.
run_batch <- function(cases_file, out_dir, from, to) {
  suppressPackageStartupMessages(library(tevka))
  grDevices::pdf(NULL)
  cases <- readRDS(cases_file)
  for (i in from:to) {
    result <- run_case(cases[[i]])
    saveRDS(result, file.path(out_dir, sprintf("%06d.rds", i)))
  }
  invisible(TRUE)
}

# Runs run_batch() in a fresh R process; FALSE if it died or hung.
run_child <- function(script, cases_file, out_dir, from, to, timeout) {
  if (requireNamespace("callr", quietly = TRUE)) {
    done <- tryCatch({
      callr::r(function(script, ...) {
        env <- new.env()
        sys.source(script, envir = env)
        env$run_batch(...)
      }, args = list(script, cases_file, out_dir, from, to), timeout = timeout)
      TRUE
    }, error = function(e) FALSE)
    return(done)
  }
  status <- system2("Rscript", c(shQuote(script), "--batch", shQuote(cases_file),
                                 shQuote(out_dir), from, to), stdout = FALSE, stderr = FALSE,
                    timeout = timeout)
  identical(as.integer(status), 0L)
}

# Runs every case in batches; a case whose child died is recorded as a crash (or hang) and
# the batch resumes after it.
run_all <- function(cases, script, work) {
  cases_file <- file.path(work, "cases.rds")
  saveRDS(cases, cases_file)
  crashes <- list()
  from <- 1
  while (from <= length(cases)) {
    to <- min(from + batch_size - 1, length(cases))
    started <- proc.time()[["elapsed"]]
    timeout <- (to - from + 1) * 3 * fit_time_limit
    ok <- run_child(script, cases_file, work, from, to, timeout)
    done <- file.exists(file.path(work, sprintf("%06d.rds", from:to)))
    if (!ok && !all(done)) {
      dead <- from - 1 + match(FALSE, done)
      hung <- proc.time()[["elapsed"]] - started >= timeout - 1
      crashes[[length(crashes) + 1]] <- list(case = dead, kind = if (hung) "hang" else "crash")
      from <- dead + 1
    } else {
      from <- to + 1
    }
    cat(sprintf("\r%d of %d calls", from - 1, length(cases)), file = stderr())
  }
  cat("\n", file = stderr())
  results <- lapply(seq_along(cases), function(i) {
    file <- file.path(work, sprintf("%06d.rds", i))
    if (file.exists(file)) readRDS(file)
  })
  list(results = results, crashes = crashes)
}

# ---- shrinking and reporting ---------------------------------------------------------------

# Does the case still give a finding with this key?
shows <- function(case, key, step) {
  found <- tryCatch(run_case(case, upto = step + 1)$findings, error = function(e) list())
  any(vapply(found, function(f) identical(f$key, key), TRUE))
}

# The case cut down to the fit and the method call of `step` (0 for the fit alone).
only_step <- function(case, step) {
  case$methods <- if (step > 0) case$methods[step] else list()
  case
}

# Drops arguments, method arguments, rows and columns while the finding stays.
shrink <- function(case, key, step) {
  case <- only_step(case, step)
  step <- min(step, 1)
  if (!shows(case, key, step)) return(NULL)
  candidates <- function(case) {
    out <- list()
    for (name in setdiff(names(case$args), "n_iter")) {
      out[[length(out) + 1]] <- within_args(case, name)
    }
    # n_iter = NULL would run thousands of iterations: a short valid length stands for it.
    if (!identical(case$args$n_iter, 50)) out[[length(out) + 1]] <- set_arg_of(case, "n_iter", 50)
    if (step > 0) {
      for (name in names(case$methods[[1]]$args)) {
        smaller <- case
        smaller$methods[[1]]$args[[name]] <- NULL
        out[[length(out) + 1]] <- smaller
      }
    }
    c(out, fewer_rows(case), fewer_columns(case))
  }
  repeat {
    better <- Find(function(smaller) shows(smaller, key, step), candidates(case))
    if (is.null(better)) return(case)
    case <- better
  }
}

within_args <- function(case, name) {
  case$args[[name]] <- NULL
  case
}

set_arg_of <- function(case, name, value) {
  case$args <- set_arg(case$args, name, value)
  case
}

# The first half of the rows, when the data have rows to lose and nothing is tied to them.
fewer_rows <- function(case) {
  if (!is.null(case$args$offset) || !is.null(case$args$subset)) return(list())
  n <- if (case$interface == "matrix") NROW(case$x) else nrow(case$data)
  if (n < 4 || (case$interface == "matrix" && length(case$y) != n)) return(list())
  keep <- seq_len(ceiling(n / 2))
  if (case$interface == "matrix") {
    case$x <- case$x[keep, , drop = FALSE]
    case$y <- case$y[keep]
  } else {
    case$data <- case$data[keep, , drop = FALSE]
  }
  list(case)
}

# The design without its last predictor (a formula that names it then fails otherwise, and
# the candidate is dropped).
fewer_columns <- function(case) {
  if (case$interface == "formula") {
    predictors <- setdiff(names(case$data), "y")
    if (length(predictors) < 2) return(list())
    case$data[[predictors[length(predictors)]]] <- NULL
    return(list(case))
  }
  if (NCOL(case$x) < 2) return(list())
  case$x <- case$x[, -NCOL(case$x), drop = FALSE]
  list(case)
}

deparse_value <- function(x) {
  paste(deparse(x, width.cutoff = 90, control = c("keepNA", "keepInteger", "niceNames",
                                                  "showAttributes")), collapse = "\n")
}

# R code that reproduces the finding of a (shrunk) case.
repro_code <- function(case) {
  lines <- "library(tevka)"
  if (case$interface == "matrix") {
    lines <- c(lines, paste("x <-", deparse_value(case$x)), paste("y <-", deparse_value(case$y)))
  } else {
    lines <- c(lines, paste("data <-", deparse_value(case$data)))
  }
  fit_text <- paste(deparse(fit_call(case), width.cutoff = 90, control = c("keepNA",
                    "keepInteger", "niceNames")), collapse = "\n")
  lines <- c(lines, sprintf("set.seed(%d)", case$seed), paste("fit <-", fit_text))
  for (step in case$methods) {
    lines <- c(lines, paste(deparse(method_call(step), width.cutoff = 90), collapse = "\n"))
  }
  paste(lines, collapse = "\n")
}

# The child process that shrinks one finding; the unshrunk case when that child dies.
shrink_in_child <- function(script, case, key, step) {
  if (!requireNamespace("callr", quietly = TRUE)) return(only_step(case, step))
  shrunk <- tryCatch(callr::r(function(script, case, key, step) {
    env <- new.env()
    sys.source(script, envir = env)
    suppressPackageStartupMessages(library(tevka))
    grDevices::pdf(NULL)
    env$shrink(case, key, step)
  }, args = list(script, case, key, step), timeout = 600), error = function(e) NULL)
  if (is.null(shrunk)) only_step(case, step) else shrunk
}

case_size <- function(case) {
  cells <- if (case$interface == "matrix") length(case$x) + length(case$y) else length(case$data)
  cells + 10 * length(case$args)
}

# Occurrences of each finding key, with the smallest case that shows it.
collect_findings <- function(cases, run) {
  catalogue <- list()
  note <- function(key, kind, message, case, step) {
    entry <- catalogue[[key]]
    if (is.null(entry)) {
      entry <- list(kind = kind, message = message, count = 0, case = case, step = step)
    }
    entry$count <- entry$count + 1
    if (case_size(case) < case_size(entry$case)) {
      entry$case <- case
      entry$step <- step
      entry$message <- message
    }
    catalogue[[key]] <<- entry
  }
  for (i in seq_along(run$results)) {
    for (f in run$results[[i]]$findings) {
      note(f$key, f$kind, f$message, cases[[i]], if (is.null(f$step)) 0 else f$step)
    }
  }
  for (crash in run$crashes) {
    case <- cases[[crash$case]]
    note(paste(crash$kind, crash$case), crash$kind, paste("R died:", crash$kind), case,
         length(case$methods))
  }
  catalogue
}

# Per-step tallies: calls of each function that were fine, and that gave a finding.
tally <- function(run, catalogue) {
  steps <- unlist(lapply(run$results, function(r) r$steps), recursive = FALSE)
  funs <- vapply(steps, function(s) s$fun, "")
  outcome <- ifelse(vapply(steps, function(s) s$n > 0, TRUE), "finding",
                    ifelse(vapply(steps, function(s) s$ok, TRUE), "result", "classed error"))
  kinds <- vapply(catalogue, function(e) e$kind, "")
  counts <- vapply(catalogue, function(e) e$count, 0)
  fine_errors <- unlist(lapply(steps, function(s) if (s$n == 0) s$error))
  list(steps = table(funs, outcome), kinds = tapply(counts, kinds, sum),
       errors = utils::head(sort(table(fine_errors), decreasing = TRUE), 15))
}

report <- function(run, catalogue, cases, script, elapsed) {
  counts <- tally(run, catalogue)
  cat(sprintf("\n%d calls of mom_pt() in %.0f s; outcomes of every step:\n", length(cases),
              elapsed))
  print(counts$steps)
  cat("\nThe commonest classed errors of mom_pt(), to show how far the calls get:\n")
  print(data.frame(count = as.vector(counts$errors), row.names = names(counts$errors)))
  cat("\nFinding occurrences by kind:\n")
  print(counts$kinds)
  kinds <- c("crash", "hang", "unclassed error", "wrong answer", "foreign warning")
  ranking <- order(match(vapply(catalogue, function(e) e$kind, ""), kinds),
                   -vapply(catalogue, function(e) e$count, 0))
  catalogue <- catalogue[ranking]
  shown <- if (length(catalogue) > max_findings) sprintf(", the first %d:", max_findings) else ":"
  cat(sprintf("\n%d distinct findings%s\n", length(catalogue), shown))
  for (i in seq_len(min(length(catalogue), max_findings))) {
    entry <- catalogue[[i]]
    cat(sprintf("\n[%d] %s (%d times): %s\n", i, entry$kind, entry$count, entry$message))
    case <- entry$case
    if (!entry$kind %in% c("crash", "hang")) {
      case <- shrink_in_child(script, entry$case, names(catalogue)[i], entry$step)
    }
    cat(repro_code(case), "\n")
  }
}

# The path of this script, for the child processes.
script_path <- function() {
  args <- commandArgs(trailingOnly = FALSE)
  file <- sub("^--file=", "", args[grep("^--file=", args)])
  normalizePath(file[1])
}

main <- function() {
  args <- commandArgs(trailingOnly = TRUE)
  if (length(args) && args[1] == "--batch") {
    run_batch(args[2], args[3], as.integer(args[4]), as.integer(args[5]))
    return(invisible())
  }
  n_calls <- if (length(args) >= 1) as.integer(args[1]) else 2000L
  seed <- if (length(args) >= 2) as.integer(args[2]) else 1L
  script <- script_path()
  work <- tempfile("fuzz-interface-")
  dir.create(work)
  suppressPackageStartupMessages(library(tevka))
  started <- proc.time()[["elapsed"]]
  # Each case gets its own seed, so a case reproduces without the ones before it.
  set.seed(seed)
  seeds <- sample.int(.Machine$integer.max, n_calls)
  cases <- lapply(seq_len(n_calls), function(i) draw_case(i, seeds[i]))
  run <- run_all(cases, script, work)
  catalogue <- collect_findings(cases, run)
  report(run, catalogue, cases, script, proc.time()[["elapsed"]] - started)
  unlink(work, recursive = TRUE)
}

if (sys.nframe() == 0L) main()
