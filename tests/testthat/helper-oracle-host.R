# Transcription of src/sampler/host.h as src/binding/host.* implements it: the
# uniform and normal draws and the coordinate order, on R's one random stream.

# One uniform on (0, 1).
oracle_draw_uniform <- function() runif(1)

# One normal with mean 0. A NaN, infinite or negative sd yields NaN and
# consumes nothing from the generator; an sd of 0 yields 0 and consumes
# nothing either. R's vector front end warns in the NaN case, the native
# call does not, hence the muffling.
oracle_draw_normal <- function(sd) suppressWarnings(rnorm(1, 0, sd))

# One evaluation of sample.int(p), with the function object looked up once
# per call of the sampler. The result is read as 1-based coefficient numbers;
# a non-integer result is coerced like a native integer conversion would.
oracle_coordinate_order <- function(sample_int_fn, p) {
  perm <- sample_int_fn(as.integer(p))
  if (!is.integer(perm)) {
    if (!(typeof(perm) %in% c("logical", "double", "complex", "raw"))) {
      stop(sprintf("Not compatible with requested type: [type=%s; target=%s].",
                   typeof(perm), "integer"))
    }
    perm <- as.integer(perm)
  }
  perm
}

oracle_lookup_sample_int <- function() {
  fn <- if (exists("sample.int", envir = baseenv(), inherits = FALSE)) {
    get("sample.int", envir = baseenv(), inherits = FALSE)
  } else {
    NULL
  }
  if (!is.function(fn)) {
    stop(sprintf(paste0("Cannot convert object to a function: [type=%s; ",
                        "target=CLOSXP, SPECIALSXP, or BUILTINSXP]."),
                 typeof(fn)))
  }
  fn
}
