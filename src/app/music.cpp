/*
 * Keeps one record of the audio output and the loaded music, and turns the demo's calls into calls
 * on the audio layer. LoadMusic fills one of two handles, chosen by the resource's name, and the
 * later calls find their channel through ActiveHandle. The rate must be set before a seek, because
 * SeekMusic turns ticks into frames with it.
 */
#include "app/music.h"

#include "app/clock.h"
#include "platform/audio_library.h"
#include "rpk/rpk.h"

#include <cstring>

namespace {

MusicState music;

// The handle the pause, resume and state calls go to (0 when nothing is loaded).
uint32_t ActiveHandle()
{
    // The name decides here, not which handle is nonzero: a stream the decoder refused gives 0.
    return music.musicIsStream ? music.streamHandle : music.musicHandle;
}

} // namespace

const MusicState& MusicStatus()
{
    return music;
}

void ForgetMusicState()
{
    music = MusicState{};
}

bool IsStreamName(const char* name)
{
    // The match may fall anywhere, so "drums_wav.xm" counts as a stream in spite of its ending.
    for (const char* kind : {"mp3", "mp2", "mp1", "ogg", "wav"}) {
        if (std::strstr(name, kind) != nullptr) return true;
    }
    return false;
}

void SetAudioWindow(PlatformWindow* window)
{
    music.audioWindow = window;
}

void StartAudio(int32_t rate)
{
    music.audioRate = rate;
    // The flag is cleared along with the old device, so a failed AudioInit below leaves it at 0.
    if (music.audioReady) {
        AudioFree();
        music.audioReady = 0;
    }
    if (AudioInit(music.audioRate)) music.audioReady = 1;
    AudioStart();
}

void StartOfflineAudio(int32_t rate)
{
    // This also stores 0 as the rate, so the real rate has to be written after it; otherwise
    // SeekMusic would turn each tick into frame 0.
    StartAudio(0);
    music.audioRate = rate;
    AudioSetRate(rate);
}

void StopAudio()
{
    if (!music.audioReady) return;
    AudioStop();
    AudioFree();
    music.audioReady = 0;
}

MusicLoad LoadMusic(const char* name)
{
    music.musicName = name;
    // Points into musicName, so it holds until that string is next assigned; GetRes and ReleaseRes
    // get the same name through it.
    const char* copy = music.musicName.c_str();
    uint32_t size = 0;
    void* bytes = GetRes(copy, &size);
    if (bytes == nullptr) return MusicLoad::kMissing;
    if (IsStreamName(copy)) {
        // The stream plays from the resource's bytes: they stay held.
        music.streamHandle = AudioStreamCreate(bytes, size);
        AudioChannelPreBuffer(music.streamHandle);
        music.musicIsStream = 1;
        return music.streamHandle != 0 ? MusicLoad::kLoaded : MusicLoad::kUndecodable;
    }
    music.musicHandle = AudioMusicLoad(bytes, size);
    AudioChannelPreBuffer(music.musicHandle);
    // The module player keeps its own copy.
    ReleaseRes(copy);
    return music.musicHandle != 0 ? MusicLoad::kLoaded : MusicLoad::kUndecodable;
}

std::string SilentMusicText(const char* name, MusicLoad result)
{
    const std::string quoted = std::string("\"") + name + "\"";
    switch (result) {
    case MusicLoad::kMissing:
        return "no music " + quoted + " found: the sound is silent";
    case MusicLoad::kUndecodable:
        return "the music " + quoted + " cannot be decoded: the sound is silent";
    case MusicLoad::kLoaded:
        break;
    }
    return "";
}

void PlayMusic()
{
    if (music.musicHandle == 0 && music.streamHandle == 0) return;
    // The scenes change on the music's bars: the music keeps to the clock
    // that the scenes run on, whatever pace the device consumes it at.
    AudioChannelFollow(ActiveHandle(), ClockMicroseconds);
    AudioChannelPlay(ActiveHandle());
}

int64_t SeekMusic(int32_t tick)
{
    if (ActiveHandle() == 0) return -1;
    // Widened before the multiplication: at 44100 Hz the product passes 32 bits from tick 48696
    // on. Dividing last keeps the part of a second that a tick stands for.
    return AudioChannelSeek(ActiveHandle(), int64_t{tick} * music.audioRate / kTicksPerSecond);
}

int64_t MusicPosition()
{
    return AudioChannelPosition(ActiveHandle());
}

void PauseMusic()
{
    AudioChannelPause(ActiveHandle());
}

void ResumeMusic()
{
    AudioChannelResume(ActiveHandle());
}

bool IsMusicPlaying()
{
    return AudioChannelState(ActiveHandle()) == kChannelPlaying;
}

int64_t RenderMusic(int16_t* out, int64_t frames)
{
    return AudioChannelRender(ActiveHandle(), out, frames);
}
