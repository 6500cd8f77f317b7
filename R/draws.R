# The recorded posterior draws of a fit on the original scale: coefficient
# draws (the intercept of every draw included), the error scale and degrees of
# freedom, their matrix and data-frame forms, and conversion to the posterior
# package's draws formats.

# Stops unless the fit kept its coefficient draws; `what` says what needed them.
require_draws <- function(fit, what) {
  if (is.null(fit$draws$beta_draws)) {
    stop_arg(
      "%s need%s the coefficient draws, which this fit did not keep. Refit with `keep_draws = TRUE` (the default).", # nolint: line_length_linter.
      what, if (grepl("s$", what)) "" else "s")
  }
}

# Sampler-scale coefficients (draws by predictors) and intercepts (one per
# draw) to the original scale, the intercept first.
to_original_scale <- function(beta, level, scaling, names) {
  slopes <- sweep(beta, 2L, scaling$y_scale / scaling$x_scale, "*", check.margin = FALSE)
  intercept <- original_intercept(level, drop(slopes %*% scaling$x_center), scaling)
  out <- cbind(intercept, slopes)
  dimnames(out) <- list(NULL, c("(Intercept)", names))
  out
}

# Draws of the coefficients at `positions` (1 the intercept, j + 1 the j-th
# predictor) on the original scale, runs stacked. Only the slopes asked for
# are converted, unless the intercept is asked for: it needs every slope.
coefficient_draws_at <- function(fit, positions) {
  require_draws(fit, "Coefficient draws")
  names <- c("(Intercept)", names(fit$inclusion))
  s <- fit$scaling
  out <- do.call(rbind, Map(function(beta, level) {
    if (any(positions == 1)) {
      return(to_original_scale(beta, level, s, names[-1])[, positions, drop = FALSE])
    }
    slopes <- positions - 1
    sweep(beta[, slopes, drop = FALSE], 2L, s$y_scale / s$x_scale[slopes], "*",
          check.margin = FALSE)
  }, fit$draws$beta_draws, fit$draws$intercept_draws))
  colnames(out) <- names[positions]
  out
}

# Coefficient draws of every run on the original scale, one matrix per run.
coefficient_draws_by_run <- function(fit) {
  require_draws(fit, "Coefficient draws")
  names <- names(fit$inclusion)
  Map(to_original_scale, fit$draws$beta_draws, fit$draws$intercept_draws,
      MoreArgs = list(scaling = fit$scaling, names = names))
}

# The draws whose mean is the fit's inclusion probabilities, one matrix per
# run: the Rao-Blackwellised ones when the fit has them (see
# conditional_inclusion_draws()), else the probabilities given each value.
inclusion_estimate_draws <- function(draws) {
  if (!is.null(draws$conditional_pip_draws)) draws$conditional_pip_draws else draws$pip_draws
}

# Those draws of every run, columns named by predictor.
inclusion_draws_by_run <- function(fit) {
  lapply(inclusion_estimate_draws(fit$draws), function(d) {
    colnames(d) <- names(fit$inclusion)
    d
  })
}

# Draws of the error scale sigma in units of y, one single-column matrix per
# run; NULL when the scale was fixed.
scale_draws_by_run <- function(fit) {
  if (is.null(fit$draws$sigma2_draws)) return(NULL)
  lapply(fit$draws$sigma2_draws, function(s2) {
    matrix(sqrt(s2) * fit$scaling$y_scale, ncol = 1, dimnames = list(NULL, "sigma"))
  })
}

# The error scale sigma in units of y as one number: its posterior mean when
# it was learnt, its value when fixed.
sigma_estimate <- function(fit) {
  sigma <- scale_draws_by_run(fit)
  if (is.null(sigma)) sqrt(fit$settings$sigma2_original) else mean(unlist(sigma))
}

# Draws of the degrees of freedom nu, one single-column matrix per run; NULL
# when nu was fixed.
nu_draws_by_run <- function(fit) {
  if (is.null(fit$draws$nu_draws)) return(NULL)
  lapply(fit$draws$nu_draws, matrix, ncol = 1, dimnames = list(NULL, "nu"))
}

# The error scale sigma in units of y at every recorded draw, runs stacked as
# in as.matrix(): the learnt draws, or the fixed value repeated.
error_scale_draws <- function(fit) {
  learnt <- scale_draws_by_run(fit)
  if (!is.null(learnt)) return(unlist(learnt, use.names = FALSE))
  rep(sqrt(fit$settings$sigma2_original), recorded_draw_count(fit))
}

# The degrees of freedom of every recorded draw, likewise.
nu_draws <- function(fit) {
  learnt <- fit$draws$nu_draws
  if (!is.null(learnt)) return(unlist(learnt))
  rep(fit$settings$nu, recorded_draw_count(fit))
}

# Recorded draws of all runs together.
recorded_draw_count <- function(fit) sum(vapply(fit$draws$pip_draws, nrow, 0L))

