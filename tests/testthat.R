library(testthat)
library(tevka)

test_check("tevka")
