# Strong heredity after the fact: the posterior probability that the model
# is hierarchical (every interaction with its lower-order terms) and each
# term's inclusion probability given that it is, from the recorded draws.

# Given the coefficients of a recorded iteration the terms are in or out
# independently, with probabilities q from any_in_by_draw(), so the
# probability that the model is hierarchical is a sum over the
# configurations of the terms that have terms above them (`parents`, those
# configurations that are themselves hierarchical), of the configuration's
# probability times, for each term above them only (`children`), 1 when its
# lower-order terms are all in and its probability of being out otherwise.
# Averaged over iterations, each a mean of `pips` (one matrix per run);
# NA when the configurations number more than `limit`.
hierarchy_probabilities <- function(pips, terms, limit = 4096L) {
  marginal <- terms$marginal
  n_terms <- length(terms$members)
  parents <- which(rowSums(marginal) > 0)
  parents <- parents[order(terms$order[parents])]
  children <- setdiff(which(colSums(marginal) > 0), parents)
  configs <- hierarchical_configurations(marginal[parents, parents, drop = FALSE], limit)
  if (is.null(configs)) return(list(probability = NA_real_, inclusion = rep(NA_real_, n_terms)))
  # children x configurations: whether all of a child's lower-order terms are in.
  allowed <- crossprod(marginal[parents, children, drop = FALSE], 1 - configs) == 0
  # Blocks of iterations keep the iterations x configurations matrices small.
  block <- max(1L, 2^20 %/% ncol(configs))
  hierarchical <- 0
  joint <- numeric(n_terms)
  for (run in pips) {
    for (rows in split(seq_len(nrow(run)), (seq_len(nrow(run)) - 1L) %/% block)) {
      q <- any_in_by_draw(run[rows, , drop = FALSE], terms$members)
      log_in <- floor_infinite_logs(log(q))
      log_out <- floor_infinite_logs(log1p(-q))
      weight <- exp(log_in[, parents, drop = FALSE] %*% configs +
                      log_out[, parents, drop = FALSE] %*% (1 - configs) +
                      log_out[, children, drop = FALSE] %*% (1 - allowed))
      given <- rowSums(weight)
      in_and_given <- q * given
      in_and_given[, parents] <- weight %*% t(configs)
      in_and_given[, children] <- q[, children] * (weight %*% t(allowed))
      hierarchical <- hierarchical + sum(given)
      joint <- joint + colSums(in_and_given)
    }
  }
  list(probability = hierarchical / sum(vapply(pips, nrow, 0L)), inclusion = joint / hierarchical)
}

# The hierarchical configurations of terms ordered so that every term's
# lower-order terms come before it (`marginal`, their relation): a 0/1
# matrix, terms by configurations, built one term at a time (a term may be
# in only where its lower-order terms are); NULL past `limit` of them.
hierarchical_configurations <- function(marginal, limit) {
  configs <- matrix(0, 0, 1)
  for (t in seq_len(nrow(marginal))) {
    below <- which(marginal[seq_len(t - 1L), t])
    open <- colSums(configs[below, , drop = FALSE]) == length(below)
    configs <- cbind(rbind(configs, 0), rbind(configs[, open, drop = FALSE], 1))
    if (ncol(configs) > limit) return(NULL)
  }
  configs
}
