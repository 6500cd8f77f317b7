// Allocation of the result list inside one R_UnwindProtect, where the list is
// protected while its parts are allocated into it; the buffers then point into
// it, per-run parts through their list.
#include "binding/result.h"

#include <algorithm>

namespace {

SEXP zero_matrix(SEXPTYPE type, int rows, int cols) {
    SEXP m = Rf_allocMatrix(type, rows, cols);
    const R_xlen_t length = XLENGTH(m);
    if (type == INTSXP)
        std::fill(INTEGER(m), INTEGER(m) + length, 0);
    else
        std::fill(REAL(m), REAL(m) + length, 0.0);
    return m;
}

SEXP zero_vector(int length) {
    SEXP v = Rf_allocVector(REALSXP, length);
    std::fill(REAL(v), REAL(v) + length, 0.0);
    return v;
}

bool per_run(const ResultPart& part) {
    return part.shape == PartShape::run_matrix || part.shape == PartShape::run_vector;
}

// One element per run, each a fresh matrix or vector.
SEXP allocate_runs(int runs, const ResultPart& part) {
    SEXP list = PROTECT(Rf_allocVector(VECSXP, runs));
    for (int r = 0; r < runs; ++r)
        SET_VECTOR_ELT(list, r,
                       part.shape == PartShape::run_matrix
                           ? zero_matrix(REALSXP, part.rows, part.cols)
                           : zero_vector(part.rows));
    UNPROTECT(1);
    return list;
}

SEXP allocate_part(const ResultPart& part, int runs) {
    if (per_run(part)) return allocate_runs(runs, part);
    if (part.shape == PartShape::run_rows) return zero_matrix(REALSXP, runs, part.cols);
    return zero_matrix(INTSXP, part.rows, part.cols);
}

// Run r's values of a per-run part, a list of R vectors.
double* run_data(const void* runs, int r) {
    return REAL(VECTOR_ELT(static_cast<SEXP>(const_cast<void*>(runs)), r));
}

struct Allocation {
    const ResultLayout* layout;
    int runs;
};

// Runs inside R's unwind protection, so it allocates only through R.
SEXP allocate_parts(void* data) {
    const Allocation* in = static_cast<const Allocation*>(data);
    const std::vector<ResultPart>& parts = in->layout->parts();
    const int count = static_cast<int>(parts.size());
    SEXP list = PROTECT(Rf_allocVector(VECSXP, count));
    SEXP names = PROTECT(Rf_allocVector(STRSXP, count));
    Rf_setAttrib(list, R_NamesSymbol, names);
    for (int i = 0; i < count; ++i) {
        SET_STRING_ELT(names, i, Rf_mkChar(parts[i].name));
        SET_VECTOR_ELT(list, i, allocate_part(parts[i], in->runs));
    }
    UNPROTECT(2);
    return list;
}

}  // namespace

Rcpp::RObject allocate_result(const ResultLayout& layout, int runs, ResultBuffers& buffers) {
    Allocation allocation = {&layout, runs};
    Rcpp::RObject list(Rcpp::unwindProtect(&allocate_parts, &allocation));
    buffers.runs = runs;
    buffers.missing = NA_REAL;
    buffers.run_data = &run_data;
    buffers.parts.assign(layout.parts().size(), PartBuffer());
    for (std::size_t i = 0; i < buffers.parts.size(); ++i) {
        const ResultPart& part = layout.parts()[i];
        SEXP value = VECTOR_ELT(list, i);
        PartBuffer& buffer = buffers.parts[i];
        if (per_run(part)) {
            buffer.runs = value;
        } else if (part.shape == PartShape::run_rows) {
            buffer.values = REAL(value);
        } else {
            buffer.integers = INTEGER(value);
        }
    }
    return list;
}
