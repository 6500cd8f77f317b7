# Agreement between runs: the spread of each coefficient's inclusion
# probability across runs against the spread their Monte Carlo error (batch
# means, also the ladder's measure) allows, with coda installed R-hat and
# effective sample sizes of the per-draw inclusion probabilities, and how
# often each run moved between the sets of predictors it holds.

#' Convert recorded draws to a coda `mcmc.list`
#'
#' Each run of a [mom_pt()] fit becomes one chain: an `mcmc` object whose
#' rows are the recorded iterations (numbered from the first recorded
#' iteration, with the fit's thinning). By default its columns are the
#' per-draw inclusion probabilities whose mean is the fit's `inclusion`
#' (given the rest, by default; see [mom_pt()]), one per predictor; `what =
#' "coefficients"` gives the coefficient draws on the original scale (see
#' [as.matrix.mom_pt()]), and both together are possible. The result works
#' with every coda tool, such as [coda::gelman.diag()],
#' [coda::effectiveSize()] and [coda::traceplot()].
#'
#' @param x A fit returned by [mom_pt()].
#' @param what `"inclusion"` (the default), `"coefficients"` or both.
#' @param ... Unused.
#' @return A `coda::mcmc.list` with one chain per run.
#' @examples
#' if (requireNamespace("coda", quietly = TRUE)) {
#'   set.seed(1)
#'   fit <- mom_pt(stack.loss ~ ., data = stackloss, n_iter = 600, burn_in = 200)
#'   chains <- coda::as.mcmc.list(fit)
#'   coda::gelman.diag(chains, multivariate = FALSE)
#'   coda::effectiveSize(chains)
#'   summary(coda::as.mcmc.list(fit, what = "coefficients"))
#' }
#' @exportS3Method coda::as.mcmc.list
as.mcmc.list.mom_pt <- function(x, what = "inclusion", ...) { # nolint: object_name_linter.
  check_no_dots(...)
  if (!requireNamespace("coda", quietly = TRUE)) {
    stop_tevka("The coda package is needed for this conversion; install it with install.packages(\"coda\").") # nolint: line_length_linter.
  }
  s <- x$settings
  by_run <- if (identical(what, "inclusion")) inclusion_draws_by_run(x) else draws_by_run(x, what)
  coda::mcmc.list(lapply(by_run, coda::mcmc, start = s$burn_in + s$thin, thin = s$thin))
}

# Per coefficient: R-hat (potential scale reduction) across runs and the total
# effective sample size, computed for the predictors at `columns` (each costs
# an autoregressive fit per run) and NA for the rest; NULL without coda. NA
# also where a statistic says nothing: a single run, too few draws, a
# probability that stays within `still` of a constant in every run (a
# coefficient firmly in or out), where both statistics would only measure
# noise in the last decimals, or one within `rare` of 0 or 1, whose few
# excursions make R-hat swing without a bearing on the estimate.
convergence_statistics <- function(fit, columns = seq_along(fit$inclusion), still = 0.01,
                                   rare = 0.02) {
  p <- length(fit$inclusion)
  out <- data.frame(rhat = rep(NA_real_, p), ess = rep(NA_real_, p),
                    row.names = names(fit$inclusion))
  if (!requireNamespace("coda", quietly = TRUE)) return(NULL)
  estimate <- inclusion_estimate_draws(fit$draws)
  if (nrow(estimate[[1]]) < 4) return(out)
  draws <- lapply(estimate, function(d) d[, columns, drop = FALSE])
  chains <- coda::mcmc.list(lapply(draws, coda::mcmc))
  moving <- apply(do.call(rbind, lapply(draws, function(d) {
    apply(d, 2, function(v) diff(range(v)))
  })), 2, max) > still & abs(fit$inclusion[columns] - 0.5) < 0.5 - rare
  for (k in which(moving)) {
    column <- chains[, k, drop = FALSE]
    j <- columns[k]
    if (length(chains) > 1) {
      out$rhat[j] <- tryCatch(
        coda::gelman.diag(column, autoburnin = FALSE, multivariate = FALSE)$psrf[1, 1],
        error = function(e) NA_real_)
    }
    out$ess[j] <- tryCatch(sum(coda::effectiveSize(column)), error = function(e) NA_real_)
  }
  out$rhat[!is.finite(out$rhat)] <- NA_real_
  out
}

