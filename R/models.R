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
#' probabilities are rounded to 0 or 1: the `max(10 * n, 100)` most visited,
#' fewer when their members are so many that computing every candidate's
#' probability would take more than about 10^8 operations (iterations times
#' the predictors in any candidate times the candidates), but never fewer
#' than `n`; and the median probability model. The *median probability
#' model*, the predictors whose overall inclusion probability exceeds 0.5, is
#' marked.
#'
#' Printed, a model of more than 8 predictors shows its first 8 and then
#' their number, as in `a + b + ... (366 predictors)`; the data frame and
#' its `membership` attribute keep every member.
#'
#' A fit through a formula whose terms have several columns (factors,
#' polynomials) also lists each model's terms: those with at least one
#' column in. When the formula has interactions, each model is marked
#' hierarchical or not: whether every interaction in it comes with all its
#' lower-order terms (strong heredity; see [term_inclusion()], which gives
#' the posterior probability of the hierarchical models), and
#' `hierarchical = TRUE` lists the hierarchical models only.
#'
#' @param fit A fit returned by [mom_pt()].
#' @param n How many models to list, a positive whole number. Default 10.
#' @param hierarchical List only the models that respect strong heredity?
#'   Default `FALSE`. Their probabilities stay those of the whole posterior;
#'   divide by `attr(term_inclusion(fit), "hierarchical")` for the
#'   probabilities among hierarchical models.
#' @return A data frame of class `"mom_pt_models"`, most probable first, with
#'   columns `predictors` (all the members joined by `" + "`, or `"(none)"`),
#'   `size`, `probability` and `median` (`TRUE` for the median probability
#'   model); `terms` (the terms in, joined by `" + "`) when some term has
#'   several columns, and `hierarchical` when the formula has interactions.
#'   Its attribute `"membership"` is the logical matrix of members
#'   (models by predictors), `"term_membership"` that of terms (with the
#'   `terms` column), and `"median_probability"` the probability of
#'   the median probability model, also when it is not listed.
#' @examples
#' set.seed(1)
#' fit <- mom_pt(stack.loss ~ ., data = stackloss, n_iter = 600, burn_in = 200)
#' top_models(fit, n = 3)
#' @export
top_models <- function(fit, n = 10, hierarchical = FALSE) {
  if (!inherits(fit, "mom_pt")) stop_arg("`fit` must be a fit returned by mom_pt().")
  n <- check_count(n, "n", min = 1)
  check_flag(hierarchical, "hierarchical")
  pips <- fit$draws$pip_draws
  names <- names(fit$inclusion)
  median_set <- unname(which(!is.na(fit$inclusion) & fit$inclusion > 0.5))
  candidates <- candidate_models(pips, n, median_set)
  probability <- model_probabilities(pips, candidates)
  is_median <- vapply(candidates, identical, NA, median_set)
  terms <- fit_terms(fit)
  terms_in <- terms_of_models(candidates, terms)
  respects <- if (!is.null(terms$marginal)) is_hierarchical(terms_in, terms$marginal)
  listable <- if (hierarchical && !is.null(respects)) which(respects) else seq_along(candidates)
  order <- utils::head(listable[order(-probability[listable])], n)
  listed <- candidates[order]
  membership <- matrix(FALSE, length(listed), length(names), dimnames = list(NULL, names))
  membership[cbind(rep(seq_along(listed), lengths(listed)), unlist(listed))] <- TRUE
  out <- data.frame(
    predictors = vapply(listed, function(m) model_label(names[m]), ""),
    size = lengths(listed),
    probability = probability[order],
    median = is_median[order],
    stringsAsFactors = FALSE)
  term_membership <- NULL
  if (any(lengths(terms$members) > 1)) {
    term_membership <- terms_in[order, , drop = FALSE]
    colnames(term_membership) <- terms$labels
    out$terms <- vapply(seq_along(order), function(k) {
      model_label(terms$labels[term_membership[k, ]])
    }, "")
  }
  if (!is.null(respects)) out$hierarchical <- respects[order]
  structure(out, class = c("mom_pt_models", "data.frame"), membership = membership,
            term_membership = term_membership, median_probability = probability[is_median],
            median_predictors = names[median_set],
            hierarchical_only = hierarchical && !is.null(respects))
}

# Which terms each model (positions of its columns) has in: those with at
# least one column in; a logical matrix, models by terms.
terms_of_models <- function(models, terms) {
  term_of_column <- integer(0)
  term_of_column[unlist(terms$members)] <- rep(seq_along(terms$members), lengths(terms$members))
  out <- matrix(FALSE, length(models), length(terms$members))
  out[cbind(rep(seq_along(models), lengths(models)), term_of_column[unlist(models)])] <- TRUE
  out
}

# The rounded sets of the recorded iterations (`pips`, one matrix per run),
# the `limit` most often visited, most visited first, each as the increasing
# positions of its members. An undefined probability (NaN, from a prior that
# gives neither component density) rounds to out.
visited_models <- function(pips, limit) {
  keys <- unlist(lapply(pips, rounded_model_keys))
  counts <- sort(table(keys), decreasing = TRUE)
  lapply(utils::head(names(counts), limit), decode_model_key)
}

# One key per recorded iteration of one run (`pips`): its rounded set, as
# the positions of its members, two characters each.
rounded_model_keys <- function(pips) {
  cells <- which(pips > 0.5) - 1L
  draws <- nrow(pips)
  row <- structure(cells %% draws + 1L, levels = as.character(seq_len(draws)), class = "factor")
  members <- split(cells %/% draws + 1L, row)
  vapply(members, encode_model_key, "", USE.NAMES = FALSE)
}

