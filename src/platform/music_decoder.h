// music_decoder.h: music decoded to 16-bit stereo PCM at a given rate.
//
// Modules through libopenmpt (which copies the file), streams through
// libsndfile's virtual I/O over bytes in memory (borrowed: they must outlive
// the decoder), resampled to the rate asked for. A decoder plays its music
// once, from the start to the end, unless it is moved (Seek). Not thread-safe: one caller at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

class MusicDecoder {
public:
    virtual ~MusicDecoder() = default;
    // Writes up to `frames` frames (2 * frames values, left then right) and
    // returns how many it wrote: fewer only at the end, then 0.
    virtual size_t Render(int16_t* out, size_t frames) = 0;
    // Moves to output frame `frame` (0 = the start; past the end = the end)
    // and returns the frame it stands at now, which a module may round to
    // the row that holds it; -1 when it cannot move.
    virtual int64_t Seek(int64_t frame) = 0;
};

// Null when libopenmpt cannot read the bytes as a module.
std::unique_ptr<MusicDecoder> OpenModuleDecoder(const void* bytes, size_t size, int32_t rate);
// Null when libsndfile cannot read the bytes, or the rate cannot be met.
std::unique_ptr<MusicDecoder> OpenStreamDecoder(const void* bytes, size_t size, int32_t rate);