# Per run (rows): `changes`, how often the run moved from one of its frequent
# sets of predictors to another; `sets`, how many it has; and `shared`, the
# share of its recorded iterations in a set that another run holds
# frequently too. A recorded iteration's set is its rounded one (the
# predictors whose inclusion probability given their value is above 1/2); a
# frequent set holds at least `share` of the run's recorded iterations, and
# the changes are counted along the run's iterations in frequent sets, the
# rest left out, so that brief excursions do not count. Runs that each hold
# one set, or sets the others never visit, have not explored the
# alternatives, and their agreement says little.
set_moves <- function(fit, share = 0.01) {
  keys <- lapply(fit$draws$pip_draws, rounded_model_keys)
  frequent_sets <- lapply(keys, function(k) {
    counts <- table(k)
    names(counts)[counts >= share * length(k)]
  })
  out <- t(vapply(seq_along(keys), function(r) {
    frequent <- keys[[r]][keys[[r]] %in% frequent_sets[[r]]]
    others <- unlist(frequent_sets[-r])
    c(changes = sum(frequent[-1L] != frequent[-length(frequent)]),
      sets = length(frequent_sets[[r]]), shared = mean(keys[[r]] %in% others))
  }, numeric(3)))
  rownames(out) <- paste0("run", seq_len(nrow(out)))
  out
}

# Batch means: each column's N draws cut into consecutive batches of equal
# size (the rest left out); the variance of the batch means over the number
# of batches estimates the variance of the column mean. Returns the variances
# of the batch means and the number of batches (NULL below 2 batches).
# `split`: "count", floor(sqrt(N)) batches averaged by colMeans (long double
# sums), for the agreement between runs; "size", batches of floor(sqrt(N))
# draws averaged by rowsum (double sums), for the ladder's pilots. Each keeps,
# to the bit, the numbers the run-length doubling and the ladder's choice see.
batch_means <- function(draws, split = c("count", "size")) {
  n <- nrow(draws)
  if (split == "count") {
    batches <- floor(sqrt(n))
    size <- if (batches > 0) n %/% batches else 0
  } else {
    size <- max(1L, floor(sqrt(n)))
    batches <- n %/% size
  }
  if (batches < 2) return(NULL)
  kept <- draws[seq_len(batches * size), , drop = FALSE]
  means <- if (split == "count") {
    # The kept rows as size x batches x columns in place: array() would copy
    # them again (a run's draws at thousands of predictors are megabytes).
    dim(kept) <- c(size, batches, ncol(draws))
    colMeans(kept)
  } else {
    rowsum(kept, rep(seq_len(batches), each = size)) / size
  }
  list(variance = apply(means, 2, stats::var), batches = batches)
}

# The Monte Carlo variance of each column mean of one run's draws; NA with
# fewer than 4 draws.
column_mean_variances <- function(draws) {
  estimate <- batch_means(draws, "count")
  if (is.null(estimate)) return(rep(NA_real_, ncol(draws)))
  estimate$variance / estimate$batches
}

# Per coefficient, whether the runs' inclusion probabilities differ by more
# than their Monte Carlo errors allow: Q = sum over runs of the squared
# distance of a run's mean from the precision-weighted mean, over that run's
# Monte Carlo variance, is about chi-square with runs - 1 degrees of freedom
# when the runs agree. Returns the p-values (NA with one run). A run stuck at
# a constant has variance 0 and is floored at 1e-12, so that runs stuck at
# different values disagree and runs stuck at the same value agree.
run_agreement_p_values <- function(fit) {
  draws <- inclusion_estimate_draws(fit$draws)
  runs <- length(draws)
  p <- length(fit$inclusion)
  if (runs < 2 || nrow(draws[[1]]) < 4) return(rep(NA_real_, p))
  means <- fit$inclusion_by_run
  variances <- pmax(t(vapply(draws, column_mean_variances, numeric(p))), 1e-12)
  dim(variances) <- dim(means)
  precision <- 1 / variances
  centre <- colSums(means * precision) / colSums(precision)
  q <- colSums((means - rep(centre, each = runs))^2 * precision)
  stats::pchisq(q, df = runs - 1, lower.tail = FALSE)
}
