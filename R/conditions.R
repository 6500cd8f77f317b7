# The package's conditions: every error it raises has class `tevka_error`,
# bad arguments also `tevka_error_argument`, a failed run `tevka_error_run`;
# every warning `tevka_warning` after a class of its own; and the helpers that
# word their messages (plurals, quoted names).

# An error condition of class `class` (most specific first) and `tevka_error`;
# `fields` become further elements of the condition.
tevka_error_condition <- function(message, class = character(0), call = NULL, fields = list()) {
  structure(class = c(class, "tevka_error", "error", "condition"),
            c(list(message = message, call = call), fields))
}

# Raises an error of class `tevka_error` (and `class`) with the message
# sprintf(format, ...), without the call: messages name the argument instead.
stop_tevka <- function(format, ..., class = character(0)) {
  stop(tevka_error_condition(sprintf(format, ...), class))
}

# A bad argument, detected before any work is done.
stop_arg <- function(format, ...) {
  stop_tevka(format, ..., class = "tevka_error_argument")
}

# A warning of class `class` (its kind, e.g. "tevka_warning_overfit") and
# `tevka_warning`.
warn_tevka <- function(class, format, ...) {
  warning(structure(class = c(class, "tevka_warning", "warning", "condition"),
                    list(message = sprintf(format, ...), call = NULL)))
}

# `one` for a count of one, `many` otherwise: plural(2, "row") is "rows",
# plural(1, "has", "have") is "has".
plural <- function(n, one, many = paste0(one, "s")) if (n == 1) one else many

# Names in back quotes (or `mark`), joined by ", "; with collapse = NULL, one
# string per name.
quote_names <- function(x, mark = "`", collapse = ", ") {
  paste0(mark, x, mark, collapse = collapse)
}

# quote_names() of at most `at_most` names, then how many more there are.
quote_some_names <- function(x, at_most = 10) {
  if (length(x) <= at_most) return(quote_names(x))
  sprintf("%s and %d more", quote_names(x[seq_len(at_most)]), length(x) - at_most)
}

# A message of class `tevka_message` (then `message`), so that it can be
# muffled on its own: suppressMessages(..., classes = "tevka_message").
inform_tevka <- function(format, ...) {
  message(structure(class = c("tevka_message", "message", "condition"),
                    list(message = paste0(sprintf(format, ...), "\n"), call = NULL)))
}
