// Sampled streams through libsndfile's virtual I/O over bytes in memory,
// brought to stereo and resampled to the output rate by an SDL audio stream.
#include "platform/music_decoder.h"

#include <SDL.h>
#include <sndfile.h>

#include <algorithm>
#include <vector>

namespace {

// The borrowed bytes, read as a file.
struct MemoryFile {
    const uint8_t* bytes = nullptr;
    sf_count_t size = 0;
    sf_count_t position = 0;
};

sf_count_t FileLength(void* user)
{
    return static_cast<MemoryFile*>(user)->size;
}

sf_count_t FileSeek(sf_count_t offset, int whence, void* user)
{
    auto* file = static_cast<MemoryFile*>(user);
    sf_count_t base = whence == SEEK_CUR ? file->position : whence == SEEK_END ? file->size : 0;
    sf_count_t target = base + offset;
    if (target < 0 || target > file->size) return -1;
    file->position = target;
    return target;
}

sf_count_t FileRead(void* out, sf_count_t count, void* user)
{
    auto* file = static_cast<MemoryFile*>(user);
    sf_count_t n = std::clamp<sf_count_t>(file->size - file->position, 0, std::max<sf_count_t>(count, 0));
    std::copy_n(file->bytes + file->position, n, static_cast<uint8_t*>(out));
    file->position += n;
    return n;
}

sf_count_t FileWrite(const void*, sf_count_t, void*)
{
    return 0;
}

sf_count_t FileTell(void* user)
{
    return static_cast<MemoryFile*>(user)->position;
}

SF_VIRTUAL_IO memoryIo = {FileLength, FileSeek, FileRead, FileWrite, FileTell};

// Frames read from the file per step.
constexpr sf_count_t kChunkFrames = 4096;

class StreamDecoder final : public MusicDecoder {
public:
    StreamDecoder(std::unique_ptr<MemoryFile> f, SNDFILE* s, const SF_INFO& info, SDL_AudioStream* c, int32_t rate)
        : file(std::move(f))
        , sound(s)
        , channels(info.channels)
        , converter(c)
        , samples(static_cast<size_t>(kChunkFrames * info.channels))
        , stereo(static_cast<size_t>(kChunkFrames * 2))
        , fileRate(info.samplerate)
        , outputRate(rate)
    {
    }
    ~StreamDecoder() override
    {
        SDL_FreeAudioStream(converter);
        sf_close(sound);
    }
    StreamDecoder(const StreamDecoder&) = delete;
    StreamDecoder& operator=(const StreamDecoder&) = delete;

    size_t Render(int16_t* out, size_t frames) override
    {
        const int frameBytes = 2 * static_cast<int>(sizeof(int16_t));
        size_t written = 0;
        while (written < frames && (!atEnd || produced < expected)) {
            const int available = SDL_AudioStreamAvailable(converter) / frameBytes;
            if (available == 0) {
                if (!Feed()) break;
                continue;
            }
            size_t want = std::min<size_t>(frames - written, static_cast<size_t>(available));
            if (atEnd) want = std::min<size_t>(want, static_cast<size_t>(expected - produced));
            const int got = SDL_AudioStreamGet(converter, out + 2 * written, static_cast<int>(want) * frameBytes);
            if (got <= 0) break;
            written += static_cast<size_t>(got / frameBytes);
            produced += got / frameBytes;
        }
        return written;
    }

    int64_t Seek(int64_t frame) override
    {
        // The file's frame that the output frame comes from, within the file.
        sf_count_t fileFrame = static_cast<sf_count_t>((frame * fileRate + outputRate / 2) / outputRate);
        SF_INFO info{};
        sf_command(sound, SFC_GET_CURRENT_SF_INFO, &info, sizeof info);
        if (info.frames > 0) fileFrame = std::min<sf_count_t>(fileFrame, info.frames);
        const sf_count_t reached = sf_seek(sound, std::max<sf_count_t>(fileFrame, 0), SEEK_SET);
        if (reached < 0) return -1;
        SDL_AudioStreamClear(converter);
        consumed = reached;
        produced = (reached * outputRate + fileRate / 2) / fileRate;
        expected = 0;
        atEnd = false;
        silentChunks = 0;
        return produced;
    }

private:
    // Puts the next chunk of the file into the converter, as stereo. Past
    // the end it puts silence: the converter's flush loses the frames its
    // resampler holds back, so the tail is pushed out by silence instead and
    // the output cut at the length the file has at the output rate. False
    // when nothing more can come.
    bool Feed()
    {
        sf_count_t got = atEnd ? 0 : sf_readf_float(sound, samples.data(), kChunkFrames);
        if (got <= 0) {
            if (!atEnd) {
                atEnd = true;
                expected = (consumed * outputRate + fileRate / 2) / fileRate;
            }
            if (++silentChunks > kMaxSilentChunks) return false;
            std::fill(stereo.begin(), stereo.end(), 0.0f);
            got = kChunkFrames;
        } else {
            consumed += got;
            for (sf_count_t i = 0; i < got; ++i) {
                const float* frame = &samples[static_cast<size_t>(i * channels)];
                stereo[static_cast<size_t>(2 * i)] = frame[0];
                stereo[static_cast<size_t>(2 * i + 1)] = channels > 1 ? frame[1] : frame[0];
            }
        }
        return SDL_AudioStreamPut(converter, stereo.data(), static_cast<int>(got * 2 * sizeof(float))) == 0;
    }

    // Silence enough for any resampler's delay.
    static constexpr int kMaxSilentChunks = 8;

    std::unique_ptr<MemoryFile> file;
    SNDFILE* sound;
    int32_t channels;
    SDL_AudioStream* converter;
    std::vector<float> samples;
    std::vector<float> stereo;
    int64_t fileRate;
    int64_t outputRate;
    int64_t consumed = 0; // frames read from the file
    int64_t produced = 0; // frames handed out
    int64_t expected = 0; // frames to hand out in all, known at the end
    bool atEnd = false;
    int silentChunks = 0;
};

} // namespace

std::unique_ptr<MusicDecoder> OpenStreamDecoder(const void* bytes, size_t size, int32_t rate)
{
    if (bytes == nullptr || size == 0 || rate <= 0) return nullptr;
    auto file = std::make_unique<MemoryFile>();
    file->bytes = static_cast<const uint8_t*>(bytes);
    file->size = static_cast<sf_count_t>(size);
    SF_INFO info{};
    SNDFILE* sound = sf_open_virtual(&memoryIo, SFM_READ, &info, file.get());
    if (sound == nullptr) return nullptr;
    if (info.channels < 1 || info.samplerate <= 0) {
        sf_close(sound);
        return nullptr;
    }
    SDL_AudioStream* converter = SDL_NewAudioStream(AUDIO_F32SYS, 2, info.samplerate, AUDIO_S16SYS, 2, rate);
    if (converter == nullptr) {
        sf_close(sound);
        return nullptr;
    }
    return std::make_unique<StreamDecoder>(std::move(file), sound, info, converter, rate);
}
