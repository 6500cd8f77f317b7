# The contract of a call, for the fuzz script (tools/fuzz.R) and the
# regression cases it found: a call returns a well-formed result or raises one
# of the package's own messages (or R's allocation or time-limit errors), and
# an error raised before any draw has class `tevka_error_argument` and leaves
# .Random.seed as it was.

result_names <- c("pip_draws", "beta_means", "local_acceptance", "large_jump_acceptance",
                  "swap_acceptance", "proposal_scales")

# Messages raised before anything is drawn: Rcpp-style conversion errors, and
# the package's own checks, which start with the argument they name.
early_messages <- c(
  "^Expecting a single value: \\[extent=[0-9]+\\]\\.$",
  "^Not compatible with requested type: \\[type=[a-zA-Z]+; target=(double|integer)\\]\\.$",
  "^Not a matrix\\.$",
  "^`[a-zA-Z_.0-9]+(\\[1\\])?` ",
  "^Predictors? `", "^Factors? `", "^At least [35] observations", "^Unused arguments?: ",
  "^[0-9]+ of [0-9]+ rows have missing values", "^Cannot choose a default `sigma2`",
  "^Option `", "^Unknown option `", "^Runs [0-9]+ to [0-9]+ were asked for",
  "^Learning the error scale needs", "^Learning the degrees of freedom needs",
  "^This fit would take about", "^No rows are left to fit after", "^`formula`, `data`"
)
# Messages that can come after draws have been made; a fit names the run that
# raised them.
late_messages <- paste0("^(Run [0-9]+ of [0-9]+ failed: )?", c(
  "reached elapsed time limit",
  "cannot allocate vector of size",
  "`sample.int\\([0-9]+\\)` must return"
))

matches_any <- function(message, patterns) any(vapply(patterns, grepl, logical(1), x = message))

# The shapes of the contract, with the counts as the routine itself converts them.
well_formed_native <- function(res, args) {
  if (!is.list(res) || !identical(names(res), result_names)) return("names")
  count <- function(v) as.integer(v)
  runs <- count(args$n_runs)
  K <- count(args$n_temps)
  p <- length(args$beta_init)
  saved <- as.integer(trunc((count(args$n_iter) - count(args$burn_in)) / count(args$thin)))
  if (length(res$pip_draws) != runs || !is.null(names(res$pip_draws))) return("draw list")
  dims <- lapply(res[-1], dim)
  want <- list(c(runs, p), c(runs, K), c(runs, K), c(runs, K - 1), c(runs, K))
  if (!identical(unname(lapply(dims, as.numeric)), lapply(want, as.numeric))) {
    return("summary shapes")
  }
  for (m in c(res[-1], res$pip_draws)) {
    if (!is.double(m) || !identical(names(attributes(m)), "dim")) return("matrix type")
  }
  for (m in res$pip_draws) if (!identical(dim(m), as.integer(c(saved, p)))) return("draw shapes")
  rates <- unlist(res[c("local_acceptance", "large_jump_acceptance", "swap_acceptance")])
  if (any(!is.na(rates) & (rates < 0 | rates > 1))) return("rates outside [0, 1]")
  NULL
}

