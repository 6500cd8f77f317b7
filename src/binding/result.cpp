// Allocation of the result list inside one R_UnwindProtect: the list is
// protected while its parts are allocated into it, and the buffers only ever
// point into it.
#include "binding/result.h"

#include <algorithm>

namespace {

struct Allocation {
    const ResultLayout* layout;
    int runs;
    ResultBuffers* buffers;  // sized beforehand: nothing is allocated by C++ in R's frames
};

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

// One element per run, each a fresh matrix or vector.
SEXP allocate_runs(int runs, const ResultPart& part, PartBuffer& buffer) {
    SEXP list = PROTECT(Rf_allocVector(VECSXP, runs));
    for (int r = 0; r < runs; ++r) {
        SEXP run = part.shape == PartShape::run_matrix ? zero_matrix(REALSXP, part.rows, part.cols)
                                                       : zero_vector(part.rows);
        SET_VECTOR_ELT(list, r, run);
        buffer.runs[r] = REAL(run);
    }
    UNPROTECT(1);
    return list;
}

SEXP allocate_part(const ResultPart& part, int runs, PartBuffer& buffer) {
    switch (part.shape) {
        case PartShape::run_matrix:
        case PartShape::run_vector:
            return allocate_runs(runs, part, buffer);
        case PartShape::run_rows: {
            SEXP m = zero_matrix(REALSXP, runs, part.cols);
            buffer.values = REAL(m);
            return m;
        }
        case PartShape::table: {
            SEXP m = zero_matrix(INTSXP, part.rows, part.cols);
            buffer.integers = INTEGER(m);
            return m;
        }
    }
    return R_NilValue;
}

SEXP allocate_parts(void* data) {
    const Allocation* in = static_cast<const Allocation*>(data);
    const std::vector<ResultPart>& parts = in->layout->parts();
    const int count = static_cast<int>(parts.size());
    SEXP list = PROTECT(Rf_allocVector(VECSXP, count));
    SEXP names = PROTECT(Rf_allocVector(STRSXP, count));
    Rf_setAttrib(list, R_NamesSymbol, names);
    for (int i = 0; i < count; ++i) {
        SET_STRING_ELT(names, i, Rf_mkChar(parts[i].name));
        SET_VECTOR_ELT(list, i, allocate_part(parts[i], in->runs, in->buffers->parts[i]));
    }
    UNPROTECT(2);
    return list;
}

}  // namespace

Rcpp::RObject allocate_result(const ResultLayout& layout, int runs, ResultBuffers& buffers) {
    buffers.runs = runs;
    buffers.missing = NA_REAL;
    buffers.parts.assign(layout.parts().size(), PartBuffer());
    for (std::size_t i = 0; i < buffers.parts.size(); ++i) {
        const PartShape shape = layout.parts()[i].shape;
        if (shape == PartShape::run_matrix || shape == PartShape::run_vector)
            buffers.parts[i].runs.assign(runs, nullptr);
    }
    Allocation allocation = {&layout, runs, &buffers};
    return Rcpp::RObject(Rcpp::unwindProtect(&allocate_parts, &allocation));
}
