# Term and group inclusion, hierarchical models after the fact, the terms in
# summary() and top_models(), and R-hat in words. Oracles enumerate every
# configuration of the columns' indicators at every recorded draw.

terms_data <- function(n = 60, seed = 3) {
  withr::with_seed(seed, {
    d <- data.frame(a = gl(3, n / 3), x = rnorm(n), z = rnorm(n), w = rnorm(n))
    d$y <- d$x + 0.8 * (d$a == "2") + 0.5 * d$x * d$z + rnorm(n)
    d
  })
}

terms_fit <- quick_fit(y ~ a * x + x * z * w, data = terms_data(), n_iter = 300, burn_in = 100)

# The lower-order terms each term of y ~ a * x + x * z * w needs, written out.
needs <- list(a = character(0), x = character(0), z = character(0), w = character(0),
              "a:x" = c("a", "x"), "x:z" = c("x", "z"), "x:w" = c("x", "w"),
              "z:w" = c("z", "w"), "x:z:w" = c("x", "z", "w", "x:z", "x:w", "z:w"))

# Over all 2^p configurations of the columns at every draw: the probability
# that each term is in, that the model is hierarchical, and that each term
# is in and the model hierarchical, averaged over draws.
enumerated_terms <- function(fit, needs) {
  columns <- names(fit$inclusion)
  configs <- as.matrix(expand.grid(rep(list(c(FALSE, TRUE)), length(columns))))
  term_in <- vapply(names(needs), function(t) {
    rowSums(configs[, fit$assign == match(t, names(needs)), drop = FALSE]) > 0
  }, logical(nrow(configs)))
  hierarchical <- rowSums(vapply(names(needs), function(t) {
    term_in[, t] & !apply(term_in[, needs[[t]], drop = FALSE], 1, all)
  }, logical(nrow(configs)))) == 0
  pips <- do.call(rbind, fit$draws$pip_draws)
  weights <- apply(pips, 1, function(pi) {
    exp(rowSums(log(ifelse(configs, rep(pi, each = nrow(configs)),
                           rep(1 - pi, each = nrow(configs))))))
  })
  list(inclusion = colMeans(crossprod(weights, term_in)),
       hierarchical = mean(colSums(weights[hierarchical, ])),
       joint = colMeans(crossprod(weights[hierarchical, ], term_in[hierarchical, ])))
}

test_that("term and hierarchical probabilities match an enumeration of every configuration", {
  table <- term_inclusion(terms_fit)
  expected <- enumerated_terms(terms_fit, needs)
  expect_identical(table$term, names(needs))
  expect_identical(table$size, c(2L, 1L, 1L, 1L, 2L, 1L, 1L, 1L, 1L))
  # A term of one column reports the column's own inclusion (next test).
  several <- table$size > 1
  expect_equal(table$inclusion[several], unname(expected$inclusion[several]), tolerance = 1e-12)
  expect_equal(attr(table, "hierarchical"), expected$hierarchical, tolerance = 1e-12)
  expect_equal(table$inclusion_if_hierarchical,
               unname(expected$joint / expected$hierarchical), tolerance = 1e-12)
  # A main effect is in at least as often given a hierarchical model when an
  # interaction that needs it is likely; the check has teeth only if the two
  # differ here.
  expect_gt(max(abs(table$inclusion_if_hierarchical - table$inclusion)), 0.1)
})

test_that("a term of one column is that column, to the bit, with the run spread of the summary", {
  table <- term_inclusion(terms_fit)
  single <- table$size == 1
  expect_identical(table$inclusion[single], unname(terms_fit$inclusion[table$term[single]]))
  coefficients <- summary(terms_fit)$coefficients
  expect_identical(table$sd_across_runs[single],
                   coefficients[table$term[single], "sd_across_runs"])
  by_run <- vapply(terms_fit$draws$pip_draws, function(p) {
    colnames(p) <- names(terms_fit$inclusion)
    mean(1 - (1 - p[, "a2"]) * (1 - p[, "a3"]))
  }, 0)
  expect_equal(table["a", "sd_across_runs"], sd(by_run), tolerance = 1e-12)
})

