/*
 * Turns a stretch of the timeline into 16-bit stereo sound and builds the WAV header for it.
 * LoadClipMusic has to run before a ClipAudio is made, because the constructor already renders.
 * RenderMusic takes no position, so the skip and the later Next calls depend on following one
 * another without other renders between them.
 */
#include "clip_audio.h"

#include "app/demo_scripts.h"
#include "app/music.h"

#include <algorithm>
#include <bit>

static_assert(std::endian::native == std::endian::little, "the PCM goes out in the machine's byte order");

std::string LoadClipMusic()
{
    StartOfflineAudio(kClipAudioRate);
    return SilentMusicText(kMusicName, LoadMusic(kMusicName));
}

ClipAudio::ClipAudio(int32_t from, int32_t to)
    : total_((int64_t{to} - from) * kAudioFramesPerTick)
{
    std::vector<int16_t> discard(2 * kClipAudioRate);
    // From tick 500 the skip is 120,000 frames, rendered as 48,000, 48,000 and 24,000; a short
    // render means the music is over and ends the loop early.
    for (int64_t skip = int64_t{from} * kAudioFramesPerTick; skip > 0 && !musicEnded_;) {
        const int64_t want = std::min<int64_t>(skip, kClipAudioRate);
        const int64_t got = RenderMusic(discard.data(), want);
        musicEnded_ = got < want;
        skip -= want;
    }
}

size_t ClipAudio::Next(int16_t* out, size_t frames)
{
    const auto count = static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(frames), total_ - done_));
    size_t music = 0;
    if (!musicEnded_ && count > 0) {
        music = static_cast<size_t>(std::max<int64_t>(RenderMusic(out, static_cast<int64_t>(count)), 0));
        musicEnded_ = music < count;
    }
    // Keeps the clip's exact length: if 600 of 1,000 frames were rendered, values 1,200 to 1,999
    // become zero.
    std::fill(out + 2 * music, out + 2 * count, int16_t{0});
    done_ += static_cast<int64_t>(count);
    return count;
}

std::vector<uint8_t> WavHeader(int64_t frames)
{
    const auto dataBytes = static_cast<uint32_t>(frames * 4);
    std::vector<uint8_t> head(44);
    size_t at = 0;
    auto text = [&](const char* four) {
        for (int i = 0; i < 4; ++i) head[at++] = static_cast<uint8_t>(four[i]);
    };
    auto le = [&](uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i) head[at++] = static_cast<uint8_t>(value >> (8 * i));
    };
    text("RIFF");
    // The RIFF size leaves out the first 8 bytes of the 44, hence 36 plus the samples.
    le(36 + dataBytes, 4);
    text("WAVE");
    text("fmt ");
    le(16, 4);                 // size of the format block
    le(1, 2);                  // PCM
    le(2, 2);                  // channels
    le(kClipAudioRate, 4);     // frames a second
    le(kClipAudioRate * 4, 4); // bytes a second
    le(4, 2);                  // bytes a frame
    le(16, 2);                 // bits a sample
    text("data");
    le(dataBytes, 4);
    return head;
}
