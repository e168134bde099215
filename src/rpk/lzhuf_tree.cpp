// The codec's state and the Huffman tree's start and rebuild; see
// lzhuf_tree.h.
#include "rpk/lzhuf_tree.h"

namespace lzhuf {

uint8_t ring[N + F - 1];
uint32_t freq[T + 1];
uint32_t son[T];
uint32_t prnt[T + N_CHAR];
int errorFlag;
uint8_t inBlock[kBlockSize];
uint8_t outBlock[kBlockSize];

void StartHuff()
{
    for (uint32_t i = 0; i < N_CHAR; ++i) {
        freq[i] = 1;
        son[i] = i + T;
        prnt[i + T] = i;
    }
    uint32_t i = 0;
    for (uint32_t j = N_CHAR; j <= R; ++j, i += 2) {
        freq[j] = freq[i] + freq[i + 1];
        son[j] = i;
        prnt[i] = prnt[i + 1] = j;
    }
    freq[T] = 0xFFFF;
    prnt[R] = 0;
}

// Halves the frequencies and rebuilds the tree from the leaves in their
// present order.
void Reconstruct()
{
    uint32_t j = 0;
    for (uint32_t i = 0; i < T; ++i) {
        if (son[i] >= T) {
            freq[j] = (freq[i] + 1) / 2;
            son[j] = son[i];
            ++j;
        }
    }
    j = N_CHAR;
    for (uint32_t i = 0, k = 0; j < T; i += 2, ++j) {
        uint32_t f = freq[i] + freq[i + 1];
        freq[j] = f;
        for (k = j - 1; f < freq[k]; --k) {
        }
        ++k;
        uint32_t moved = j - k;
        std::memmove(&freq[k + 1], &freq[k], moved * sizeof freq[0]);
        freq[k] = f;
        std::memmove(&son[k + 1], &son[k], moved * sizeof son[0]);
        son[k] = i;
    }
    for (uint32_t i = 0; i < T; ++i) {
        uint32_t k = son[i];
        if (k >= T) {
            prnt[k] = i;
        } else {
            prnt[k] = prnt[k + 1] = i;
        }
    }
}


void ResetRing()
{
    std::memset(ring, kRingFill, kFirstRingWrite);
    // What lies past the spaces is never part of valid data; clearing it
    // makes every call's output depend on its own input alone, as a fresh
    // run of the published program does.
    std::memset(ring + kFirstRingWrite, 0, sizeof ring - kFirstRingWrite);
}

} // namespace lzhuf
