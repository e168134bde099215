// LZHuffData, the codec's exported entry point; the codec is in
// lzhuf_tree.h, lzhuf_decoder.cpp and lzhuf_encoder.cpp.
#include "rpk/lzhuf_tree.h"

#include "rpk/tick.h"

#include <cstdio>

namespace lzhuf {

void PrintElapsed(const char* direction, uint32_t started)
{
    std::printf("%s took %lu miliseconds\n", direction, static_cast<unsigned long>(MillisecondTick() - started));
}

} // namespace lzhuf

using namespace lzhuf;

extern "C" int LZHuffData(LzBuffer* in, LzBuffer* out, uint32_t* length, int mode)
{
    const uint32_t started = MillisecondTick();
    LzBuffer noInput{};
    LzBuffer noOutput{};
    LzBuffer& input = in != nullptr ? *in : noInput;
    LzBuffer& output = out != nullptr ? *out : noOutput;
    // The flag is shared static state that Decode sets but does not clear; without this reset, a
    // failure in an earlier call would show up in this result.
    errorFlag = 0;
    uint32_t result = mode == 0 ? Decode(input, output) : Encode(input, output);
    if (length != nullptr) {
        *length = result;
    }
    PrintElapsed(mode == 0 ? "Decoding" : "Encoding", started);
    return errorFlag;
}
