# Why riboflavin's runs stay in different gene sets: the two sets that are
# most often a run's most frequent one in bench/gene-sets.R (A, with YXLD_at
# for its twin YXLE_at, and B), how well the states between them fit, and how
# likely moves that take two genes out and bring two in are to propose the
# way between them.
#
# From the data alone, in seconds. A state's fit is its profile
# log-likelihood -n/2 log(RSS) of least squares on its genes. Along a move the
# other coefficients stay where they are (least squares at the start, on the
# standardised scale of the sampler), and a gene that is out is picked to come
# in with probability proportional to its slab probability exp(log_slab) in
# the informed proposal (as the predictor swap picks it): Student-t errors
# with 4 degrees of freedom and their weights at the residuals, the default
# spike sd and slab scale for riboflavin, the prior inclusion its runs learn
# (0.0013; the medians of seed 3's four runs in bench/gene-sets.R were
# 0.0012-0.0018) and the error scale sigma whose error variance
# sigma^2 nu / (nu - 2) is the start's RSS / n (the chain's own is a draw near
# it). A gene that comes in does so at its slab mean. The same slab
# probability, as log odds given the rest, scores each step of the way that
# adds B's pair first and then takes A's out, next to the gene's fit with the
# other genes held (shift^2 / (2 precision) of its likelihood approximation):
# their difference is what the prior's price of the extra genes costs there.
#
# The same moves could pick the two genes that come in together, from every
# pair of genes out at the state with both out, with weight exp(gain), gain =
# c' S^-1 c / (2 s2), c the pair's products with the residuals, S their 2 x 2
# cross-products and s2 the start's RSS / n: the least squares of the pair on
# the residuals. Such weights are sharper than capped ones like the slab
# probability, which would spread the pick over every pair that fits well. The
# last table gives the other pair's rank and share among all pairs (about
# 1 GB of memory for riboflavin's 8.3 million pairs). In every table the genes
# of the starting state are never candidates, as the swap never brings back
# the gene it takes out.
#
#   Rscript bench/mode-paths.R [riboflavin.rds]
#
# Written to bench/results/mode-paths-{states,way,moves,pairs}-<date>.csv.
source(file.path("bench", "helpers.R"))
args <- commandArgs(TRUE)
ribo <- read_riboflavin(if (length(args) >= 1) args[1] else NA)
x <- scale(ribo$x)
y <- drop(scale(ribo$y))
n <- nrow(x)
nu <- 4
spike_sd <- 0.0022
tau <- 0.35
prior_inclusion <- 0.0013
shared <- c("YOAB_at", "YXLD_at")
a_pair <- c("DNAJ_at", "YRHE_at")
b_pair <- c("ARGF_at", "YHDZ_at")

# Least squares on `genes`: coefficients, residuals, and the t scale sigma^2
# whose error variance sigma^2 nu / (nu - 2) is RSS / n.
least_squares <- function(genes) {
  fit <- stats::lm.fit(x[, genes, drop = FALSE], y)
  list(beta = fit$coefficients, resid = fit$residuals,
       sigma2 = sum(fit$residuals^2) / n * (nu - 2) / nu)
}

# The residuals of a least-squares state with the genes `out` set to 0.
residuals_without <- function(start, out) {
  start$resid + drop(x[, out, drop = FALSE] %*% start$beta[out])
}
profile_loglik <- function(genes) -n / 2 * log(sum(least_squares(genes)$resid^2))

# Each gene's informed proposal at residuals `r` (every gene out at 0): its
# slab mean and slab probability.
informed_slab <- function(r, sigma2) {
  weight <- ((nu + 1) / nu) / (1 + r^2 / (nu * sigma2))
  precision <- colSums(weight * x^2) / sigma2
  shift <- colSums(weight * x * r) / sigma2
  spike_var <- 1 / (precision + 1 / spike_sd^2)
  slab_var <- 1 / (precision + 1 / tau^2)
  spike_mean <- spike_var * shift
  slab_mean <- slab_var * shift
  log_z_spike <- 0.5 * (log(spike_var / spike_sd^2) + spike_mean^2 / spike_var)
  log_z_slab <- 0.5 * (log(slab_var / tau^2) + slab_mean^2 / slab_var) +
    log((slab_mean^2 + slab_var) / tau^2)
  odds <- (log(prior_inclusion) + log_z_slab) - (log1p(-prior_inclusion) + log_z_spike)
  list(mean = slab_mean, probability = stats::plogis(odds), fit = shift^2 / (2 * precision))
}

# Two out, then two in one at a time, from the state `from` (least squares)
# towards the genes `to`: the probability of the pick of the genes that come in,
# in the given order, the two genes' ranks among the candidates and the number
# of candidates whose slab probability is above 0.5.
two_for_two <- function(from_genes, out, to) {
  start <- least_squares(from_genes)
  r <- residuals_without(start, out)
  excluded <- from_genes
  prob <- 1
  ranks <- integer(0)
  likely <- integer(0)
  for (g in to) {
    proposal <- informed_slab(r, start$sigma2)
    weight <- proposal$probability
    weight[excluded] <- 0
    prob <- prob * weight[[g]] / sum(weight)
    ranks <- c(ranks, rank(-weight, ties.method = "min")[[g]])
    likely <- c(likely, sum(weight > 0.5))
    r <- r - x[, g] * proposal$mean[[g]]
    excluded <- c(excluded, g)
  }
  data.frame(from = paste(from_genes, collapse = " "), out = paste(out, collapse = " "),
             comes_in = paste(to, collapse = " then "), pick_probability = signif(prob, 3),
             ranks = paste(ranks, collapse = " then "),
             above_0.5 = paste(likely, collapse = " then "))
}

