# The fit's one verdict on convergence: whether its runs agree on the
# inclusion probabilities and whether they share the sets of predictors they
# hold. One function decides it: the fit keeps its verdict (fit$convergence,
# which the run-length doubling and the warning read), and summary(), print()
# and glance() decide it the same way, so none contradicts another.

# Per predictor (column of `by_run`, runs by predictors), how far apart the
# runs' inclusion probabilities are: the largest less the smallest.
run_spread <- function(by_run) apply(by_run, 2, max) - apply(by_run, 2, min)

# The verdict for threshold `disagreement`:
# - `status`: "agree", "disagree", or "unchecked" (one run, or fewer than
#   four recorded draws per run: nothing to compare);
# - `disagreeing`: the predictors whose runs differ beyond their Monte Carlo
#   error (run_agreement_p_values() below 0.001) and by more than
#   `disagreement` between the extreme runs;
# - `imprecise`: those whose runs differ by more than `disagreement` but
#   within their Monte Carlo error, which more iterations would narrow;
# - `separate`: with runs agreeing, TRUE when each run held frequent sets of
#   predictors (set_moves()) and none of its draws fell in a set another run
#   held as often, so that their agreement rests on runs that never met;
#   `moves`, the set_moves() table it rests on (NULL unless they agree);
# - `agreement_p` and `spread` per predictor, `runs`, `n_iter`, `auto_length`.
convergence_verdict <- function(fit, disagreement = 0.1) {
  by_run <- fit$inclusion_by_run
  p_values <- run_agreement_p_values(fit)
  spread <- run_spread(by_run)
  checked <- !all(is.na(p_values))
  wide <- checked & spread > disagreement
  disagreeing <- colnames(by_run)[wide & !is.na(p_values) & p_values < 0.001]
  imprecise <- setdiff(colnames(by_run)[wide], disagreeing)
  status <- if (!checked) "unchecked" else if (length(disagreeing)) "disagree" else "agree"
  moves <- if (status == "agree") set_moves(fit)
  separate <- !is.null(moves) && all(moves[, "sets"] > 0) && all(moves[, "shared"] == 0)
  list(status = status, disagreement = disagreement, disagreeing = disagreeing,
       imprecise = imprecise, separate = separate, moves = moves, agreement_p = p_values,
       spread = spread,
       runs = nrow(by_run), n_iter = fit$settings$n_iter,
       auto_length = isTRUE(fit$settings$auto_length))
}

# How the summary's header describes the run length.
run_length_words <- function(verdict) {
  if (!verdict$auto_length || verdict$status == "unchecked") return("")
  if (verdict$status == "agree") return(", chosen for agreement between runs")
  ", the longest `max_iter` allows: the runs still disagree"
}

# What to try when runs disagree. With at least as many predictors as
# observations the runs can settle on different sets of predictors that fit
# about equally well (riboflavin: n = 71, p = 4088), where tempered chains
# from the first pass brought them closest.
disagreement_advice <- function(p, n, auto_length) {
  if (p >= n) {
    return("With at least as many predictors as observations the runs can settle on different sets of predictors that fit about equally well: raise `max_iter` and give every pass tempered chains (`n_temps = 2` or more)") # nolint: line_length_linter.
  }
  if (auto_length) {
    return("Raise `max_iter`, add chains (`n_temps`, or `inverse_temperatures = \"auto\"`) or raise `large_jump_prob`") # nolint: line_length_linter.
  }
  "Run longer (a larger `n_iter`, or `n_iter = NULL`, which doubles it while the runs disagree), add chains (`n_temps`) or raise `large_jump_prob`" # nolint: line_length_linter.
}

# R-hat above this is read as runs that have not mixed (the usual bound).
rhat_bound <- 1.05

# The summary's closing lines on convergence, for `p` predictors and `n`
# observations; `rhat`, the R-hat the summary shows (named, NA where it shows
# none), so that an R-hat above rhat_bound is explained rather than left to
# contradict the verdict.
verdict_sentences <- function(verdict, p, n, rhat = NULL) {
  named <- function(names) quote_some_names(names)
  high_rhat <- mixing_high(verdict, rhat)
  switch(
    verdict$status,
    unchecked = if (verdict$runs < 2) {
      "One run: whether other runs would agree with it is not checked (give `n_runs` of 2 or more)."
    } else {
      "Too few recorded draws per run to check whether the runs agree."
    },
    agree = paste0(
      sprintf("The runs agree: no inclusion probability differs between them by more than %s beyond their Monte Carlo error.", # nolint: line_length_linter.
              format(verdict$disagreement)),
      if (length(verdict$imprecise)) {
        sprintf(" On %s the runs differ by more than %s, but within that error.",
                named(verdict$imprecise), format(verdict$disagreement))
      },
      mixing_sentence(verdict, high_rhat),
      precision_advice(length(verdict$imprecise) + length(high_rhat)),
      if (verdict$separate) {
        " But no run visited a set of predictors that another run held for 1% of its draws: the runs never met, and their agreement is a weak check." # nolint: line_length_linter.
      }),
    disagree = sprintf(
      "Warning: the runs disagree, beyond their Monte Carlo error and by more than %s, on the inclusion probability of %s (each run's probability above): the sampler has not converged there. %s.", # nolint: line_length_linter.
      format(verdict$disagreement), named(verdict$disagreeing),
      disagreement_advice(p, n, verdict$auto_length)))
}

# Where the runs agree but R-hat is above rhat_bound for the predictors
# `high` (mixing_high(): runs that differ by more than their spread within
# runs suggests, yet by less than the tolerance): says so, with how far
# apart they are; NULL for none.
mixing_sentence <- function(verdict, high) {
  if (!length(high)) return(NULL)
  sprintf(" R-hat is above %s for %s, whose runs differ by at most %s, less than the %s the check allows.", # nolint: line_length_linter.
          format(rhat_bound), quote_some_names(high),
          format(round(max(verdict$spread[high]), 2)), format(verdict$disagreement))
}

# The predictors whose shown R-hat is above rhat_bound and that the verdict
# names nowhere else.
mixing_high <- function(verdict, rhat) {
  high <- names(rhat)[!is.na(rhat) & rhat > rhat_bound]
  setdiff(high, c(verdict$imprecise, verdict$disagreeing))
}

# What makes `count` estimates that the runs agree on more precise; NULL for
# none.
precision_advice <- function(count) {
  if (count == 0) return(NULL)
  sprintf(" More iterations (a larger `n_iter`) make %s more precise.",
          plural(count, "this estimate", "these estimates"))
}

# print()'s one line on the verdict.
verdict_line <- function(verdict) {
  switch(verdict$status,
         unchecked = "One run: agreement between runs not checked.",
         agree = sprintf("The %d runs agree (summary() for the details).", verdict$runs),
         disagree = sprintf("The runs disagree on %s: see summary().",
                            quote_some_names(verdict$disagreeing)))
}

# Each run's inclusion probability for the predictors the runs disagree on,
# the most disagreeing first (at most `top`), predictors by runs; NULL when
# they agree.
disagreeing_by_run <- function(fit, verdict, top = 10) {
  if (!length(verdict$disagreeing)) return(NULL)
  ordered <- verdict$disagreeing[order(-verdict$spread[verdict$disagreeing])]
  t(fit$inclusion_by_run[, utils::head(ordered, top), drop = FALSE])
}
