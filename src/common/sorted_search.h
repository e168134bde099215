// SortedSearch: the one binary search of the engine's sorted lists
// (lists/ptr_list.h) and of the resource library's tables of archives and
// entries, with the tie rule both rely on.
//
// It looks at the last element first, then at the first, and only then
// bisects (mid = (lo + hi) >> 1), stopping at the first element that
// compares equal. The result is that element's index with `found` set, or
// the index of the last element ordering before the key (lo - 1 when the key
// orders before all of them). Among equal keys it finds whichever it meets
// first, and callers insert a new element after the index it returns, so
// equal keys keep insertion order only as far as the search lands on the
// last of them; stored orders depend on exactly this.
//
// Header-only: the program and librpk.so each compile their own copy.
#pragma once

#include <cstdint>

struct SortedSearchResult {
    int32_t index;
    bool found;
};

// Searches elements lo..hi (lo <= hi). `compareAt(i)` compares element i
// with the key: negative when the element orders before it, 0 when equal,
// positive when after.
template <typename CompareAt>
SortedSearchResult SortedSearch(int32_t lo, int32_t hi, CompareAt&& compareAt)
{
    int32_t c = compareAt(hi);
    if (c == 0) {
        return {hi, true};
    }
    if (c < 0) {
        return {hi, false};
    }
    c = compareAt(lo);
    if (c == 0) {
        return {lo, true};
    }
    if (c > 0) {
        return {lo - 1, false};
    }
    while (hi - lo > 1) {
        const int32_t mid = (lo + hi) >> 1;
        c = compareAt(mid);
        if (c == 0) {
            return {mid, true};
        }
        if (c < 0) {
            lo = mid;
        } else {
            hi = mid;
        }
    }
    return {lo, false};
}
