// The output device on SDL2 audio and the channels it mixes.
#include "platform/audio_library.h"

#include "audio_follow/follow_controller.h"
#include "audio_follow/varispeed.h"
#include "platform/music_decoder.h"

#include <SDL.h>

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

namespace {

struct Channel;

// What a following channel's varispeed stage reads: the channel's own frames.
class ChannelFrames final : public FrameSource {
public:
    explicit ChannelFrames(Channel& c)
        : channel(c)
    {
    }
    int64_t Pull(int16_t* out, int64_t frames) override;

private:
    Channel& channel;
};

// A channel that follows a time source plays through a varispeed stage that
// its controller steers. Once made, the stage stays: without a source it
// plays on at speed 1 from where it stands.
struct Follower {
    Follower(Channel& channel, int64_t played, int32_t rate)
        : frames(channel)
        , stage(frames, played)
        , controller(rate)
    {
    }
    ChannelFrames frames;
    Varispeed stage;
    FollowController controller;
    AudioTimeSource source = nullptr;
};

struct Channel {
    std::unique_ptr<MusicDecoder> decoder;
    std::vector<int16_t> ahead; // frames decoded in advance, played first
    size_t aheadUsed = 0;       // values of `ahead` already played
    int32_t state = kChannelStopped;
    bool ended = false;    // the decoder has nothing more
    int64_t handedOut = 0; // frames played, when not following
    std::unique_ptr<Follower> follower;
};

// How far a channel decodes ahead before it plays: half a second.
constexpr int32_t kPreBufferMs = 500;

SDL_AudioDeviceID device = 0;
int32_t outputRate = 0;
// Starts at 1 because 0 is what the create calls return on failure.
uint32_t nextHandle = 1;
std::map<uint32_t, std::unique_ptr<Channel>> channels;
// Used only by the device's thread once the device runs, and sized beforehand so that the callback
// need not allocate.
std::vector<int16_t> mixScratch;

// Keeps the device's thread out of the channels while the main thread
// changes them.
class DeviceLock {
public:
    // Does nothing without a device, since then no second thread exists. `device` must not change
    // while a lock is held, or the destructor would unlock something other than what was locked.
    DeviceLock()
    {
        if (device != 0) SDL_LockAudioDevice(device);
    }
    ~DeviceLock()
    {
        if (device != 0) SDL_UnlockAudioDevice(device);
    }
    DeviceLock(const DeviceLock&) = delete;
    DeviceLock& operator=(const DeviceLock&) = delete;
};

Channel* Find(uint32_t handle)
{
    auto it = channels.find(handle);
    return it == channels.end() ? nullptr : it->second.get();
}

// The channel's next frames: what was decoded ahead, then the decoder.
int64_t Render(Channel& channel, int16_t* out, int64_t frames)
{
    int64_t written = 0;
    if (channel.aheadUsed < channel.ahead.size()) {
        // Counted in values, two to a frame. Asked for 1000 frames with 600 left in `ahead`, it
        // copies 1200 values, and the decoder then writes the other 400 frames from out + 1200.
        size_t values = std::min<size_t>(static_cast<size_t>(frames) * 2, channel.ahead.size() - channel.aheadUsed);
        std::copy_n(channel.ahead.begin() + static_cast<std::ptrdiff_t>(channel.aheadUsed), values, out);
        channel.aheadUsed += values;
        written = static_cast<int64_t>(values / 2);
        if (channel.aheadUsed == channel.ahead.size()) {
            // Emptying the vector once it is used up lets the callback recognise "all played" by
            // ahead.empty().
            channel.ahead.clear();
            channel.aheadUsed = 0;
        }
    }
    if (written < frames && !channel.ended) {
        size_t got = channel.decoder->Render(out + 2 * written, static_cast<size_t>(frames - written));
        written += static_cast<int64_t>(got);
        // A short return is taken as the end of the music, and the decoder is not asked again.
        if (written < frames) channel.ended = true;
    }
    return written;
}

int64_t ChannelFrames::Pull(int16_t* out, int64_t frames)
{
    return Render(channel, out, frames);
}

// The channel's output: its frames as they are, or through its varispeed
// stage, at the speed and with the jumps its controller asks for.
int64_t Play(Channel& channel, int16_t* out, int64_t frames)
{
    Follower* f = channel.follower.get();
    if (f == nullptr) {
        const int64_t got = Render(channel, out, frames);
        channel.handedOut += got;
        return got;
    }
    if (f->source == nullptr) return f->stage.Render(out, frames, kUnitStep);
    const FollowStep step = f->controller.Next(f->source(), f->stage.Position(), frames);
    std::fill_n(out, 2 * step.holdFrames, int16_t{0});
    f->stage.Skip(step.skipFrames);
    return step.holdFrames + f->stage.Render(out + 2 * step.holdFrames, frames - step.holdFrames, step.step);
}

// True once the channel has handed out all it has.
bool AtEnd(const Channel& channel)
{
    if (channel.follower != nullptr) return channel.follower->stage.Ended();
    return channel.ended && channel.ahead.empty();
}

// The device's thread: the playing channels, summed with saturation.
void MixCallback(void*, Uint8* stream, int length)
{
    auto* out = reinterpret_cast<int16_t*>(stream);
    const size_t values = static_cast<size_t>(length) / sizeof(int16_t);
    std::fill_n(out, values, int16_t{0});
    if (mixScratch.size() < values) return; // sized when the device opened
    for (auto& [handle, channel] : channels) {
        if (channel->state != kChannelPlaying) continue;
        int64_t frames = Play(*channel, mixScratch.data(), static_cast<int64_t>(values / 2));
        for (size_t i = 0; i < static_cast<size_t>(frames) * 2; ++i) {
            out[i] = static_cast<int16_t>(std::clamp(out[i] + mixScratch[i], -32768, 32767));
        }
        if (AtEnd(*channel)) channel->state = kChannelStopped;
    }
}

// A null decoder, meaning the bytes were refused, becomes handle 0. The channel is built before
// the lock is taken, so the device's thread waits only for the insertion into the map.
uint32_t AddChannel(std::unique_ptr<MusicDecoder> decoder)
{
    if (decoder == nullptr) return 0;
    auto channel = std::make_unique<Channel>();
    channel->decoder = std::move(decoder);
    DeviceLock lock;
    uint32_t handle = nextHandle++;
    // Skips 0 when the counter wraps.
    if (nextHandle == 0) nextHandle = 1;
    channels[handle] = std::move(channel);
    return handle;
}

// Sets the channel's state. A channel that starts playing, or plays again,
// lines its music up with the source it follows at its next buffer.
void SetState(Channel& channel, int32_t state)
{
    channel.state = state;
    if (state == kChannelPlaying && channel.follower != nullptr) channel.follower->controller.Restart();
}

// Moves the channel from state `from` to `to`; false when it is not in `from`.
bool ChangeState(uint32_t handle, int32_t from, int32_t to)
{
    DeviceLock lock;
    Channel* channel = Find(handle);
    if (channel == nullptr || channel->state != from) return false;
    SetState(*channel, to);
    return true;
}

} // namespace