# The package's own routine: the plain routine's six elements first, then
# what its options switched on, one element per run where it is per run.
well_formed_sampler <- function(res, args) {
  options <- args$options
  extras <- c(if (isTRUE(options$record_coefficients)) "beta_draws",
              if (isTRUE(options$learn_sigma2)) c("sigma2_draws", "sigma2_acceptance"),
              if (isTRUE(options$twin_moves)) c("twin_pairs", "twin_acceptance",
                                                "ridge_acceptance"),
              if (isTRUE(options$learn_inclusion)) c("prior_inclusion_draws",
                                                     "prior_inclusion_acceptance"),
              if (isTRUE(options$learn_nu)) c("nu_draws", "nu_acceptance"))
  if (!is.list(res) || !identical(names(res), c(result_names, extras))) return("names")
  problem <- well_formed_native(res[result_names], args)
  if (!is.null(problem)) return(problem)
  for (m in res$beta_draws) {
    if (!identical(dim(m), dim(res$pip_draws[[1]]))) return("coefficient draws")
  }
  pairs <- res$twin_pairs
  if (!is.null(pairs) && (!is.integer(pairs) || ncol(pairs) != 2 || nrow(pairs) > ncol(args$X) ||
                          any(pairs < 1 | pairs > ncol(args$X)) ||
                          any(pairs[, 1] >= pairs[, 2]))) return("twin pairs")
  for (rates in list(res$twin_acceptance, res$ridge_acceptance)) {
    if (any(!is.na(rates) & (rates < 0 | rates > 1))) return("twin acceptance")
  }
  for (v in res$sigma2_draws) {
    if (length(v) != nrow(res$pip_draws[[1]]) || any(!is.na(v) & v <= 0)) return("scale draws")
  }
  for (v in res$prior_inclusion_draws) {
    if (length(v) != nrow(res$pip_draws[[1]]) || any(!is.na(v) & (v < 0 | v > 1))) {
      return("inclusion draws")
    }
  }
  rates <- res$prior_inclusion_acceptance
  if (any(!is.na(rates) & (rates < 0 | rates > 1))) return("inclusion acceptance")
  for (v in res$nu_draws) {
    if (length(v) != nrow(res$pip_draws[[1]]) || any(!is.na(v) & v < 1)) return("nu draws")
  }
  rates <- res$nu_acceptance
  if (any(!is.na(rates) & (rates < 0 | rates > 1))) return("nu acceptance")
  NULL
}

well_formed_fit <- function(fit, args) {
  if (!inherits(fit, "mom_pt")) return("class")
  p <- length(fit$inclusion)
  if (length(coef(fit)) != p + 1) return("coefficients")
  if (any(!is.na(fit$inclusion) & (fit$inclusion < 0 | fit$inclusion > 1))) return("inclusion")
  if (length(fitted(fit)) != nobs(fit)) return("fitted values")
  tryCatch({
    utils::capture.output(print(fit), print(summary(fit)))
    NULL
  }, error = function(e) paste("summary:", conditionMessage(e)))
}

contract_targets <- list(native = function(...) tevka:::mom_parallel_tempering_cpp(...),
                         sampler = function(...) tevka:::mom_pt_sample_cpp(...),
                         fit = function(...) tevka::mom_pt(...))
contract_checks <- list(native = function(res, args) well_formed_native(res, args),
                        sampler = function(res, args) well_formed_sampler(res, args),
                        fit = function(res, args) well_formed_fit(res, args))

# Runs one case (a list with `target`, "native", "sampler" or "fit", `args` and
# `seed`)
# under a half-second time limit, which the sampler honours at its sample.int
# evaluations. Returns NULL when the call keeps the contract, else what broke.
# `on_error` sees every error message.
run_contract_case <- function(case, on_error = function(message) NULL) {
  set.seed(case$seed)
  before <- .Random.seed
  setTimeLimit(elapsed = 0.5, transient = TRUE)
  on.exit(setTimeLimit(elapsed = Inf))
  outcome <- tryCatch(
    withCallingHandlers(list(value = do.call(contract_targets[[case$target]], case$args,
                                             quote = TRUE)),
                        warning = function(w) invokeRestart("muffleWarning")),
    error = function(e) list(error = conditionMessage(e), condition = e))
  setTimeLimit(elapsed = Inf)
  if (!is.null(outcome$error)) {
    message <- outcome$error
    on_error(message)
    if (matches_any(message, early_messages)) {
      if (!identical(.Random.seed, before)) return(paste("generator state changed:", message))
      if (!inherits(outcome$condition, "tevka_error_argument")) {
        return(paste("argument error without its class:", message))
      }
      return(NULL)
    }
    if (matches_any(message, late_messages)) return(NULL)
    return(paste("unexpected error:", message))
  }
  problem <- contract_checks[[case$target]](outcome$value, case$args)
  if (!is.null(problem)) paste("malformed result:", problem) else NULL
}
