# The adaptive scan against the full sweep at equal iterations: the Monte Carlo
# variance of the inclusion probabilities (their spread across replicate fits,
# squared, averaged over predictors) times the CPU seconds of a fit; lower is
# better. One fit at a time, each a single run with every other default.
#
#   Rscript bench/scan.R [design ...]     designs: ar120, ar200, riboflavin
#
# TEVKA_BENCH_REPS sets the replicates of the simulated designs (default 4).
suppressPackageStartupMessages(library(tevka))
source(file.path("bench", "helpers.R"))

reps <- as.integer(Sys.getenv("TEVKA_BENCH_REPS", "4"))

# ar120 and ar200 are those of bench/panel.R.
panel <- local({
  source(file.path("bench", "panel.R"), local = TRUE)
  designs
})
designs <- list(
  # n = 250, p = 120, six effects of 0.35-0.9, two of them neighbours, t3 errors.
  ar120 = function() c(panel$ar120(), list(prior = NULL, n_iter = 3000, reps = reps)),
  # n = 300, p = 200, eight effects, prior inclusion 1 / (p + 1).
  ar200 = function() c(panel$ar200(), list(prior = 1 / 201, n_iter = 3000, reps = reps)),
  riboflavin = function() {
    ribo <- read_riboflavin()
    list(x = ribo$x, y = ribo$y, prior = NULL, n_iter = 600, reps = 2)
  }
)

# One fit's inclusion probabilities, CPU seconds and visited share.
replicate_fit <- function(seed, d, scan) {
  set.seed(seed)
  args <- list(d$x, d$y, n_iter = d$n_iter, n_runs = 1, adaptive_scan = scan)
  if (!is.null(d$prior)) args$prior_inclusion <- d$prior
  cpu <- system.time(fit <- suppressWarnings(do.call(mom_pt, args)))
  visits <- fit$draws$visit_probabilities
  list(inclusion = fit$inclusion, cpu = cpu[["user.self"]] + cpu[["sys.self"]],
       visited = if (is.null(visits)) 1 else mean(visits))
}

measure <- function(name) {
  d <- designs[[name]]()
  rows <- lapply(c(FALSE, TRUE), function(scan) {
    fits <- lapply(seq_len(d$reps), replicate_fit, d = d, scan = scan)
    inclusion <- do.call(rbind, lapply(fits, `[[`, "inclusion"))
    cpu <- mean(vapply(fits, `[[`, 0, "cpu"))
    variance <- mean(apply(inclusion, 2, stats::var))
    top <- utils::head(order(-colMeans(inclusion)), 3)
    data.frame(design = name, scan = scan, reps = d$reps, n_iter = d$n_iter,
               visited = round(mean(vapply(fits, `[[`, 0, "visited")), 3),
               cpu = round(cpu, 2), ms_per_iteration = round(1000 * cpu / d$n_iter, 2),
               variance = signif(variance, 3), variance_cpu = signif(variance * cpu, 3),
               worst_sd = round(max(apply(inclusion, 2, stats::sd)), 3),
               top = paste(sprintf("%s %.2f", colnames(d$x)[top], colMeans(inclusion)[top]),
                           collapse = ", "))
  })
  table <- do.call(rbind, rows)
  table$gain <- round(table$variance_cpu[1] / table$variance_cpu, 2)
  table
}

args <- commandArgs(trailingOnly = TRUE)
table <- do.call(rbind, lapply(if (length(args)) args else names(designs), measure))
write_result(table, "scan")