# The draws asked for by `what`, one matrix per run: coefficients, the error
# scale `sigma` and the degrees of freedom `nu` (each when it was learnt)
# and/or inclusion probabilities (named "inclusion[<predictor>]").
draws_by_run <- function(fit, what) {
  what <- check_choices(what, c("coefficients", "scale", "nu", "inclusion"))
  parts <- list()
  if ("coefficients" %in% what) parts$coefficients <- coefficient_draws_by_run(fit)
  if ("scale" %in% what) parts$scale <- scale_draws_by_run(fit)
  if ("nu" %in% what) parts$nu <- nu_draws_by_run(fit)
  if ("inclusion" %in% what) {
    parts$inclusion <- lapply(inclusion_draws_by_run(fit), function(d) {
      colnames(d) <- sprintf("inclusion[%s]", colnames(d))
      d
    })
  }
  parts <- parts[!vapply(parts, is.null, TRUE)]
  if (!length(parts)) {
    stop_arg("This fit recorded no draws of %s: %s.", quote_names(what, "\""),
             "the error scale (`sigma2`) and the degrees of freedom (`nu`) have draws only when they are learnt, the coefficients only with `keep_draws = TRUE`") # nolint: line_length_linter.
  }
  lapply(seq_along(fit$draws$pip_draws), function(r) {
    do.call(cbind, lapply(parts, `[[`, r))
  })
}

# The iteration numbers of the recorded draws within a run.
recorded_iterations <- function(fit) {
  s <- fit$settings
  s$burn_in + s$thin * seq_len(nrow(fit$draws$pip_draws[[1]]))
}

#' Posterior draws of a fit
#'
#' All recorded draws of a [mom_pt()] fit, runs stacked one after another.
#' Coefficients are on the original scale, the intercept first (a parameter
#' with a flat prior, sampled with the slopes); `sigma` is the error
#' scale in units of the response (when it was learnt, the default); `nu` the
#' degrees of freedom of the errors (when they were learnt, with `nu = NULL`);
#' inclusion draws are, at each recorded draw, the inclusion probabilities
#' given the rest (with `rao_blackwell = TRUE`, the default; else given each
#' value), named `inclusion[<predictor>]`.
#'
#' `posterior::as_draws_df()` and `posterior::as_draws_array()` (methods
#' registered when the posterior package is installed) treat each run as a
#' chain, so [posterior::summarise_draws()] and bayesplot's `mcmc_*()` plots
#' work on a fit directly.
#'
#' @param x A fit returned by [mom_pt()].
#' @param what Any of `"coefficients"`, `"scale"`, `"nu"` and `"inclusion"`;
#'   by default the coefficients and, when they were learnt, the error scale
#'   and the degrees of freedom.
#' @param row.names,optional Ignored; present for compatibility with the
#'   generic.
#' @param ... Unused.
#' @return `as.matrix()`: a numeric matrix, one row per recorded draw and one
#'   column per variable. `as.data.frame()`: the same draws with the columns
#'   `.run` and `.iteration` (the iteration of the run the draw was recorded
#'   at) in front. `as_draws_df()`, `as_draws_array()`: posterior's formats.
#' @examples
#' set.seed(1)
#' fit <- mom_pt(stack.loss ~ ., data = stackloss, n_iter = 600, burn_in = 200)
#' head(as.matrix(fit))
#' head(as.data.frame(fit, what = c("coefficients", "inclusion")))
#' if (requireNamespace("posterior", quietly = TRUE)) {
#'   posterior::summarise_draws(posterior::as_draws_df(fit))
#' }
#' @export
as.matrix.mom_pt <- function(x, what = c("coefficients", "scale", "nu"), ...) {
  check_no_dots(...)
  do.call(rbind, draws_by_run(x, what))
}

#' @rdname as.matrix.mom_pt
#' @export
as.data.frame.mom_pt <- function(x, row.names = NULL, optional = FALSE,
                                 what = c("coefficients", "scale", "nu"), ...) {
  check_no_dots(...)
  by_run <- draws_by_run(x, what)
  iterations <- recorded_iterations(x)
  out <- data.frame(.run = rep(seq_along(by_run), each = length(iterations)),
                    .iteration = rep(iterations, length(by_run)))
  cbind(out, as.data.frame(do.call(rbind, by_run), optional = TRUE))
}

# iterations x runs x variables, with dimnames as posterior expects.
draws_as_array <- function(fit, what) {
  by_run <- draws_by_run(fit, what)
  variables <- colnames(by_run[[1]])
  out <- array(unlist(lapply(by_run, as.vector)),
               dim = c(nrow(by_run[[1]]), length(variables), length(by_run)))
  out <- aperm(out, c(1L, 3L, 2L))
  dimnames(out) <- list(iteration = NULL, chain = NULL, variable = variables)
  out
}

require_posterior <- function() {
  if (!requireNamespace("posterior", quietly = TRUE)) {
    stop_tevka("The posterior package is needed for this conversion; install it with install.packages(\"posterior\").") # nolint: line_length_linter.
  }
}

#' @rdname as.matrix.mom_pt
#' @exportS3Method posterior::as_draws_array
as_draws_array.mom_pt <- function(x, # nolint: object_name_linter.
                                  what = c("coefficients", "scale", "nu"), ...) {
  check_no_dots(...)
  require_posterior()
  posterior::as_draws_array(draws_as_array(x, what))
}

#' @rdname as.matrix.mom_pt
#' @exportS3Method posterior::as_draws_df
as_draws_df.mom_pt <- function(x, # nolint: object_name_linter.
                               what = c("coefficients", "scale", "nu"), ...) {
  check_no_dots(...)
  require_posterior()
  posterior::as_draws_df(posterior::as_draws_array(draws_as_array(x, what)))
}

#' @rdname as.matrix.mom_pt
#' @exportS3Method posterior::as_draws
as_draws.mom_pt <- function(x, # nolint: object_name_linter.
                            what = c("coefficients", "scale", "nu"), ...) {
  as_draws_df.mom_pt(x, what = what, ...)
}