# A set of positions (increasing) as a short exact string: each position as
# two characters, its high and low 15 bits as code points from 256 on (clear
# of control characters and of surrogates).
encode_model_key <- function(members) {
  members <- members - 1L
  intToUtf8(256L + as.vector(rbind(members %/% 32768L, members %% 32768L)))
}

decode_model_key <- function(key) {
  codes <- matrix(utf8ToInt(key) - 256L, nrow = 2L)
  as.integer(codes[1, ] * 32768L + codes[2, ] + 1L)
}

# The candidates whose probabilities are computed: the `limit` most visited
# sets, fewer when their probabilities would cost more than `budget`
# multiply-adds (iterations times the predictors in any of them times their
# number) but never fewer than `n`, and the median probability model.
candidate_models <- function(pips, n, median_set, limit = max(10L * n, 100L), budget = 1e8) {
  visited <- visited_models(pips, limit)
  draws <- sum(vapply(pips, nrow, 0L))
  set <- factor(rep(seq_along(visited), lengths(visited)), levels = seq_along(visited))
  union_size <- cumsum(tabulate(set[!duplicated(unlist(visited))], nbins = length(visited)))
  affordable <- sum(as.numeric(draws) * pmax(union_size, 1) * seq_along(visited) <= budget)
  unique(c(utils::head(visited, max(n, affordable)), list(median_set)))
}

# Rao-Blackwellised probability of each candidate set (positions of its
# members): the mean over iterations of the product of pip (members) and
# 1 - pip (the rest). On the log scale, each set's sum is the sum over all
# predictors of log(1 - pip) plus, over its members only, the log odds
# log(pip / (1 - pip)), so the work beyond one pass over the draws grows with
# the predictors that are in some set, not with all of them.
model_probabilities <- function(pips, candidates) {
  used <- sort(unique(unlist(candidates)))
  members <- matrix(0, length(used), length(candidates))
  members[cbind(match(unlist(candidates), used),
                rep(seq_along(candidates), lengths(candidates)))] <- 1
  total <- numeric(length(candidates))
  for (run in pips) {
    chosen <- run[, used, drop = FALSE]
    log_odds <- floor_infinite_logs(log(chosen / (1 - chosen)))
    total <- total + colSums(exp(all_out_log_probability(run) + log_odds %*% members))
  }
  total / sum(vapply(pips, nrow, 0L))
}

# The log of a factor of exactly 0 (pip 0 for a member, 1 for a non-member),
# in place of -Inf: below the log of the smallest double (-745), so that a
# product with such a factor is exp(-1000 or less), 0, as it must be, while a
# non-member's floored log(1 - pip) cancels, to within rounding, against the
# log odds of +1000 that make it a member, instead of leaving Inf - Inf.
log_zero <- -1000

# `logs` with -Inf as log_zero and Inf (log odds of a pip of 1) as -log_zero.
floor_infinite_logs <- function(logs) {
  infinite <- which(is.infinite(logs))
  logs[infinite] <- sign(logs[infinite]) * -log_zero
  logs
}

# Per iteration, the sum over all predictors of log(1 - pip), each log
# floored at log_zero.
all_out_log_probability <- function(run) {
  rowSums(floor_infinite_logs(log1p(-run)))
}

# A model's members joined by " + ", or "(none)"; of a model with more than
# `shown` members, the first `shown` and then their number.
model_label <- function(members, shown = Inf) {
  if (!length(members)) return("(none)")
  if (length(members) <= shown) return(paste(members, collapse = " + "))
  sprintf("%s + ... (%d predictors)", paste(members[seq_len(shown)], collapse = " + "),
          length(members))
}

# The printed labels of the listed models (of their predictors, or of their
# terms): long models shortened when the membership matrix is at hand (it is
# lost when rows are taken out of the data frame), the full labels otherwise.
printed_model_labels <- function(x, shown, column = "predictors", membership = "membership") {
  membership <- attr(x, membership)
  if (is.null(membership) || nrow(membership) != nrow(x)) return(x[[column]])
  names <- colnames(membership)
  vapply(seq_len(nrow(membership)), function(k) model_label(names[membership[k, ]], shown), "")
}

#' @export
print.mom_pt_models <- function(x, digits = 3, ...) {
  digits <- check_digits(digits)
  labels <- printed_model_labels(x, shown = 8L)
  table <- data.frame(
    probability = formatC(x$probability, digits = digits, format = "f"),
    size = x$size,
    row.names = seq_len(nrow(x)), check.names = FALSE)
  if (!is.null(x$terms)) {
    table$terms <- printed_model_labels(x, shown = 8L, "terms", "term_membership")
  }
  table$predictors <- ifelse(x$median, paste(labels, "*"), labels)
  if (!is.null(x$hierarchical)) table$hierarchical <- ifelse(x$hierarchical, "yes", "no")
  cat(sprintf("Most probable %smodels:\n",
              if (isTRUE(attr(x, "hierarchical_only"))) "hierarchical " else ""))
  print(table, right = FALSE)
  cat(sprintf("Listed models hold %s of the posterior probability.\n",
              formatC(sum(x$probability), digits = digits, format = "f")))
  if (any(x$median)) {
    cat("* the median probability model (predictors with inclusion > 0.5).\n")
  } else {
    cat(sprintf("The median probability model, %s, has probability %s.\n",
                model_label(attr(x, "median_predictors"), shown = 8L),
                formatC(attr(x, "median_probability"), digits = digits, format = "f")))
  }
  invisible(x)
}