set_a <- c(shared, a_pair)
set_b <- c(shared, b_pair)
states <- list(
  A = set_a, B = set_b, `A and B` = union(set_a, set_b), shared = shared,
  `A, DNAJ_at for ARGF_at` = c(shared, "ARGF_at", "YRHE_at"),
  `A, DNAJ_at for YHDZ_at` = c(shared, "YHDZ_at", "YRHE_at"),
  `A, YRHE_at for ARGF_at` = c(shared, "DNAJ_at", "ARGF_at"),
  `A, YRHE_at for YHDZ_at` = c(shared, "DNAJ_at", "YHDZ_at"),
  `A and ARGF_at` = c(set_a, "ARGF_at"), `A and YHDZ_at` = c(set_a, "YHDZ_at"),
  `B and DNAJ_at` = c(set_b, "DNAJ_at"), `B and YRHE_at` = c(set_b, "YRHE_at"))
a_fit <- profile_loglik(set_a)
state_table <- data.frame(
  state = names(states),
  size = lengths(states), loglik_vs_A = round(vapply(states, profile_loglik, 0) - a_fit, 1))

cat("States (profile log-likelihood against A's):\n")
write_result(state_table, "mode-paths-states")

# The way that adds B's pair first and then takes A's out, one gene at a time:
# at each step the log odds of the slab, given the rest (from the informed
# proposal at the least-squares fit of the other genes), of the gene that comes
# in, or minus those of the gene that goes out, and their running sum.
slab_log_odds <- function(others, gene) {
  start <- least_squares(others)
  proposal <- informed_slab(start$resid, start$sigma2)
  c(log_odds = stats::qlogis(proposal$probability[[gene]]), fit = proposal$fit[[gene]])
}
way <- list(c("in", "ARGF_at"), c("in", "YHDZ_at"), c("out", "DNAJ_at"), c("out", "YRHE_at"))
genes <- set_a
steps <- matrix(0, length(way), 2)
for (i in seq_along(way)) {
  change <- way[[i]]
  if (change[1] == "in") {
    steps[i, ] <- slab_log_odds(genes, change[2])
    genes <- c(genes, change[2])
  } else {
    genes <- setdiff(genes, change[2])
    steps[i, ] <- -slab_log_odds(genes, change[2])
  }
}
way_table <- data.frame(step = vapply(way, paste, "", collapse = " "),
                        log_odds = round(steps[, 1], 1), fit_held = round(steps[, 2], 1),
                        from_A = round(cumsum(steps[, 1]), 1))
cat("\nThe way from A to B that adds first:\n")
write_result(way_table, "mode-paths-way")

move_table <- rbind(
  two_for_two(set_a, a_pair, b_pair), two_for_two(set_a, a_pair, rev(b_pair)),
  two_for_two(set_b, b_pair, a_pair), two_for_two(set_b, b_pair, rev(a_pair)))
cat("\nTwo out and two in, the pick of the genes that come in:\n")
write_result(move_table, "mode-paths-moves")

# The weights of every pair of genes out at the state `from` with `out` taken
# out (upper triangle; -Inf elsewhere and for the genes of `from`, which
# never come in).
pair_gains <- function(from_genes, out, gram) {
  start <- least_squares(from_genes)
  sigma2 <- sum(start$resid^2) / n
  cr <- drop(crossprod(x, residuals_without(start, out)))
  d <- diag(gram)
  gain <- (outer(cr^2, d) + outer(d, cr^2) - 2 * outer(cr, cr) * gram) /
    (outer(d, d) - gram^2) / (2 * sigma2)
  inside <- match(from_genes, colnames(x))
  gain[inside, ] <- -Inf
  gain[, inside] <- -Inf
  gain[lower.tri(gain, diag = TRUE) | !is.finite(gain)] <- -Inf
  gain
}

pair_pick <- function(from_genes, out, to, gram) {
  gain <- pair_gains(from_genes, out, gram)
  at <- sort(match(to, colnames(x)))
  target <- gain[at[1], at[2]]
  finite <- gain[is.finite(gain)]
  data.frame(from = paste(from_genes, collapse = " "), out = paste(out, collapse = " "),
             comes_in = paste(to, collapse = " "), pairs = length(finite),
             rank = sum(finite > target) + 1, within_5_of_best = sum(finite > max(finite) - 5),
             share = signif(exp(target - max(finite)) / sum(exp(finite - max(finite))), 3))
}

gram <- crossprod(x)
pair_table <- rbind(pair_pick(set_a, a_pair, b_pair, gram), pair_pick(set_b, b_pair, a_pair, gram))
cat("\nTwo out and a pair in, the pick of the pair among all pairs:\n")
write_result(pair_table, "mode-paths-pairs")

cat("\nCorrelations between A's pair (rows) and B's:\n")
print(round(stats::cor(x[, a_pair], x[, b_pair]), 2))
