# Argument checks of the fitting function and of the methods of a fit. Each
# names the argument and says what was wrong; the native routine's own checks
# remain as the last line.

describe <- function(value) {
  if (is.null(value)) return("NULL")
  if (length(value) != 1) {
    kind <- if (is.atomic(value)) paste(typeof(value), "vector") else class(value)[1]
    article <- if (grepl("^[aeiou]", kind)) "an" else "a"
    return(sprintf("%s %s of length %d", article, kind, length(value)))
  }
  if (is.character(value)) return(sprintf("\"%s\"", value))
  format(value)
}

# Arguments caught by `...` that the calling function does not use. They are
# named without being evaluated (`weights = cyl` is reported as unused, not as
# "object 'cyl' not found"), and the message lists the arguments that exist.
check_no_dots <- function(...) {
  if (...length() == 0) return(invisible())
  names <- names(substitute(list(...)))[-1]
  if (is.null(names)) names <- rep("", ...length())
  shown <- ifelse(names == "", "an unnamed argument", quote_names(names, collapse = NULL))
  caller <- sys.function(sys.parent())
  known <- setdiff(names(formals(caller)), "...")
  stop_arg("Unused %s: %s. The arguments are %s.", plural(length(shown), "argument"),
           paste(shown, collapse = ", "), quote_names(known))
}

# Common regression arguments that mom_pt() deliberately lacks.
check_unsupported <- function(...) {
  names <- names(substitute(list(...)))[-1]
  unsupported <- c(weights = "observation weights")
  asked <- intersect(names, names(unsupported))
  if (length(asked)) {
    stop_arg("`%s` is not supported: mom_pt() fits the model without %s.", asked[1],
             unsupported[[asked[1]]])
  }
}

check_number <- function(value, name) {
  if (!is.numeric(value) || length(value) != 1 || is.na(value) || !is.finite(value)) {
    stop_arg("`%s` must be a single finite number, not %s.", name, describe(value))
  }
}

check_positive <- function(value, name) {
  check_number(value, name)
  if (value <= 0) stop_arg("`%s` must be positive, not %s.", name, format(value))
}

# Degrees of freedom: NULL (learnt), positive, and Inf (normal errors) allowed.
check_nu <- function(nu) {
  if (is.null(nu)) return(invisible())
  if (!is.numeric(nu) || length(nu) != 1 || is.na(nu) || !(nu > 0)) {
    stop_arg(
      "`nu` must be NULL (learnt from the data), a single positive number or Inf (normal errors), not %s.", # nolint: line_length_linter.
      describe(nu))
  }
}

# c(shape = , rate = ) of the Gamma prior of learnt degrees of freedom, both
# positive and finite.
check_nu_prior <- function(value) {
  if (!is.numeric(value) || length(value) != 2 || anyNA(value) || any(!is.finite(value)) ||
      !setequal(names(value), c("shape", "rate"))) {
    stop_arg("`nu_prior` must be a named numeric vector c(shape = , rate = ), not %s.",
             describe(value))
  }
  if (any(value <= 0)) {
    stop_arg("`nu_prior` needs a positive shape and rate, not shape = %s, rate = %s.",
             format(value[["shape"]]), format(value[["rate"]]))
  }
  value[c("shape", "rate")]
}

# c(floor = , scale = ) of the error scale's prior, as multiples of the
# response's robust spread: 0 <= floor < scale.
check_sigma_prior <- function(value) {
  if (!is.numeric(value) || length(value) != 2 || anyNA(value) || any(!is.finite(value)) ||
      !setequal(names(value), c("floor", "scale"))) {
    stop_arg("`sigma_prior` must be a named numeric vector c(floor = , scale = ), not %s.",
             describe(value))
  }
  if (value[["floor"]] < 0 || value[["scale"]] <= value[["floor"]]) {
    stop_arg("`sigma_prior` needs 0 <= floor < scale, not floor = %s, scale = %s.",
             format(value[["floor"]]), format(value[["scale"]]))
  }
  value
}

check_open_unit <- function(value, name) {
  check_number(value, name)
  if (value <= 0 || value >= 1) {
    stop_arg("`%s` must lie strictly between 0 and 1, not %s.", name, format(value))
  }
}

check_probability <- function(value, name) {
  check_number(value, name)
  if (value < 0 || value > 1) stop_arg("`%s` must lie in [0, 1], not %s.", name, format(value))
}

