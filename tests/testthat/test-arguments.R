# Bad arguments, of the fitting function, the methods of a fit and the native
# routines: each is rejected before any draw, with class `tevka_error_argument`
# and a message that names the argument. The table is keyed on the
# condition's own class: the R checks', the native checks'
# (std::invalid_argument) and Rcpp's conversion errors'.

d <- known_answer_data(n = 20)
x <- as.matrix(d[c("big", "n1")])
y <- d$y
with_na <- known_answer_data(n = 30)
with_na$big[c(3, 9)] <- NA
with_na$y[9] <- NA
fit <- quick_fit(y ~ big + g, data = known_answer_data(n = 40), n_iter = 200, burn_in = 50)
lean <- quick_fit(y ~ big + g, data = known_answer_data(n = 40), n_iter = 200, burn_in = 50,
                  keep_draws = FALSE)
new <- data.frame(big = 50, g = "a")
matrix_fit <- quick_fit(x, y, n_iter = 200, burn_in = 50)
args <- native_args()

type_error <- function(type, target) {
  sprintf("Not compatible with requested type: [type=%s; target=%s].", type, target)
}
# One case per value of `values`, each the call `template` with `value`
# replaced by it.
each_value <- function(template, values, message) {
  lapply(values, function(v) list(do.call(substitute, list(template, list(value = v))), message))
}

