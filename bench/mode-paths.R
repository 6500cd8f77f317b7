# Why riboflavin's runs stay in different gene sets: two sets that riboflavin's
# runs hold for long stretches (bench/gene-sets.R, seed 3: runs 2 and 3 hold A,
# run 4 holds B), how well the states between them fit, and how likely the
# moves that take two genes out and two in are to propose the way between them.
#
# A Gaussian proxy, from the data alone (seconds): a state's fit is its profile
# log-likelihood -n/2 log(RSS) of least squares on its genes; along a move the
# other coefficients stay where they are (least squares at the start) and the
# error variance at the start's RSS / n, as in the sampler, and a gene that is
# out is picked to come in with probability proportional to exp((x'r)^2 /
# (2 sigma^2 x'x)) over the genes out there (r the residuals): the weight of
# its slab in the informed proposal, without the prior's terms.
#
#   Rscript bench/mode-paths.R [riboflavin.rds]
#
# The same moves could pick the two genes that come in together, from every
# pair of genes out at the state with both out: the pair's weight exp(gain)
# with gain = c' S^-1 c / (2 sigma^2), c the pair's products with the
# residuals and S their 2 x 2 cross-products (least squares of the pair on
# the residuals). The last table gives the other pair's rank and share among
# all pairs (about 1 GB of memory for riboflavin's 8.3 million pairs).
#
# Written to bench/results/mode-paths-{states,moves,pairs}-<date>.csv.
source(file.path("bench", "paired-timing.R"))
args <- commandArgs(TRUE)
ribo <- read_riboflavin(if (length(args) >= 1) args[1] else NA)
x <- scale(ribo$x, scale = FALSE)
y <- ribo$y - mean(ribo$y)
n <- nrow(x)
shared <- c("YOAB_at", "YXLD_at")
a_pair <- c("DNAJ_at", "YRHE_at")
b_pair <- c("ARGF_at", "YHDZ_at")

least_squares <- function(genes) {
  fit <- stats::lm.fit(x[, genes, drop = FALSE], y)
  list(genes = genes, beta = fit$coefficients, resid = fit$residuals)
}
profile_loglik <- function(genes) -n / 2 * log(sum(least_squares(genes)$resid^2))

# The share of each gene out at residuals `r` (those in `excluded` never come in).
come_in_shares <- function(r, sigma2, excluded) {
  gain <- colSums(x * r)^2 / (2 * sigma2 * colSums(x^2))
  gain[excluded] <- -Inf
  w <- exp(gain - max(gain))
  w / sum(w)
}

# Two out, then two in one at a time, from the state `from` (least squares)
# towards the genes `to`: the probability of the pick of the genes that come in,
# in the given order, and of the two genes' rank among the candidates.
two_for_two <- function(from_genes, out, to) {
  start <- least_squares(from_genes)
  sigma2 <- sum(start$resid^2) / n
  r <- start$resid + drop(x[, out, drop = FALSE] %*% start$beta[out])
  excluded <- union(setdiff(from_genes, out), out)
  prob <- 1
  ranks <- integer(0)
  for (g in to) {
    s <- come_in_shares(r, sigma2, excluded)
    prob <- prob * s[[g]]
    ranks <- c(ranks, rank(-s, ties.method = "min")[[g]])
    b <- sum(x[, g] * r) / sum(x[, g]^2)
    r <- r - x[, g] * b
    excluded <- c(excluded, g)
  }
  data.frame(from = paste(from_genes, collapse = " "), out = paste(out, collapse = " "),
             comes_in = paste(to, collapse = " then "), pick_probability = signif(prob, 3),
             ranks = paste(ranks, collapse = " then "))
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

move_table <- rbind(
  two_for_two(set_a, a_pair, b_pair), two_for_two(set_a, a_pair, rev(b_pair)),
  two_for_two(set_b, b_pair, a_pair), two_for_two(set_b, b_pair, rev(a_pair)))

cat("States (profile log-likelihood against A's):\n")
write_result(state_table, "mode-paths-states")
cat("\nTwo out and two in, the pick of the genes that come in:\n")
write_result(move_table, "mode-paths-moves")
# The weights of every pair of genes out at the state `from` with `out` taken
# out (upper triangle; -Inf elsewhere and for the genes of `from`, which
# never come in).
pair_gains <- function(from_genes, out, gram) {
  start <- least_squares(from_genes)
  sigma2 <- sum(start$resid^2) / n
  r <- start$resid + drop(x[, out, drop = FALSE] %*% start$beta[out])
  cr <- drop(crossprod(x, r))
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