check_flag <- function(value, name) {
  if (!is.logical(value) || length(value) != 1 || is.na(value)) {
    stop_arg("`%s` must be TRUE or FALSE, not %s.", name, describe(value))
  }
}

# A whole number from `min` to `max`, returned as an integer.
check_count <- function(value, name, min, max = .Machine$integer.max) {
  check_number(value, name)
  if (value != round(value)) stop_arg("`%s` must be a whole number, not %s.", name, format(value))
  if (value < min) stop_arg("`%s` must be at least %d, not %s.", name, min, format(value))
  if (value > max) stop_arg("`%s` must be at most %d, not %s.", name, max, format(value))
  as.integer(value)
}

# A prior's scale (`spike_sd`, `tau`): positive, and within `limit` of 1 in
# both directions, beyond which its square under- or overflows and every
# probability becomes NaN or 0.
check_prior_scale <- function(value, name, limit = 1e150) {
  check_positive(value, name)
  if (value < 1 / limit || value > limit) {
    stop_arg("`%s` must lie between %s and %s, not %s: its square would under- or overflow.",
             name, format(1 / limit), format(limit), format(value))
  }
}

# The `digits` of a print method: a whole number from 1 to 22, as format()
# takes.
check_digits <- function(digits) check_count(digits, "digits", min = 1, max = 22)

# A start `beta` (on the sampler's scale) whose fit lies more than `reach`
# times the response's spread from the data: the chains, whose steps are of
# the size the data support, would not walk back from there in any run
# length, and every inclusion probability would stay where it started.
check_start <- function(beta, xs, ys, reach = 1000) {
  distance <- sqrt(mean(drop(xs %*% beta)^2)) / robust_spread(ys)
  if (distance > reach) {
    stop_arg("`beta_init` puts the fit %s times the response's spread away from the data, too far for the chains to come back from; start nearer (the default, all zero, is the model without predictors).", # nolint: line_length_linter.
             format(signif(distance, 2)))
  }
  beta
}

# A fixed error variance more than `reach` times smaller or larger than the
# response's variance `y_variance` (both on the sampler's scale): the
# likelihood is then so sharp or so flat that the chains cannot move, or
# nothing the data say counts.
check_fixed_scale <- function(sigma2_internal, sigma2, y_variance, reach = 1e20) {
  ratio <- sigma2_internal / y_variance
  if (ratio < 1 / reach || ratio > reach) {
    stop_arg("`sigma2` = %s is %s times the variance of the response; give an error variance on the response's scale, or leave `sigma2 = NULL` to learn it.", # nolint: line_length_linter.
             format(signif(sigma2, 3)), format(signif(ratio, 2)))
  }
}

# Two numbers `low` <= `high` in [0, 1].
check_band <- function(value, name) {
  if (!is.numeric(value) || length(value) != 2 || anyNA(value) || any(value < 0 | value > 1) ||
      value[1] > value[2]) {
    stop_arg("`%s` must be two numbers in [0, 1], the lower first, not %s.", name,
             describe(value))
  }
}

# Values whose size is beyond `limit` of 1 either way: their variance
# overflows or underflows and every scale derived from them with it.
check_magnitude <- function(values, name, limit = 1e150) {
  size <- max(abs(values))
  if (size > limit) {
    stop_arg("%s has values as large as %s; rescale it (other units): sizes beyond %s overflow when squared.", # nolint: line_length_linter.
             name, format(signif(size, 3)), format(limit))
  }
  if (size > 0 && size < 1 / limit) {
    stop_arg("%s has no value larger than %s in size; rescale it (other units): sizes below %s underflow when squared.", # nolint: line_length_linter.
             name, format(signif(size, 3)), format(1 / limit))
  }
}

check_ladder <- function(temps, n_temps) {
  if (!is.numeric(temps) || anyNA(temps)) {
    stop_arg("`inverse_temperatures` must be numeric without missing values.")
  }
  if (!length(temps)) stop_arg("`inverse_temperatures` must not be empty.")
  if (length(temps) > max_chains) {
    stop_arg("`inverse_temperatures` may have at most %d values, not %d.", max_chains,
             length(temps))
  }
  if (length(temps) != n_temps) {
    stop_arg("`inverse_temperatures` has %d values but `n_temps` is %d.", length(temps), n_temps)
  }
  bad <- which(!(temps > 0 & temps <= 1))
  if (length(bad)) {
    stop_arg("`inverse_temperatures` must lie in (0, 1]; element %d is %s.", bad[1],
             format(temps[bad[1]]))
  }
  if (temps[1] != 1) {
    stop_arg("`inverse_temperatures[1]` must be 1, not %s: the first chain is the one recorded.",
             format(temps[1]))
  }
}

