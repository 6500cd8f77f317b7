# Transcription of src/sampler/random_walk_move.*: the burn-in adaptation of
# the steps that the random-walk moves (the intercept, the error scale, the
# prior inclusion probability, the degrees of freedom) share.

# Burn-in adaptation of the steps of the random-walk move of `name` (its
# `<name>_step` from its batch counters), which then start a new batch.
oracle_adapt_random_walk_steps <- function(st, name) {
  batch <- paste0(name, c("_batch_accepts", "_batch_attempts"))
  step <- paste0(name, "_step")
  st[[step]] <- oracle_adapted_steps(st[[step]], st[[batch[1]]], st[[batch[2]]])
  st[[batch[1]]][] <- 0
  st[[batch[2]]][] <- 0
  invisible(st)
}
