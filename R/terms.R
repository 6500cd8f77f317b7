# Inclusion of terms and groups of columns: the formula's terms (all the
# columns of a factor, a polynomial or an interaction) or groups the user
# names, and the probability that at least one of their columns is in.

#' Inclusion probabilities of terms and groups of columns
#'
#' A factor, a polynomial or an interaction with a factor enters the design
#' as several columns, each with its own coefficient and inclusion
#' probability. `term_inclusion()` gives, for each term of the formula and
#' for each group of columns you name, the posterior probability that the
#' term is in the model: that *at least one* of its columns is in. Given the
#' coefficients of a recorded iteration the columns are in or out
#' independently (see [top_models()]), so this is the mean over all recorded
#' iterations of \eqn{1 - \prod_{j} (1 - \pi_j)} over the term's columns,
#' \eqn{\pi_j} being column \eqn{j}'s recorded inclusion probability: an
#' exact, Rao-Blackwellised estimate, as for the columns themselves. A term
#' of one column has that column's inclusion probability.
#'
#' The terms come from the formula ([mom_pt()]'s formula method keeps which
#' columns each term made); a fit from a matrix has one term per column.
#' `groups` adds groups of your own, for instance dummy columns you coded
#' yourself, or the main effect and the interactions of one variable
#' together. Groups are summaries of the fit, like the terms, and need no
#' refit; they may overlap each other and the terms.
#'
#' @section Why terms, and not a prior that moves a factor's columns together:
#' The prior and the sampler work column by column: every coefficient has its
#' own spike and slab, and every move of the sampler, and every recorded
#' inclusion probability, rests on that. A factor whose columns entered and
#' left the model together would need a joint prior on its coefficients
#' and moves that change all of them at once, in the native sampler; tevka
#' does not have them. What the column-wise prior does answer exactly is
#' whether a factor matters at all (some level differs from the reference),
#' which is the term probability here, and which level differs, which is
#' the columns' own.
#'
#' @section Interactions and strong heredity:
#' A model respects *strong heredity* (is *hierarchical*) when every
#' interaction in it comes with all the lower-order terms of the formula
#' made of its variables: `a:b` with `a` and `b`, `a:b:c` with `a:b`, `a:c`,
#' `b:c` and the main effects. The terms are those of R's [terms()]: `a` and
#' `I(a^2)` are different variables to it. The prior does not impose
#' heredity (see "Interactions" in [mom_pt()] for why), but the recorded
#' draws give, exactly in the same Rao-Blackwellised way, the posterior
#' probability that the model is hierarchical, and each term's inclusion
#' probability given that it is. Conditioning on an event of the posterior is
#' the same as restricting the prior to it, so these are the inclusion
#' probabilities of the same model with its prior restricted to
#' hierarchical models (as `force.heredity` does in BAS), to within the Monte
#' Carlo error of the draws: that error grows as the probability of
#' hierarchical models falls, so read them with it.
#'
#' The probability of a hierarchical model is a sum over the configurations
#' of the terms that have higher-order terms above them; with more than 4096
#' such configurations (more than 12 main effects that all interact, for
#' instance) it is not computed, and the columns below are `NA`.
#'
#' @param fit A fit returned by [mom_pt()].
#' @param groups `NULL` (the default), or a named list of groups, each a
#'   character vector of names of columns of the design (as in
#'   `names(coef(fit))`) or of terms of the formula (a term stands for all
#'   its columns), e.g. `list(site = c("siteB", "siteC"), dose = c("dose",
#'   "dose:site"))`. Their names must differ from the terms'.
#' @return A data frame, one row per term (in the formula's order) and then
#'   one per group, with row names the terms' and groups' names and columns
#'   `term` (the same names), `kind` (`"term"` or `"group"`), `size` (the
#'   number of columns), `columns` (their names joined by `", "`),
#'   `inclusion` (the posterior probability that at least one column is in)
#'   and `sd_across_runs` (its standard deviation across runs, `NA` with one
#'   run). When the formula has interactions, also `inclusion_if_hierarchical`
#'   (given that the model respects strong heredity; `NA` for groups), and
#'   the attribute `"hierarchical"`, the posterior probability that it does.
#' @seealso [top_models()] with `hierarchical = TRUE` for the most probable
#'   hierarchical models; [summary.mom_pt()], which shows the terms.
#' @examples
#' set.seed(1)
#' d <- data.frame(dose = rnorm(60), site = gl(3, 20, labels = c("A", "B", "C")))
#' d$y <- d$dose + (d$site == "C") + rnorm(60)
#' fit <- mom_pt(y ~ dose * site, data = d, n_iter = 600, burn_in = 200)
#' term_inclusion(fit)
#' attr(term_inclusion(fit), "hierarchical")
#' term_inclusion(fit, groups = list(dose_any = c("dose", "dose:site")))
#' @export
term_inclusion <- function(fit, groups = NULL) {
  if (!inherits(fit, "mom_pt")) stop_arg("`fit` must be a fit returned by mom_pt().")
  terms <- fit_terms(fit)
  groups <- check_groups(groups, terms, names(fit$inclusion))
  members <- c(terms$members, groups)
  # Runs by terms. A term of one column has that column's probabilities.
  by_run <- fit$inclusion_by_run[, rep(1L, length(members)), drop = FALSE]
  single <- lengths(members) == 1
  by_run[, single] <- fit$inclusion_by_run[, unlist(members[single])]
  if (!all(single)) {
    by_run[, !single] <- do.call(rbind, lapply(fit$draws$pip_draws, function(pips) {
      colMeans(any_in_by_draw(pips, members[!single]))
    }))
  }
  names <- c(terms$labels, names(groups))
  columns <- names(fit$inclusion)
  out <- data.frame(
    term = names,
    kind = rep(c("term", "group"), c(length(terms$members), length(groups))),
    size = lengths(members),
    columns = vapply(members, function(m) paste(columns[m], collapse = ", "), ""),
    inclusion = colMeans(by_run),
    sd_across_runs = if (nrow(by_run) > 1) apply(by_run, 2, stats::sd) else NA_real_,
    row.names = names, stringsAsFactors = FALSE)
  if (is.null(terms$marginal)) return(out)
  hierarchy <- hierarchy_probabilities(fit$draws$pip_draws, terms)
  out$inclusion_if_hierarchical <- c(hierarchy$inclusion, rep(NA_real_, length(groups)))
  attr(out, "hierarchical") <- hierarchy$probability
  out
}

