// Quantiles of posterior draws, R's default definition (type 7), found by
// selection rather than sorting: of every column of a matrix of draws, and of
// the linear predictor at every row of a design, formed draw by draw without
// storing the draws-by-rows matrix (predictions for thousands of rows).
#include <Rcpp.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <vector>

namespace {

// Quantile `prob` of values[0 .. n), which it partially reorders; the
// interpolation is written as R's quantile() writes it.
double select_quantile(std::vector<double>& values, double prob) {
    const std::size_t n = values.size();
    const double index = static_cast<double>(n - 1) * prob;
    const std::size_t lo = static_cast<std::size_t>(std::floor(index));
    std::nth_element(values.begin(), values.begin() + lo, values.end());
    const double low = values[lo];
    const double h = index - static_cast<double>(lo);
    if (!(h > 0.0) || lo + 1 >= n) return low;
    const double high = *std::min_element(values.begin() + lo + 1, values.end());
    if (high == low) return low;
    return (1.0 - h) * low + h * high;
}

void fill_quantiles(std::vector<double>& values, const Rcpp::NumericVector& probs,
                    Rcpp::NumericMatrix& out, int j) {
    const bool missing =
        std::any_of(values.begin(), values.end(), [](double v) { return std::isnan(v); });
    for (int q = 0; q < probs.size(); ++q)
        out(q, j) = (missing || values.empty()) ? NA_REAL : select_quantile(values, probs[q]);
}

}  // namespace

// probs x columns; a column with a missing value gives NA quantiles.
RcppExport SEXP _tevka_column_quantiles_cpp(SEXP drawsSEXP, SEXP probsSEXP) {
    BEGIN_RCPP
    const Rcpp::NumericMatrix draws(drawsSEXP);
    const Rcpp::NumericVector probs(probsSEXP);
    const int rows = draws.nrow();
    const int cols = draws.ncol();
    Rcpp::NumericMatrix out(probs.size(), cols);
    std::vector<double> values(rows);
    for (int j = 0; j < cols; ++j) {
        const double* column = draws.begin() + static_cast<std::size_t>(j) * rows;
        std::copy(column, column + rows, values.begin());
        fill_quantiles(values, probs, out, j);
    }
    return out;
    END_RCPP
}

// probs x rows of x: quantiles over draws s of
// coefficients(s, 0) + sum_j x(i, j) coefficients(s, j + 1) + noise[s].
RcppExport SEXP _tevka_predictor_quantiles_cpp(SEXP coefficientsSEXP, SEXP xSEXP, SEXP noiseSEXP,
                                               SEXP probsSEXP) {
    BEGIN_RCPP
    const Rcpp::NumericMatrix coefficients(coefficientsSEXP);
    const Rcpp::NumericMatrix x(xSEXP);
    const Rcpp::NumericVector noise(noiseSEXP);
    const Rcpp::NumericVector probs(probsSEXP);
    const std::size_t draws = coefficients.nrow();
    const int rows = x.nrow();
    const int p = x.ncol();
    if (coefficients.ncol() != p + 1 || static_cast<std::size_t>(noise.size()) != draws)
        throw std::invalid_argument("coefficient draws, design and noise do not match");
    Rcpp::NumericMatrix out(probs.size(), rows);
    std::vector<double> values(draws);
    for (int i = 0; i < rows; ++i) {
        std::copy(coefficients.begin(), coefficients.begin() + draws, values.begin());
        for (int j = 0; j < p; ++j) {
            const double xij = x(i, j);
            const double* beta = coefficients.begin() + (j + 1) * draws;
            for (std::size_t s = 0; s < draws; ++s) values[s] += xij * beta[s];
        }
        for (std::size_t s = 0; s < draws; ++s) values[s] += noise[s];
        fill_quantiles(values, probs, out, i);
    }
    return out;
    END_RCPP
}
