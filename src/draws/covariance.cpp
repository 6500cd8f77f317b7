// The covariance of the columns of a matrix of draws. The centred columns are
// copied once into panels of kPanel columns, each block of kDepth rows held
// row by row (the 4 entries of a row side by side), so that a tile of
// kPanel x kPanel cross-products runs through two contiguous panels. The
// output's columns are cut into blocks of kColumnBlock columns, handed out to
// the threads in order by a shared counter; a block's lower triangle is
// updated rows block by rows block (kDepth at a time, those of kRowBlock
// columns at a time in cache), one tile at a time by a micro-kernel that holds
// the tile's 16 sums in named locals: independent sums the compiler keeps in
// registers and pairs into vector instructions (SSE2 at R's default flags). A
// tile's sums start from what the output holds, so that every element is one
// sum in row order whatever the blocking and the threads.
#include "draws/covariance.h"

#include <Rcpp.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <functional>
#include <limits>
#include <memory>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <vector>

#include "sampler/blocked_signals.h"
#include "sampler/row_workers.h"

namespace {

// The tile's side; the centred copy's columns are padded with zeros to a
// multiple of it.
constexpr int kPanel = 4;
// Rows of a block of the centred copy: a panel's block (8 KB) stays in the
// first-level cache while the tiles of a rows block pass it.
constexpr int kDepth = 256;
// Columns of a rows block (kRowBlock x kDepth, 256 KB), which stays in the
// second-level cache while a column block's panels pass it.
constexpr int kRowBlock = 128;
// Columns of a block of the output, one thread's unit of work.
constexpr int kColumnBlock = 64;
// On 4000 x 2001 draws and 2 threads, a standalone copy of this kernel took
// from 0.60 to 0.65 s for every kDepth of 128, 256, 512, kRowBlock of 64, 128,
// 256 and kColumnBlock of 32, 64 (an AMD EPYC, g++ 12 at R's -O2).

// c[i + j * ldc] += sum over k < depth, in order, of a[k * kPanel + i] *
// b[k * kPanel + j], for i, j < kPanel.
void tile_products(int depth, const double* a, const double* b, double* c, std::size_t ldc) {
    double c00 = c[0], c10 = c[1], c20 = c[2], c30 = c[3];
    double c01 = c[ldc], c11 = c[ldc + 1], c21 = c[ldc + 2], c31 = c[ldc + 3];
    double c02 = c[2 * ldc], c12 = c[2 * ldc + 1], c22 = c[2 * ldc + 2], c32 = c[2 * ldc + 3];
    double c03 = c[3 * ldc], c13 = c[3 * ldc + 1], c23 = c[3 * ldc + 2], c33 = c[3 * ldc + 3];
    for (int k = 0; k < depth; ++k) {
        const double* ak = a + static_cast<std::size_t>(k) * kPanel;
        const double* bk = b + static_cast<std::size_t>(k) * kPanel;
        const double a0 = ak[0], a1 = ak[1], a2 = ak[2], a3 = ak[3];
        const double b0 = bk[0], b1 = bk[1], b2 = bk[2], b3 = bk[3];
        c00 += a0 * b0;
        c10 += a1 * b0;
        c20 += a2 * b0;
        c30 += a3 * b0;
        c01 += a0 * b1;
        c11 += a1 * b1;
        c21 += a2 * b1;
        c31 += a3 * b1;
        c02 += a0 * b2;
        c12 += a1 * b2;
        c22 += a2 * b2;
        c32 += a3 * b2;
        c03 += a0 * b3;
        c13 += a1 * b3;
        c23 += a2 * b3;
        c33 += a3 * b3;
    }
    c[0] = c00;
    c[1] = c10;
    c[2] = c20;
    c[3] = c30;
    c[ldc] = c01;
    c[ldc + 1] = c11;
    c[ldc + 2] = c21;
    c[ldc + 3] = c31;
    c[2 * ldc] = c02;
    c[2 * ldc + 1] = c12;
    c[2 * ldc + 2] = c22;
    c[2 * ldc + 3] = c32;
    c[3 * ldc] = c03;
    c[3 * ldc + 1] = c13;
    c[3 * ldc + 2] = c23;
    c[3 * ldc + 3] = c33;
}

// What every thread reads and writes: the draws, their centred copy (entry
// (k, j) of block b = k / kDepth, in panel q = j / kPanel, at b * kDepth *
// padded + q * kPanel * depth_b + (k % kDepth) * kPanel + j % kPanel,
// depth_b being the block's rows; columns from `cols` to `padded` zeros), the
// counter of units handed out and the output.
struct Work {
    const StackedRows* x;
    int rows;
    int cols;
    int padded;
    int units;
    double* packed;
    std::atomic<int>* next;
    double* out;
};

// The mean of column j of the stacked rows, in the order covariance.h gives.
double column_mean(const StackedRows& x, int rows, int j) {
    double sum = 0.0;
    for (std::size_t b = 0; b < x.data.size(); ++b) {
        const double* column = x.data[b] + static_cast<std::size_t>(j) * x.rows[b];
        for (int k = 0; k < x.rows[b]; ++k) sum += column[k];
    }
    const double first = sum / rows;
    double deviations = 0.0;
    for (std::size_t b = 0; b < x.data.size(); ++b) {
        const double* column = x.data[b] + static_cast<std::size_t>(j) * x.rows[b];
        for (int k = 0; k < x.rows[b]; ++k) deviations += column[k] - first;
    }
    return first + deviations / rows;
}

// Where entry (k, j) of the centred copy goes (covariance.h's layout).
std::size_t packed_at(const Work& w, int k, int j) {
    const int k0 = k - k % kDepth;
    const int depth = std::min(kDepth, w.rows - k0);
    return static_cast<std::size_t>(k0) * w.padded +
           static_cast<std::size_t>(j - j % kPanel) * depth +
           static_cast<std::size_t>(k - k0) * kPanel + j % kPanel;
}

// Columns [j0, j1) of the centred copy (zeros from `cols` on), row by row of
// each block of rows, a run of rows at a time within one block of kDepth.
void centre_columns(const Work& w, int j0, int j1) {
    for (int j = j0; j < j1; ++j) {
        if (j >= w.cols) {
            for (int k = 0; k < w.rows; ++k) w.packed[packed_at(w, k, j)] = 0.0;
            continue;
        }
        const double mean = column_mean(*w.x, w.rows, j);
        int k = 0;
        for (std::size_t b = 0; b < w.x->data.size(); ++b) {
            const double* column = w.x->data[b] + static_cast<std::size_t>(j) * w.x->rows[b];
            for (int r = 0; r < w.x->rows[b];) {
                const int run = std::min(w.x->rows[b] - r, kDepth - k % kDepth);
                double* to = w.packed + packed_at(w, k, j);
                for (int l = 0; l < run; ++l) to[l * kPanel] = column[r + l] - mean;
                r += run;
                k += run;
            }
        }
    }
}

// The tile of the output at rows [i, i + kPanel), columns [j, j + kPanel)
// updated with the products of depth rows of panels a and b; at the edges,
// through a full tile of its own.
void update_tile(const Work& w, int i, int j, int depth, const double* a, const double* b) {
    const std::size_t cols = w.cols;
    if (i + kPanel <= w.cols && j + kPanel <= w.cols) {
        tile_products(depth, a, b, w.out + j * cols + i, cols);
        return;
    }
    double tile[kPanel * kPanel];
    for (int l = 0; l < kPanel; ++l)
        for (int r = 0; r < kPanel; ++r)
            tile[l * kPanel + r] =
                i + r < w.cols && j + l < w.cols ? w.out[(j + l) * cols + i + r] : 0.0;
    tile_products(depth, a, b, tile, kPanel);
    for (int l = 0; l < kPanel; ++l)
        for (int r = 0; r < kPanel; ++r)
            if (i + r < w.cols && j + l < w.cols)
                w.out[(j + l) * cols + i + r] = tile[l * kPanel + r];
}

// Columns [j0, j1) of the output (j0 a multiple of kPanel): zeros from row
// j0 on, the cross-products of the lower triangle added, over rows - 1, and
// their mirror in rows [j0, j1).
void column_block(const Work& w, int j0, int j1) {
    const std::size_t cols = w.cols;
    const int last = std::min(j1, w.cols);
    for (std::size_t j = j0; j < static_cast<std::size_t>(last); ++j)
        std::fill(w.out + j * cols + j0, w.out + (j + 1) * cols, 0.0);
    for (int k0 = 0; k0 < w.rows; k0 += kDepth) {
        const int depth = std::min(kDepth, w.rows - k0);
        const double* block = w.packed + static_cast<std::size_t>(k0) * w.padded;
        for (int i0 = j0; i0 < w.padded; i0 += kRowBlock) {
            const int i1 = std::min(w.padded, i0 + kRowBlock);
            for (int j = j0; j < j1; j += kPanel) {
                const double* b = block + static_cast<std::size_t>(j) * depth;
                for (int i = std::max(i0, j); i < i1; i += kPanel)
                    update_tile(w, i, j, depth, block + static_cast<std::size_t>(i) * depth, b);
            }
        }
    }
    const double divisor = w.rows - 1.0;
    for (std::size_t j = j0; j < static_cast<std::size_t>(last); ++j) {
        for (std::size_t i = j; i < cols; ++i) {
            const double value = w.out[j * cols + i] / divisor;
            w.out[j * cols + i] = value;
            w.out[i * cols + j] = value;
        }
    }
}

// Units of kColumnBlock columns in order, as long as some are left: of the
// centred copy, or of the output.
template <bool kCentre>
void take_units(const Work& w) {
    for (;;) {
        const int unit = w.next->fetch_add(1);
        if (unit >= w.units) return;
        const int j0 = unit * kColumnBlock;
        const int j1 = std::min(w.padded, j0 + kColumnBlock);
        if (kCentre) {
            centre_columns(w, j0, j1);
        } else {
            column_block(w, j0, j1);
        }
    }
}

// Runs task on the calling thread and on count - 1 threads of their own,
// with the counter from 0; when the system refuses a thread, those started
// and the calling thread take the units it would have.
void run_threads(void (*task)(const Work&), const Work& w, int count) {
    w.next->store(0);
    std::vector<std::thread> started;
    started.reserve(count);
    {
        const BlockedSignals blocked;
        for (int t = 1; t < count; ++t) {
            try {
                started.emplace_back(task, std::cref(w));
            } catch (const std::system_error&) {
                break;
            }
        }
    }
    task(w);
    for (std::thread& thread : started) thread.join();
}

}  // namespace