check_per_coefficient <- function(value, p, name, positive) {
  if (!is.numeric(value) || anyNA(value) || any(!is.finite(value))) {
    stop_arg("`%s` must be numeric and finite.", name)
  }
  if (length(value) == 1) value <- rep(value, p)
  if (length(value) != p) {
    stop_arg("`%s` must have one value per predictor (%d), not %d.", name, p, length(value))
  }
  if (positive && any(value <= 0)) stop_arg("`%s` must be positive.", name)
  as.numeric(value)
}

# One of `choices`, given as a single string (partial matching as in
# match.arg); the full vector of choices stands for the first.
check_choice <- function(value, choices, name) {
  if (identical(value, choices)) return(choices[1])
  position <- if (is.character(value) && length(value) == 1) pmatch(value, choices) else NA
  if (is.na(position)) {
    stop_arg("`%s` must be one of %s, not %s.", name, quote_names(choices, "\""),
             describe(value))
  }
  choices[position]
}

# Any of `choices` (partial matching, several allowed, as in match.arg); the
# full vector of choices stands for all of them.
check_choices <- function(value, choices, name = deparse(substitute(value))) {
  if (identical(value, choices)) return(choices)
  positions <- if (is.character(value) && length(value) && !anyNA(value)) {
    pmatch(value, choices, duplicates.ok = TRUE)
  } else {
    NA
  }
  if (anyNA(positions)) {
    stop_arg("`%s` must be any of %s, not %s.", name, quote_names(choices, "\""),
             describe(if (is.character(value)) value[is.na(positions)][1] else value))
  }
  choices[positions]
}

# Numeric predictors as a double matrix with column names: a matrix without
# them gets positional_names(), and otherwise every column needs a name of
# its own, which is how coef() labels it and predict() finds it. Missing and
# non-finite values are reported with the rows they are in (missing values
# are let through for new data, whose predictions are then NA).
as_design_matrix <- function(x, name = "x", allow_missing = FALSE) {
  if (is.data.frame(x)) {
    numeric_cols <- vapply(x, function(col) is.numeric(col) || is.logical(col), logical(1))
    if (!all(numeric_cols)) {
      bad <- sum(!numeric_cols)
      stop_arg("`%s` must hold numeric predictors; %s %s %s not numeric. Use the formula method to expand factors.", # nolint: line_length_linter.
               name, plural(bad, "column"), quote_names(names(x)[!numeric_cols]),
               plural(bad, "is", "are"))
    }
    x <- as.matrix(x)
  }
  if (is.vector(x) && (is.numeric(x) || is.logical(x))) x <- matrix(x, ncol = 1)
  if (!is.matrix(x) || !(is.numeric(x) || is.logical(x))) {
    kind <- if (is.matrix(x)) {
      sprintf("a %s matrix", typeof(x))
    } else {
      sprintf("an object of class %s", class(x)[1])
    }
    stop_arg("`%s` must be a numeric matrix or a data frame of numeric columns, not %s.", name,
             kind)
  }
  storage.mode(x) <- "double"
  if (ncol(x) == 0) stop_arg("`%s` has no predictors to select from.", name)
  if (is.null(colnames(x))) colnames(x) <- positional_names(ncol(x))
  check_column_names(colnames(x), name)
  if (!allow_missing) report_bad_rows(x, name)
  x
}

# The names of the columns of a predictor matrix that has none: x1, x2, ...
positional_names <- function(p) paste0("x", seq_len(p))

check_column_names <- function(names, name) {
  unnamed <- which(is.na(names) | names == "")
  if (length(unnamed)) {
    stop_arg("`%s` has %d %s without a name (%s); give every column a unique name.", name,
             length(unnamed), plural(length(unnamed), "column"), row_list(unnamed, "column"))
  }
  repeated <- unique(names[duplicated(names)])
  if (length(repeated)) {
    stop_arg("`%s` has duplicated column names: %s; give every column a unique name.", name,
             quote_some_names(repeated))
  }
}