# The fit's terms: their labels, their columns (positions in the design) and,
# when the formula has interactions, `marginal`, a logical terms x terms
# matrix whose [s, t] is TRUE when s is a lower-order term of t (its
# variables a proper subset of t's); NULL otherwise. A fit from a matrix has
# one term per column.
fit_terms <- function(fit) {
  columns <- names(fit$inclusion)
  if (is.null(fit$assign)) {
    return(list(labels = columns, members = as.list(seq_along(columns)), marginal = NULL,
                order = rep(1L, length(columns))))
  }
  used <- sort(unique(fit$assign))
  members <- unname(split(seq_along(fit$assign), factor(fit$assign, levels = used)))
  variables <- attr(fit$terms, "factors")[, used, drop = FALSE] != 0
  marginal <- crossprod(variables, !variables) == 0 &
    outer(colSums(variables), colSums(variables), "<")
  dimnames(marginal) <- NULL
  list(labels = attr(fit$terms, "term.labels")[used], members = members,
       marginal = if (any(marginal)) marginal, order = colSums(variables))
}

# `groups` as a named list of column positions. Each element names columns of
# the design or terms of the formula (a term stands for its columns).
check_groups <- function(groups, terms, columns) {
  if (is.null(groups)) return(list())
  if (!is.list(groups) || !length(groups) || is.data.frame(groups)) {
    stop_arg("`groups` must be a named list of column names, not %s.", describe(groups))
  }
  names <- names(groups)
  if (is.null(names) || anyNA(names) || any(names == "")) {
    stop_arg("Every element of `groups` must be named: its name labels the group.")
  }
  if (anyDuplicated(names)) {
    stop_arg("`groups` has the name %s more than once.", quote_names(names[anyDuplicated(names)]))
  }
  clash <- intersect(names, terms$labels)
  if (length(clash)) {
    stop_arg("`groups` names %s %s of the formula; give %s another name.", quote_names(clash),
             plural(length(clash), "is a term", "are terms"), plural(length(clash), "it", "them"))
  }
  lapply(stats::setNames(names, names), function(name) {
    wanted <- groups[[name]]
    if (!is.character(wanted) || !length(wanted) || anyNA(wanted)) {
      stop_arg("`groups$%s` must be a character vector of column names, not %s.", name,
               describe(wanted))
    }
    unknown <- setdiff(wanted, c(columns, terms$labels))
    if (length(unknown)) {
      stop_arg("`groups$%s` names %s, which %s neither a column nor a term of the fit.", name,
               quote_some_names(unknown), plural(length(unknown), "is", "are"))
    }
    sort(unique(c(match(wanted, columns), unlist(terms$members[match(wanted, terms$labels)]))))
  })
}

# Per recorded iteration (rows of `pips`, one run) and per set of columns in
# `members`: the probability that at least one of the set is in, 1 - prod(1 -
# pip) over its columns; a set of one column keeps that column's pip as it is.
any_in_by_draw <- function(pips, members) {
  single <- lengths(members) == 1
  out <- matrix(NA_real_, nrow(pips), length(members))
  out[, single] <- pips[, unlist(members[single])]
  for (k in which(!single)) out[, k] <- -expm1(rowSums(log1p(-pips[, members[[k]], drop = FALSE])))
  out
}

# Whether each model (a logical matrix, models by terms: which terms are in)
# respects strong heredity: no term is in while one of its lower-order terms
# is out.
is_hierarchical <- function(terms_in, marginal) {
  ok <- rep(TRUE, nrow(terms_in))
  pairs <- which(marginal, arr.ind = TRUE, useNames = FALSE)
  for (k in seq_len(nrow(pairs))) {
    ok <- ok & !(terms_in[, pairs[k, 2]] & !terms_in[, pairs[k, 1]])
  }
  ok
}