test_that("groups name columns or whole terms, may overlap, and follow the terms", {
  table <- term_inclusion(terms_fit, groups = list(dose = c("x", "a:x"), level2 = c("a2", "a3"),
                                                   zx = c("z", "x:z")))
  groups <- table[table$kind == "group", ]
  expect_identical(groups$term, c("dose", "level2", "zx"))
  expect_identical(groups$columns, c("x, a2:x, a3:x", "a2, a3", "z, x:z"))
  expect_identical(groups["level2", "inclusion"], table["a", "inclusion"])
  pips <- do.call(rbind, terms_fit$draws$pip_draws)
  colnames(pips) <- names(terms_fit$inclusion)
  expect_equal(groups["zx", "inclusion"], mean(1 - (1 - pips[, "z"]) * (1 - pips[, "x:z"])),
               tolerance = 1e-12)
  expect_true(all(is.na(groups$inclusion_if_hierarchical)))
})

test_that("bad groups are argument errors naming what is wrong", {
  cases <- list(
    list(c("x", "z"), "must be a named list"),
    list(list(c("x", "z")), "must be named"),
    list(list(g = "x", g = "z"), "`g` more than once"),
    list(list(a = "x"), "names `a` is a term of the formula"),
    list(list(g = c("x", "nope")), "`groups$g` names `nope`, which is neither"),
    list(list(g = 1:2), "`groups$g` must be a character vector"),
    list(list(g = character(0)), "`groups$g` must be a character vector"))
  for (case in cases) {
    expect_argument_error(term_inclusion(terms_fit, groups = case[[1]]), case[[2]])
  }
  expect_argument_error(summary(terms_fit, groups = list("x")), "must be named")
  expect_argument_error(term_inclusion(list()), "`fit` must be a fit returned by mom_pt()")
  expect_argument_error(top_models(terms_fit, hierarchical = NA), "`hierarchical` must be TRUE")
})

test_that("a fit from a matrix has one term per column and no hierarchy", {
  d <- terms_data()
  fit <- quick_fit(as.matrix(d[c("x", "z")]), d$y, n_iter = 200, burn_in = 50)
  table <- term_inclusion(fit)
  expect_identical(table$term, c("x", "z"))
  expect_identical(table$inclusion, unname(fit$inclusion))
  expect_null(attr(table, "hierarchical"))
  expect_null(table$inclusion_if_hierarchical)
  expect_false(any(grepl("Terms|Hierarchical", capture.output(summary(fit)))))
  models <- top_models(fit)
  expect_null(models$hierarchical)
  expect_null(models$terms)
  expect_identical(top_models(fit, hierarchical = TRUE), models)
})

test_that("top_models() marks hierarchical models, lists only them on request, and names terms", {
  models <- top_models(terms_fit, n = 20)
  membership <- attr(models, "membership")
  terms_in <- vapply(names(needs), function(t) {
    rowSums(membership[, terms_fit$assign == match(t, names(needs)), drop = FALSE]) > 0
  }, logical(nrow(membership)))
  respects <- apply(terms_in, 1, function(m) {
    all(vapply(names(needs)[m], function(t) all(m[needs[[t]]]), NA))
  })
  expect_identical(models$hierarchical, unname(respects))
  expect_true(any(!respects))
  expect_identical(models$terms, apply(terms_in, 1, function(m) {
    if (any(m)) paste(names(needs)[m], collapse = " + ") else "(none)"
  }))

  only <- top_models(terms_fit, n = 20, hierarchical = TRUE)
  expect_true(all(only$hierarchical))
  shared <- match(only$predictors, models$predictors)
  expect_identical(only$probability[!is.na(shared)], models$probability[shared[!is.na(shared)]])
  expect_false(is.unsorted(rev(only$probability)))
  expect_match(capture.output(print(only))[1], "Most probable hierarchical models")
})

test_that("a group in a fit of single columns only is shown, with no warning", {
  d <- terms_data()
  singles <- quick_fit(y ~ x + z, data = d, n_iter = 200, burn_in = 50)
  s <- expect_no_warning(summary(singles, groups = list(both = c("x", "z"))))
  expect_identical(rownames(s$terms), "both")
})

test_that("summary() shows the terms that add to the coefficients, and the hierarchical share", {
  s <- summary(terms_fit, groups = list(zx = c("z", "x:z")))
  expect_identical(rownames(s$terms), c(names(needs), "zx"))
  expect_identical(s$hierarchical, attr(term_inclusion(terms_fit), "hierarchical"))
  out <- capture.output(print(s))
  expect_true(any(grepl("^Terms \\(in when at least one of their columns is in\\)", out)))
  expect_true(any(grepl(sprintf("hold %.3f of the posterior probability", s$hierarchical), out,
                        fixed = TRUE)))

  d <- terms_data()
  factor_only <- summary(quick_fit(y ~ a + x + z, data = d, n_iter = 200, burn_in = 50))
  expect_identical(rownames(factor_only$terms), "a")
  expect_null(factor_only$hierarchical)
})

