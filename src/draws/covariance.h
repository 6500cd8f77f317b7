// The sample covariance of the columns of a matrix of draws (vcov() of a fit):
// the columns centred by their means, the lower triangle of their
// cross-products by a cache-blocked kernel shared over threads, mirrored to
// the upper triangle and divided by rows - 1.
#ifndef TEVKA_DRAWS_COVARIANCE_H
#define TEVKA_DRAWS_COVARIANCE_H

#include <vector>

// The rows of a matrix of draws, held as consecutive blocks of rows (one per
// run): block b is rows[b] x cols, column-major, at data[b].
struct StackedRows {
    std::vector<const double*> data;
    std::vector<int> rows;
    int cols;
};

// out (cols x cols, column-major) = the covariance of the columns of the
// stacked rows x (at least one row in all), NaN everywhere from a single row
// (0 / 0, as the centred cross-products give). Column j's mean is the sum of
// its rows in row order over the rows, corrected once by the sum, in row
// order, of its deviations from that over the rows. Element (i, j) is the sum
// over rows, in row order from 0.0, of the product of the centred entries of
// columns i and j, in plain double arithmetic, over rows - 1; so it does not
// depend on `threads` (at least 1; at most kMaxThreads are used), on the
// blocking, on which thread computes it or on how the rows are split into
// blocks. Allocates the centred copy (the rows x cols rounded up to a multiple
// of 4) on the calling thread and may throw std::bad_alloc; the threads
// allocate nothing and call nothing of R's.
void column_covariance(const StackedRows& x, int threads, double* out);

#endif
