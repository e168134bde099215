#include "music.h"

#include "app_settings.h"
#include "audio_library.h"
#include "clock.h"
#include "rpk.h"

#include <cstring>

namespace {

// The handle the pause, resume and state calls go to (0 when nothing is loaded).
uint32_t ActiveHandle() { return appSettings.musicIsStream ? appSettings.streamHandle : appSettings.musicHandle; }

} // namespace

bool IsStreamName(const char* name)
{
    for (const char* kind : { "mp3", "mp2", "mp1", "ogg", "wav" }) {
        if (std::strstr(name, kind) != nullptr) return true;
    }
    return false;
}

void SetAudioWindow(PlatformWindow* window) { appSettings.audioWindow = window; }

void StartAudio(int32_t rate)
{
    appSettings.audioRate = rate;
    if (appSettings.audioReady) {
        AudioFree();
        appSettings.audioReady = 0;
    }
    if (AudioInit(appSettings.audioRate)) appSettings.audioReady = 1;
    AudioStart();
}

void StartOfflineAudio(int32_t rate)
{
    StartAudio(0);
    appSettings.audioRate = rate;
    AudioSetRate(rate);
}

void StopAudio()
{
    if (!appSettings.audioReady) return;
    AudioStop();
    AudioFree();
    appSettings.audioReady = 0;
}

void LoadMusic(const char* name)
{
    appSettings.musicName = name;
    const char* copy = appSettings.musicName.c_str();
    uint32_t size = 0;
    void* bytes = GetRes(copy, &size);
    if (bytes == nullptr) return;
    if (IsStreamName(copy)) {
        // The stream plays from the resource's bytes: they stay held.
        appSettings.streamHandle = AudioStreamCreate(bytes, size);
        AudioChannelPreBuffer(appSettings.streamHandle);
        appSettings.musicIsStream = 1;
    } else {
        appSettings.musicHandle = AudioMusicLoad(bytes, size);
        AudioChannelPreBuffer(appSettings.musicHandle);
        // The module player keeps its own copy.
        ReleaseRes(copy);
    }
}

void PlayMusic()
{
    if (appSettings.musicHandle == 0 && appSettings.streamHandle == 0) return;
    // The scenes change on the music's bars: the music keeps to the clock
    // that the scenes run on, whatever pace the device consumes it at.
    AudioChannelFollow(ActiveHandle(), ClockMicroseconds);
    AudioChannelPlay(ActiveHandle());
}

int64_t SeekMusic(int32_t tick)
{
    if (ActiveHandle() == 0) return -1;
    return AudioChannelSeek(ActiveHandle(), int64_t{tick} * appSettings.audioRate / kTicksPerSecond);
}

int64_t MusicPosition() { return AudioChannelPosition(ActiveHandle()); }

void PauseMusic() { AudioChannelPause(ActiveHandle()); }

void ResumeMusic() { AudioChannelResume(ActiveHandle()); }

bool IsMusicPlaying() { return AudioChannelState(ActiveHandle()) == kChannelPlaying; }

int64_t RenderMusic(int16_t* out, int64_t frames) { return AudioChannelRender(ActiveHandle(), out, frames); }
