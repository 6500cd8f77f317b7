# The most probable sets of predictors. Given the coefficients of a recorded
# iteration the inclusion indicators are independent, so a set's probability
# is estimated by averaging, over iterations, the product of the recorded
# inclusion probabilities of its members and exclusion probabilities of the
# rest (a Rao-Blackwellised estimate: no thresholding noise).

#' The most probable models
#'
#' Lists the sets of predictors with the highest posterior probability. For a
#' set \eqn{S}, the probability is the mean over all recorded iterations (all
#' runs) of \eqn{\prod_{j \in S} \pi_j \prod_{j \notin S} (1 - \pi_j)}, where
#' \eqn{\pi_j} is coefficient \eqn{j}'s recorded inclusion probability at that
#' iteration. Candidate sets are those visited when each iteration's
#' probabilities are rounded to 0 or 1. The *median probability model*, the
#' predictors whose overall inclusion probability exceeds 0.5, is marked.
#'
#' @param fit A fit returned by [mom_pt()].
#' @param n How many models to list, a positive whole number. Default 10.
#' @return A data frame of class `"mom_pt_models"`, most probable first, with
#'   columns `predictors` (the members joined by `" + "`, or `"(none)"`),
#'   `size`, `probability` and `median` (`TRUE` for the median probability
#'   model). Its attribute `"membership"` is the logical matrix of members
#'   (models by predictors), and `"median_probability"` the probability of
#'   the median probability model, also when it is not listed.
#' @examples
#' set.seed(1)
#' fit <- mom_pt(stack.loss ~ ., data = stackloss, n_iter = 600, burn_in = 200)
#' top_models(fit, n = 3)
#' @export
top_models <- function(fit, n = 10) {
  if (!inherits(fit, "mom_pt")) stop_arg("`fit` must be a fit returned by mom_pt().")
  n <- check_count(n, "n", min = 1)
  pips <- do.call(rbind, fit$draws$pip_draws)
  names <- names(fit$inclusion)
  median_set <- !is.na(fit$inclusion) & fit$inclusion > 0.5
  candidates <- candidate_models(pips, limit = max(10L * n, 100L))
  candidates <- unique(rbind(candidates, median_set))
  probability <- model_probabilities(pips, candidates)
  median_row <- which(apply(candidates, 1, function(m) all(m == median_set)))
  order <- utils::head(order(-probability), n)
  membership <- candidates[order, , drop = FALSE]
  dimnames(membership) <- list(NULL, names)
  is_median <- apply(membership, 1, function(m) all(m == median_set))
  out <- data.frame(
    predictors = apply(membership, 1, function(m) {
      if (any(m)) paste(names[m], collapse = " + ") else "(none)"
    }),
    size = rowSums(membership),
    probability = probability[order],
    median = is_median,
    stringsAsFactors = FALSE)
  structure(out, class = c("mom_pt_models", "data.frame"), membership = membership,
            median_probability = probability[median_row],
            median_predictors = names[median_set])
}

# The rounded sets of the recorded iterations, most often visited first, at
# most `limit` of them (a logical matrix, sets by predictors). An undefined
# probability (NaN, from a prior that gives neither component density) rounds
# to out.
candidate_models <- function(pips, limit) {
  rounded <- !is.na(pips) & pips > 0.5
  keys <- apply(rounded, 1, function(r) paste(as.integer(r), collapse = ""))
  counts <- sort(table(keys), decreasing = TRUE)
  kept <- utils::head(names(counts), limit)
  matrix(strsplit(paste(kept, collapse = ""), "")[[1]] == "1", ncol = ncol(pips), byrow = TRUE)
}

# Rao-Blackwellised probability of each candidate set: the mean over
# iterations of the product of pip (members) and 1 - pip (the rest), computed
# on the log scale in blocks of candidates. Logs of 0 are floored at -1e300,
# so that a product that must be 0 is 0 and a zero factor of a non-member
# (0 * log 0) does not turn the sum into NaN.
model_probabilities <- function(pips, candidates) {
  log_in <- pmax(log(pips), -1e300)
  log_out <- pmax(log1p(-pips), -1e300)
  block <- max(1L, floor(2e6 / nrow(pips)))
  out <- numeric(nrow(candidates))
  for (start in seq(1L, by = block, length.out = ceiling(nrow(candidates) / block))) {
    rows <- start:min(nrow(candidates), start + block - 1L)
    members <- candidates[rows, , drop = FALSE] * 1
    log_prob <- log_in %*% t(members) + log_out %*% t(1 - members)
    out[rows] <- colMeans(exp(log_prob))
  }
  out
}

#' @export
print.mom_pt_models <- function(x, digits = 3, ...) {
  table <- data.frame(
    probability = formatC(x$probability, digits = digits, format = "f"),
    size = x$size,
    predictors = ifelse(x$median, paste(x$predictors, "*"), x$predictors),
    row.names = seq_len(nrow(x)), check.names = FALSE)
  cat("Most probable models:\n")
  print(table, right = FALSE)
  cat(sprintf("Listed models hold %s of the posterior probability.\n",
              formatC(sum(x$probability), digits = digits, format = "f")))
  median_text <- if (length(attr(x, "median_predictors")))
    paste(attr(x, "median_predictors"), collapse = " + ") else "(none)"
  if (any(x$median)) {
    cat("* the median probability model (predictors with inclusion > 0.5).\n")
  } else {
    cat(sprintf("The median probability model, %s, has probability %s.\n", median_text,
                formatC(attr(x, "median_probability"), digits = digits, format = "f")))
  }
  invisible(x)
}
