// Where the hottest functions start in memory. A loop that costs a few cycles
// per row runs at a speed that depends on where it falls against the
// processor's 64-byte fetch blocks, so a change elsewhere in the library that
// shifts the code after it can slow it down without touching it.
#ifndef TEVKA_CODE_ALIGNMENT_H
#define TEVKA_CODE_ALIGNMENT_H

// Starts a function on a 64-byte boundary where the compiler allows it, so
// that its loops keep their place whatever the rest of the library's size
// (measured: the pass of src/draws/conditional_inclusion.cpp took 0.30 s
// instead of 0.25 s at n = 2000, p = 500 after a change to another file only,
// and 0.25 s again once aligned).
#if defined(__GNUC__)
#define TEVKA_ALIGNED_CODE __attribute__((aligned(64)))
#else
#define TEVKA_ALIGNED_CODE
#endif

#endif