void column_covariance(const StackedRows& x, int threads, double* out) {
    if (x.cols == 0) return;
    int rows = 0;
    for (int r : x.rows) rows += r;
    const int padded = (x.cols + kPanel - 1) / kPanel * kPanel;
    // Not initialised here: the threads write every element, each its own.
    const std::unique_ptr<double[]> packed(new double[static_cast<std::size_t>(rows) * padded]);
    std::atomic<int> next{0};
    const int units = (padded + kColumnBlock - 1) / kColumnBlock;
    const Work w{&x, rows, x.cols, padded, units, packed.get(), &next, out};
    const int count = std::max(1, std::min({threads, kMaxThreads, units}));
    run_threads(take_units<true>, w, count);
    run_threads(take_units<false>, w, count);
}

// cols x cols: the covariance of the columns of the rows of the double
// matrices of `blocks` stacked (as rbind() stacks them: the same columns, at
// least one row in all) on `threads` threads (at least 1), the same for any
// number of them.
RcppExport SEXP _tevka_column_covariance_cpp(SEXP blocksSEXP, SEXP threadsSEXP) {
    BEGIN_RCPP
    const Rcpp::List blocks(blocksSEXP);
    const int threads = Rcpp::as<int>(threadsSEXP);
    if (threads < 1) throw std::invalid_argument("`threads` must be at least 1");
    if (blocks.size() < 1) throw std::invalid_argument("`blocks` must hold at least one matrix");
    StackedRows x{{}, {}, 0};
    long long rows = 0;
    for (R_xlen_t b = 0; b < blocks.size(); ++b) {
        SEXP block = blocks[b];
        if (!Rf_isMatrix(block) || TYPEOF(block) != REALSXP)
            throw std::invalid_argument("`blocks` must hold double matrices");
        const int cols = Rf_ncols(block);
        if (b > 0 && cols != x.cols)
            throw std::invalid_argument("`blocks` must hold matrices of as many columns");
        x.cols = cols;
        x.data.push_back(REAL(block));
        x.rows.push_back(Rf_nrows(block));
        rows += Rf_nrows(block);
    }
    if (rows < 1) throw std::invalid_argument("`blocks` must have at least one row");
    if (rows > std::numeric_limits<int>::max())
        throw std::invalid_argument("`blocks` have too many rows");
    Rcpp::NumericMatrix out(Rcpp::no_init(x.cols, x.cols));
    column_covariance(x, threads, out.begin());
    return out;
    END_RCPP
}