test_that("past the configurations' limit the hierarchical probabilities are NA, and said so", {
  terms <- tevka:::fit_terms(terms_fit)
  limited <- tevka:::hierarchy_probabilities(terms_fit$draws$pip_draws, terms, limit = 8L)
  expect_identical(limited$probability, NA_real_)
  expect_identical(limited$inclusion, rep(NA_real_, length(needs)))
  expect_match(tevka:::format_hierarchical(NA_real_), "was not computed")
})

# A fit whose inclusion probability draws of `column` (those its estimates
# and diagnostics use) are replaced by `levels[r]` plus small noise in run r:
# R-hat is then far above 1.05, and the runs disagree only when the levels
# are more than 0.1 apart.
with_run_levels <- function(fit, column, levels) {
  j <- match(column, names(fit$inclusion))
  part <- if (is.null(fit$draws$conditional_pip_draws)) "pip_draws" else "conditional_pip_draws"
  withr::with_seed(1, {
    for (r in seq_along(levels)) {
      draws <- nrow(fit$draws[[part]][[r]])
      fit$draws[[part]][[r]][, j] <- levels[r] + runif(draws, -0.01, 0.01)
    }
  })
  fit$inclusion_by_run[, j] <- vapply(fit$draws[[part]], function(p) mean(p[, j]), 0)
  fit$inclusion <- colMeans(fit$inclusion_by_run)
  fit
}

test_that("summary(), print() and glance() give one verdict on convergence, none resting on R-hat", { # nolint: line_length_linter.
  skip_if_not_installed("coda")
  cases <- list(
    # R-hat far above 1.05, yet the runs are 0.06 apart: they agree, and the
    # summary says why R-hat is high.
    list(levels = c(0.30, 0.36), status = "agree", agree = TRUE,
         last = "The runs agree: no inclusion probability differs between them by more than 0.1",
         rhat = "R-hat is above 1.05 for .*`w`.*, whose runs differ by at most 0[.]0[0-6], less than the 0.1 the check allows", # nolint: line_length_linter.
         printed = "The 2 runs agree", header = "chosen for agreement between runs"),
    list(levels = c(0.30, 0.60), status = "disagree", agree = FALSE, rhat = NULL,
         last = "Warning: the runs disagree, beyond their Monte Carlo error and by more than 0.1, on the inclusion probability of `w` (each run's probability above)", # nolint: line_length_linter.
         printed = "The runs disagree on `w`: see summary().",
         header = "the longest `max_iter` allows: the runs still disagree"))
  for (case in cases) {
    fit <- with_run_levels(terms_fit, "w", case$levels)
    fit$settings$auto_length <- TRUE
    s <- summary(fit)
    out <- capture.output(print(s))
    expect_identical(s$convergence$status, case$status)
    expect_gt(s$coefficients["w", "rhat"], 1.05)
    expect_identical(generics::glance(fit)$runs.agree, case$agree)
    expect_identical(any(grepl("R-hat is", out)), !is.null(case$rhat))
    if (!is.null(case$rhat)) expect_true(any(grepl(case$rhat, out)))
    expect_true(any(startsWith(out, case$last)), info = case$status)
    expect_true(any(grepl(case$header, out, fixed = TRUE)), info = case$status)
    expect_true(any(grepl(case$printed, capture.output(print(fit)), fixed = TRUE)))
  }
  # Where they disagree, each run's probability is shown.
  expect_equal(unname(s$by_run["w", ]), c(0.30, 0.60), tolerance = 0.01)
  expect_true("Each run's inclusion probability where the runs disagree:" %in% out)

  # One run: no claim either way.
  one <- quick_fit(y ~ a + x, data = terms_data(), n_iter = 200, burn_in = 50, n_runs = 1)
  one$settings$auto_length <- TRUE
  out <- capture.output(print(summary(one)))
  expect_false(any(grepl("agreement between runs|runs agree|runs disagree", out)))
  expect_true(any(startsWith(out, "One run: whether other runs would agree with it is not checked"))) # nolint: line_length_linter.
  expect_identical(generics::glance(one)$runs.agree, NA)
})