argument_errors <- list(
  tevka_error_argument = c(list(
    list(quote(mom_pt(letters[1:20], y)), "`x` must be a numeric matrix"),
    list(quote(mom_pt(matrix(letters[1:20], 10), y[1:10])), "not a character matrix."),
    list(quote(mom_pt(y ~ big + k, data = transform(d, k = factor("a")))),
         "Factor `k` has a single level; remove it from the formula."),
    list(quote(mom_pt(d[c("big", "g")], y)), "column `g` is not numeric"),
    list(quote(mom_pt(x, as.character(y))), "`y` must be a numeric vector"),
    list(quote(mom_pt(x, y[-1])), "`y` has 19 values but `x` has 20 rows."),
    list(quote(mom_pt(replace(x, 5, Inf), y)), "`x` has infinite values in 1 row (row 5 in column `big`)."),
    list(quote(mom_pt(x, replace(y, c(2, 4), NaN))), "`y` has missing values in 2 rows (rows 2, 4)"),
    list(quote(mom_pt(cbind(x, k = 1), y)), "Predictor `k` is constant"),
    list(quote(mom_pt(x, rep(1, 20))), "`y` is constant"),
    list(quote(mom_pt(x[1:2, ], y[1:2])), "At least 3 observations are needed, not 2."),
    list(quote(mom_pt(y ~ big, data = d[0, ])), "At least 3 observations are needed, not 0."),
    list(quote(mom_pt(matrix(sin(1:45), 3), c(1, 3, 2))),
         "At least 5 observations are needed with 15 predictors, not 3"),
    list(quote(mom_pt(y ~ big + n1, data = with_na)),
         "2 of 30 rows have missing values (in `y`, `big`)"),
    list(quote(mom_pt(as.matrix(with_na[c("big", "n1")]), with_na$n2)),
         "`x` has missing values in 2 rows (rows 3, 9 in column `big`)"),
    list(quote(mom_pt(as.matrix(with_na[c("n1", "n2")]), with_na$y)),
         "`y` has missing values in 1 row (row 9)"),
    list(quote(mom_pt(mpg ~ wt + log(am), data = mtcars)), "in column `log(am)`"),
    list(quote(mom_pt(x, y, nu = 0)), "`nu` must be a single positive number (Inf for normal errors), not 0."),
    list(quote(mom_pt(x, y, nu = c(1, 2))), "`nu` must be a single positive number (Inf for normal errors), not a double vector of length 2."),
    list(quote(mom_pt(x, y, nu = -1)), "`nu` must be a single positive number (Inf for normal errors), not -1."),
    list(quote(mom_pt(x, y, nu = NaN)), "`nu` must be a single positive number"),
    list(quote(mom_pt(x, y, sigma2 = -1)), "`sigma2` must be positive, not -1."),
    list(quote(mom_pt(x, y, sigma2 = 0)), "`sigma2` must be positive, not 0."),
    list(quote(mom_pt(x, y, sigma2 = -2)), "`sigma2` must be positive, not -2."),
    list(quote(mom_pt(x, y, sigma2 = Inf)), "`sigma2` must be a single finite number, not Inf."),
    list(quote(mom_pt(x, y, sigma_prior = c(floor = 0.5, scale = 0.2))),
         "`sigma_prior` needs 0 <= floor < scale, not floor = 0.5, scale = 0.2."),
    list(quote(mom_pt(x, y, sigma_prior = c(floor = -1, scale = 1))), "`sigma_prior` needs 0 <= floor < scale"),
    list(quote(mom_pt(x, y, sigma_prior = c(0.01, 1))),
         "`sigma_prior` must be a named numeric vector c(floor = , scale = )"),
    list(quote(mom_pt(x, y, spike_sd = NA)), "`spike_sd` must be a single finite number, not NA."),
    list(quote(mom_pt(x, y, tau = Inf)), "`tau` must be a single finite number, not Inf."),
    list(quote(mom_pt(x, y, prior_inclusion = 1)), "`prior_inclusion` must lie strictly between 0 and 1, not 1."),
    list(quote(mom_pt(x, y, prior_inclusion = "a")), "`prior_inclusion` must be a single finite number, not \"a\"."),
    list(quote(mom_pt(x, y, n_temps = 2, inverse_temperatures = c(1, 0.5, 0.2))),
         "`inverse_temperatures` has 3 values but `n_temps` is 2."),
    list(quote(mom_pt(x, y, n_temps = 3, inverse_temperatures = c(1, 0.5))),
         "`inverse_temperatures` has 2 values but `n_temps` is 3"),
    list(quote(mom_pt(x, y, n_temps = 2, inverse_temperatures = c(1, 1.5))),
         "`inverse_temperatures` must lie in (0, 1]; element 2 is 1.5."),
    list(quote(mom_pt(x, y, n_temps = 2, inverse_temperatures = c(1, 0))),
         "`inverse_temperatures` must lie in (0, 1]; element 2 is 0."),
    list(quote(mom_pt(x, y, n_temps = 2, inverse_temperatures = c(0.9, 0.5))),
         "`inverse_temperatures[1]` must be 1, not 0.9: the first chain is the one recorded."),
    list(quote(mom_pt(x, y, inverse_temperatures = numeric(0))), "`inverse_temperatures` must not be empty"),
    list(quote(mom_pt(x, y, inverse_temperatures = "fast")),
         "`inverse_temperatures` must be \"auto\", NULL or numbers"),
    list(quote(mom_pt(x, y, inverse_temperatures = "auto", n_temps = 3)),
         "`n_temps` is chosen by `inverse_temperatures = \"auto\"`"),
    list(quote(mom_pt(x, y, n_iter = 100.5)), "`n_iter` must be a whole number, not 100.5."),
    list(quote(mom_pt(x, y, max_iter = 100)), "`max_iter` must be at least 3000, not 100."),
    list(quote(mom_pt(x, y, thin = 0)), "`thin` must be at least 1, not 0."),
    list(quote(mom_pt(x, y, n_runs = 0)), "`n_runs` must be at least 1, not 0."),
    list(quote(mom_pt(x, y, burn_in = -1)), "`burn_in` must be at least 0, not -1."),
    list(quote(mom_pt(x, y, swap_every = 1e10)), "`swap_every` must be at most 2147483647"),
    list(quote(mom_pt(x, y, n_iter = 100, burn_in = 100)), "`burn_in` (100) must be smaller than `n_iter` (100)."),
    list(quote(mom_pt(mpg ~ wt, data = mtcars, n_iter = 100, burn_in = 50, thin = 60)),
         "`thin` (60) leaves no recorded draws: it must be at most n_iter - burn_in = 50."),
    list(quote(mom_pt(x, y, large_jump_prob = 1.2)), "`large_jump_prob` must lie in [0, 1], not 1.2."),
    list(quote(mom_pt(x, y, standardize = NA)), "`standardize` must be TRUE or FALSE, not NA."),
    list(quote(mom_pt(x, y, coef_scales = c(1, 2, 3))), "`coef_scales` must have one value per predictor (2), not 3."),
    list(quote(mom_pt(x, y, coef_scales = c(1, 0))), "`coef_scales` must be positive."),
    list(quote(mom_pt(x, y, beta_init = c(0, NA))), "`beta_init` must be numeric and finite."),
    list(quote(mom_pt(x, y, n_iters = 10)), "Unused argument: `n_iters`."),
    list(quote(mom_pt(mpg ~ ., data = mtcars, weights = cyl)),
         "`weights` is not supported: mom_pt() fits the model without observation weights."),
    list(quote(mom_pt(mpg ~ ., data = mtcars, offset = log(wt))), "`offset` is not supported"),
    list(quote(mom_pt(x, y, twin_threshold = "a")), "`twin_threshold` must be a single finite number, not \"a\"."),
    list(quote(mom_pt(x, y, twin_threshold = c(0.2, 0.3))),
         "`twin_threshold` must be a single finite number, not a double vector of length 2."),
    list(quote(confint(lean)), "Credible intervals need the coefficient draws, which this fit did not keep. Refit with `keep_draws = TRUE`"),
    list(quote(predict(lean, new, interval = "prediction")), "Intervals need the coefficient draws"),
    list(quote(as.matrix(lean)), "Coefficient draws need the coefficient draws"),
    list(quote(confint(fit, level = 1)), "`level` must lie strictly between 0 and 1, not 1."),
    list(quote(predict(fit, new, interval = "credible", level = -0.1)), "`level` must lie strictly between 0 and 1"),
    list(quote(summary(fit, level = 95)), "`level` must lie strictly between 0 and 1, not 95."),
    list(quote(predict(fit, new, interval = "confidence")), "`interval` must be one of \"none\", \"credible\", \"prediction\", not \"confidence\"."),
    list(quote(predict(fit, data.frame(g = "a"))), "`newdata` lacks the predictor `big`."),
    list(quote(predict(fit, data.frame(big = 1, g = "z"))), "`newdata` has level \"z\" of `g` that the fit did not see"),
    list(quote(predict(fit, new, se.fit = TRUE)), "Unused argument: `se.fit`. The arguments are `object`, `newdata`, `interval`, `level`."),
    list(quote(predict(matrix_fit, matrix(1, 2, 3))), "`newdata` must have 2 columns"),
    list(quote(summary(fit, prob = 0.9)), "Unused argument: `prob`. The arguments are `object`, `level`, `disagreement`"),
    list(quote(confint(fit, "zz")), "`parm` must name or number coefficients of the fit"),
    list(quote(top_models(fit, n = 0)), "`n` must be at least 1, not 0."),
    list(quote(top_models(fit, n = 2.5)), "`n` must be a whole number, not 2.5."),
    list(quote(top_models(fit, n = "a")), "`n` must be a single finite number"),
    list(quote(top_models(coef(fit))), "`fit` must be a fit returned by mom_pt()."),
    list(quote(plot(fit, type = "trace")), "`type` must be one of \"inclusion\", \"coefficients\""),
    list(quote(plot(fit, which = "running", coefs = "zz")), "`coefs` must name"),
    list(quote(plot(fit, which = "trace")), "'arg' should be one of"),
    list(quote(as.matrix(fit, what = "draws")), "'arg' should be one of")),
    each_value(quote(mom_pt(x, y, twin_threshold = value)), list(0, 1, 2),
               "`twin_threshold` must lie strictly between 0 and 1, not")),

  "std::invalid_argument" = c(list(
    list(quote(call_native(native_args(thin = 0L))), "`thin` must be 1 or more, not 0."),
    list(quote(call_native(native_args(thin = -2L))), "`thin` must be 1 or more, not -2."),
    list(quote(call_native(native_args(swap_every = 0L))), "`swap_every` must not be 0"),
    list(quote(call_native(native_args(n_temps = 0L, inverse_temperatures = numeric(0)))),
         "`n_temps` must be 1 or more, not 0."),
    list(quote(call_native(native_args(n_runs = -1L))), "`n_runs` must be 0 or more, not -1."),
    list(quote(call_native(native_args(burn_in = -1L))), "`burn_in` must be 0 or more, not -1."),
    list(quote(call_native(native_args(n_iter = NA_integer_))), "`n_iter` is NA"),
    list(quote(call_native(native_args(burn_in = NA))), "`burn_in` is NA"),
    list(quote(call_native(native_args(thin = NA_real_))), "`thin` is NA"),
    list(quote(call_native(native_args(n_runs = NA_integer_))), "`n_runs` is NA"),
    list(quote(call_native(native_args(n_temps = NA_integer_))), "`n_temps` is NA"),
    list(quote(call_native(native_args(swap_every = NA_integer_))), "`swap_every` is NA"),
    list(quote(call_native(native_args(n_iter = 5L, burn_in = 10L))),
         "`burn_in` (10) is larger than `n_iter` (5)"),
    list(quote(call_native(native_args(n_iter = -.Machine$integer.max, burn_in = .Machine$integer.max))),
         "would be -4294967294."),
    list(quote(call_native(native_args(X = matrix(0, 11, 3)))),
         "`X` must have length(y) = 12 rows and length(beta_init) = 3 columns, not 11 x 3."),
    list(quote(call_native(native_args(X = matrix(0, 12, 4)))), "not 12 x 4."),
    list(quote(call_native(native_args(inverse_temperatures = 1))),
         "`inverse_temperatures` has 1 elements but `n_temps` is 2."),
    list(quote(call_native(native_args(coef_scales = c(1, 1)))),
         "`coef_scales` has 2 elements but `beta_init` has 3."),
    list(quote(call_sampler(args, "a")), "`options` must be a named list."),
    list(quote(call_sampler(args, list(1))), "`options` must be a named list."),
    list(quote(call_sampler(args, list(recordcoefficients = TRUE))), "Unknown option `recordcoefficients`."),
    list(quote(call_sampler(args, list(record_coefficients = NA))),
         "Option `record_coefficients` must be TRUE or FALSE."),
    list(quote(call_sampler(args, list(record_coefficients = TRUE, record_coefficients = FALSE))),
         "Option `record_coefficients` is given twice."),
    list(quote(call_sampler(args, list(first_run = -1, total_runs = 2))),
         "Option `first_run` must be a whole number of at least 0."),
    list(quote(call_sampler(args, list(first_run = 0.5, total_runs = 2))),
         "Option `first_run` must be a whole number of at least 0."),
    list(quote(call_sampler(args, list(total_runs = 0L))),
         "Option `total_runs` must be a whole number of at least 1."),
    list(quote(call_sampler(args, list(progress = "bar"))), "Option `progress` must be a function."),
    list(quote(call_sampler(args, list(progress = NULL))), "Option `progress` must be a function."),
    list(quote(call_sampler(args, list(first_run = 1L))), "Option `first_run` needs option `total_runs`"),
    list(quote(call_sampler(args, list(first_run = 1L, total_runs = 1L))),
         "Runs 2 to 2 were asked for, but option `total_runs` is 1."),
    list(quote(call_sampler(args, list(sigma_floor = -1))), "Option `sigma_floor` must be a finite number"),
    list(quote(call_sampler(args, list(sigma_scale = 0))), "Option `sigma_scale` must be a finite number"),
    list(quote(call_sampler(args, list(sigma_scale = Inf))), "Option `sigma_scale` must be a finite number"),
    list(quote(call_sampler(replace(args, "sigma2", list(-1)), list(learn_sigma2 = TRUE))),
         "Learning the error scale needs a positive `nu` and a finite positive starting `sigma2`."),
    list(quote(call_sampler(args, list(threads = 2L, threads = 2L))), "Option `threads` is given twice."),
    list(quote(tevka:::predictor_quantiles_cpp(matrix(1, 2, 2), matrix(1, 3, 3), 1, c(0.1, 0.9))),
         "coefficient draws, design and noise do not match")),
    each_value(quote(call_sampler(args, list(threads = value))),
               list(0L, -1, 1.5, NA_integer_, NA_real_, NaN, Inf, "2", TRUE, c(1L, 2L), integer(0), 2^31),
               "Option `threads` must be a whole number of at least 1."),
    each_value(quote(call_sampler(args, list(twin_threshold = value))),
               list(0, 1, -0.5, 1.5, NA_real_, "0.5", c(0.5, 0.6)),
               "Option `twin_threshold` must be a number strictly between 0 and 1."),
    each_value(quote(call_sampler(args, list(inclusion_prior_a = value, inclusion_prior_b = 1))),
               list(0, -1, NA_real_, NaN, Inf, "1", c(1, 2), NULL),
               "Option `inclusion_prior_a` must be a finite number above 0."),
    each_value(quote(call_sampler(args, list(inclusion_prior_a = 2, inclusion_prior_b = value))),
               list(0, NA_integer_, -Inf, TRUE),
               "Option `inclusion_prior_b` must be a finite number above 0."),
    list(
      list(quote(call_sampler(args, list(inclusion_prior_a = 1))),
           "Option `inclusion_prior_a` needs option `inclusion_prior_b`"),
      list(quote(call_sampler(args, list(inclusion_prior_b = 1, threads = 1L))),
           "Option `inclusion_prior_b` needs option `inclusion_prior_a`"),
      list(quote(call_sampler(args, list(inclusion_prior_a = 1, inclusion_prior_b = 1,
                                         inclusion_prior_a = 2))),
           "Option `inclusion_prior_a` is given twice."),
      list(quote(call_sampler(replace(args, "prior_inclusion", list(1)),
                              list(inclusion_prior_a = 1, inclusion_prior_b = 1))),
           "`prior_inclusion` must be strictly between 0 and 1 when it is learnt"),
      list(quote(call_sampler(replace(args, "prior_inclusion", list(0)),
                              list(inclusion_prior_a = 1, inclusion_prior_b = 1))),
           "`prior_inclusion` must be strictly between 0 and 1 when it is learnt"))),

  "Rcpp::not_compatible" = list(
    list(quote(call_native(native_args(swap_every = 1:2))), "Expecting a single value: [extent=2]."),
    list(quote(call_native(native_args(large_jump_prob = "a"))), type_error("character", "double")),
    list(quote(call_native(native_args(n_temps = list(1)))), type_error("list", "integer")),
    list(quote(call_native(native_args(n_runs = integer(0)))), "Expecting a single value: [extent=0]."),
    list(quote(call_native(native_args(thin = NULL))), "Expecting a single value: [extent=0]."),
    list(quote(call_native(native_args(n_iter = "10"))), type_error("character", "integer")),
    list(quote(call_native(native_args(prior_inclusion = c(0.1, 0.2)))), "Expecting a single value: [extent=2]."),
    list(quote(call_native(native_args(nu = NULL))), "Expecting a single value: [extent=0]."),
    list(quote(call_native(native_args(nu = "3"))), type_error("character", "double")),
    list(quote(call_native(native_args(coef_scales = letters))), type_error("character", "double")),
    list(quote(call_native(native_args(inverse_temperatures = list(1)))), type_error("list", "double")),
    list(quote(call_native(native_args(X = data.frame(a = 1:12)))), type_error("list", "double")),
    list(quote(call_native(native_args(y = NULL))), type_error("NULL", "double")),
    list(quote(call_native(native_args(beta_init = sum))), type_error("builtin", "double")),
    list(quote(call_sampler(native_args(nu = "a"), list(record_coefficients = TRUE))),
         type_error("character", "double"))),

  "Rcpp::not_a_matrix" = list(
    list(quote(call_native(native_args(X = as.numeric(1:36)))), "Not a matrix."))
)

test_that("every bad argument is rejected by name before any draw, classed", {
  set.seed(3)
  for (class in names(argument_errors)) {
    for (case in argument_errors[[class]]) {
      expect_argument_error(eval(case[[1]]), case[[2]], class, info = deparse1(case[[1]]))
    }
  }
})