# With at least as many predictors as observations, centring and the error
# scale take two of the n degrees of freedom and the predictors can fit the
# rest exactly: with fewer than 5 observations nothing is left to tell an
# effect from noise, and the answer would be the prior.
check_enough_observations <- function(n, p) {
  if (p >= n && n < 5) {
    stop_arg("At least 5 observations (rows of `x` and `y`) are needed with %d predictors, not %d: with fewer, the data cannot tell any predictor's effect from noise.", # nolint: line_length_linter.
             p, n)
  }
}

as_response <- function(y, n) {
  if (is.matrix(y) && ncol(y) == 1) y <- drop(y)
  if (!(is.numeric(y) || is.logical(y)) || !is.null(dim(y))) {
    stop_arg("`y` must be a numeric vector, not %s.", class(y)[1])
  }
  if (length(y) != n) stop_arg("`y` has %d values but `x` has %d rows.", length(y), n)
  if (n < 3) stop_arg("At least 3 observations (rows of `x` and `y`) are needed, not %d.", n)
  y <- as.double(y)
  report_bad_rows(matrix(y), "y")
  y
}

report_bad_rows <- function(m, name) {
  missing <- which(rowSums(is.na(m)) > 0)
  if (length(missing)) {
    stop_arg("`%s` has missing values in %d %s (%s%s); remove or impute them before fitting.",
             name, length(missing), plural(length(missing), "row"), row_list(missing),
             columns_with(is.na(m), m))
  }
  infinite <- which(rowSums(!is.finite(m)) > 0)
  if (length(infinite)) {
    stop_arg("`%s` has infinite values in %d %s (%s%s).", name, length(infinite),
             plural(length(infinite), "row"), row_list(infinite),
             columns_with(!is.finite(m), m))
  }
}

# " in column `a`, `log(z)`" for the named columns where `bad` holds, so that
# a transformation in a formula that produced the values is named too.
columns_with <- function(bad, m) {
  if (is.null(colnames(m))) return("")
  columns <- colnames(m)[colSums(bad) > 0]
  sprintf(" in %s %s", plural(length(columns), "column"), quote_names(columns))
}

# Categorical predictors of a model frame need two levels to be expanded.
check_factor_levels <- function(frame) {
  predictors <- frame[-1]
  categorical <- vapply(predictors, function(v) is.factor(v) || is.character(v) || is.logical(v),
                        logical(1))
  levels <- vapply(predictors, function(v) length(unique(v[!is.na(v)])), integer(1))
  single <- names(predictors)[categorical & levels < 2]
  if (length(single)) {
    n <- length(single)
    stop_arg("%s %s %s a single level; remove %s from the formula.", plural(n, "Factor"),
             quote_names(single), plural(n, "has", "have"), plural(n, "it", "them"))
  }
}

# "rows 2, 5, 9" (at most five of them, then "...").
row_list <- function(rows, what = "row") {
  shown <- paste(utils::head(rows, 5), collapse = ", ")
  if (length(rows) > 5) shown <- paste0(shown, ", ...")
  paste(plural(length(rows), what), shown)
}

# How many predictors a method shows: a whole number of at least 1, or Inf
# for all of them.
check_top <- function(top) {
  if (identical(top, Inf)) return(top)
  if (!is.numeric(top) || length(top) != 1 || is.na(top) || !is.finite(top) || top < 1 ||
      top != round(top)) {
    stop_arg("`top` must be a positive whole number, or Inf for all, not %s.", describe(top))
  }
  top
}

# An offset: NULL for none, or one finite number per observation (the formula
# method's missing values have been dealt with by `na.action` already).
check_offset <- function(offset, n) {
  if (is.null(offset)) return(NULL)
  values <- offset_values(offset)
  if (is.null(values) || length(values) != n) {
    stop_arg("`offset` must be a numeric vector with one value per observation (%d), not %s.", n,
             describe(offset))
  }
  if (!all(is.finite(values))) {
    stop_arg("`offset` has %d missing or infinite %s; remove those observations or give them a value.", # nolint: line_length_linter.
             sum(!is.finite(values)), plural(sum(!is.finite(values)), "value"))
  }
  values
}

# An offset's numbers as doubles (one in I(), as lm() takes it, too); NULL
# for anything else, a Date or a factor among them.
offset_values <- function(offset) {
  if (inherits(offset, "AsIs")) offset <- unclass(offset)
  if (!is.numeric(offset) || is.object(offset)) return(NULL)
  as.double(offset)
}