bool AudioInit(int32_t rate)
{
    AudioFree();
    outputRate = rate;
    if (rate <= 0) return false;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    SDL_AudioSpec want{};
    want.freq = rate;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = 2048;
    want.callback = MixCallback;
    SDL_AudioSpec have{};
    // SDL converts to whatever the device takes; the mix stays at `rate`.
    device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device == 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    mixScratch.assign(have.size / sizeof(int16_t), 0);
    return true;
}

void AudioFree()
{
    if (device != 0) {
        // Closing the device ends its callbacks, which is why the channels can be cleared below
        // without a lock.
        SDL_CloseAudioDevice(device);
        device = 0;
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    channels.clear();
}

// Acts on the whole device. The channels keep their states and positions, so after AudioStop and
// AudioStart the music goes on where it was.
void AudioStart()
{
    if (device != 0) SDL_PauseAudioDevice(device, 0);
}

void AudioStop()
{
    if (device != 0) SDL_PauseAudioDevice(device, 1);
}

void AudioSetRate(int32_t rate)
{
    outputRate = rate;
}

int32_t AudioRate()
{
    return outputRate;
}

const char* AudioDriverName()
{
    // Null while no audio driver is initialised; callers get an empty string instead.
    const char* name = SDL_GetCurrentAudioDriver();
    return name == nullptr ? "" : name;
}

uint32_t AudioStreamCreate(const void* bytes, uint32_t size)
{
    // The decoder is given the output rate of this moment; a later AudioSetRate does not reach
    // channels that already exist.
    return AddChannel(OpenStreamDecoder(bytes, size, outputRate));
}

uint32_t AudioMusicLoad(const void* bytes, uint32_t size)
{
    return AddChannel(OpenModuleDecoder(bytes, size, outputRate));
}

// Tops the buffer up to half a second and does not add to a full one, so repeated calls are
// harmless. True also covers a channel that has already ended.
bool AudioChannelPreBuffer(uint32_t handle)
{
    DeviceLock lock;
    Channel* channel = Find(handle);
    if (channel == nullptr) return false;
    // At 44100 Hz this is 22050 frames. With 2050 still unplayed, 20000 more are decoded, which
    // takes 40000 values. A rate of 0 or less makes `want` no greater than 0, and the function
    // returns before sizing the vector.
    const int64_t want = static_cast<int64_t>(outputRate) * kPreBufferMs / 1000;
    const size_t have = (channel->ahead.size() - channel->aheadUsed) / 2;
    if (channel->ended || static_cast<int64_t>(have) >= want) return true;
    std::vector<int16_t> more(static_cast<size_t>(want - static_cast<int64_t>(have)) * 2);
    size_t got = channel->decoder->Render(more.data(), more.size() / 2);
    if (got < more.size() / 2) channel->ended = true;
    // Only the frames actually decoded are appended; the rest of `more` is zeros and would be
    // heard as a gap.
    channel->ahead.insert(channel->ahead.end(), more.begin(), more.begin() + static_cast<std::ptrdiff_t>(got * 2));
    return true;
}

bool AudioChannelPlay(uint32_t handle)
{
    DeviceLock lock;
    Channel* channel = Find(handle);
    if (channel == nullptr || device == 0) return false;
    SetState(*channel, kChannelPlaying);
    return true;
}

bool AudioChannelPause(uint32_t handle)
{
    return ChangeState(handle, kChannelPlaying, kChannelPaused);
}

bool AudioChannelResume(uint32_t handle)
{
    return ChangeState(handle, kChannelPaused, kChannelPlaying);
}

bool AudioChannelFollow(uint32_t handle, AudioTimeSource source)
{
    DeviceLock lock;
    Channel* channel = Find(handle);
    if (channel == nullptr) return false;
    if (source != nullptr && channel->follower == nullptr) {
        // The stage starts where the channel stands.
        channel->follower = std::make_unique<Follower>(*channel, channel->handedOut, outputRate);
    }
    if (channel->follower == nullptr) return true;
    if (channel->follower->source != source) {
        channel->follower->controller = FollowController(outputRate);
    }
    channel->follower->source = source;
    return true;
}

int64_t AudioChannelPosition(uint32_t handle)
{
    DeviceLock lock;
    Channel* channel = Find(handle);
    if (channel == nullptr) return 0;
    if (channel->follower == nullptr) return channel->handedOut;
    return channel->follower->stage.Position() >> kPositionFractionBits;
}

int64_t AudioChannelSeek(uint32_t handle, int64_t frame)
{
    DeviceLock lock;
    Channel* channel = Find(handle);
    if (channel == nullptr) return -1;
    const int64_t reached = channel->decoder->Seek(std::max<int64_t>(frame, 0));
    if (reached < 0) return -1;
    channel->ahead.clear();
    channel->aheadUsed = 0;
    channel->ended = false;
    channel->handedOut = reached;
    if (channel->follower != nullptr) {
        // A stage of its own from the new place; the source stays.
        const AudioTimeSource source = channel->follower->source;
        channel->follower = std::make_unique<Follower>(*channel, reached, outputRate);
        channel->follower->source = source;
    }
    if (channel->state == kChannelStopped && channel->follower != nullptr) channel->state = kChannelPaused;
    return reached;
}

int32_t AudioChannelState(uint32_t handle)
{
    DeviceLock lock;
    Channel* channel = Find(handle);
    return channel == nullptr ? kChannelStopped : channel->state;
}

int64_t AudioChannelRender(uint32_t handle, int16_t* out, int64_t frames)
{
    DeviceLock lock;
    Channel* channel = Find(handle);
    if (channel == nullptr || frames <= 0) return 0;
    return Play(*channel, out, frames);
}

void AudioChannelFree(uint32_t handle)
{
    // With the lock held, the callback cannot be in the middle of the decoder that is destroyed
    // here.
    DeviceLock lock;
    channels.erase(handle);
}
