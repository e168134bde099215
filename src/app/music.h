// music.h: the demo's one piece of music, from the resource library.
//
// The music is a tracker module (IT, XM, S3M, MOD) or a sampled stream
// (MPEG layer 1-3, Ogg Vorbis, WAV), told apart by its resource name alone:
// a name that contains "mp3", "mp2", "mp1", "ogg" or "wav" anywhere (letter
// case counts) is a stream. A module is copied into the player and its
// resource given back at once; a stream plays from the resource's bytes,
// which stay held for the rest of the run.
//
// Lifecycle: SetAudioWindow and StartAudio once the render window exists;
// LoadMusic (which also pre-buffers) and PlayMusic when the playing phase
// starts; PauseMusic and ResumeMusic with the clock; StopAudio at shutdown.
//
// Played music follows the timeline clock (ClockMicroseconds): the audio
// layer keeps its position at the clock's time by speed corrections within
// 2%, and by a skip or a hold when it falls off by more (an underrun), so the
// scenes' cuts stay on the music's bars whatever pace the device keeps. It
// starts at clock 0 and stands still while the clock is paused; Space pauses
// and resumes both. Music that is only rendered (RenderMusic, with no
// PlayMusic) does not follow: tools get the decoder's frames unchanged.
// No audio device, a rate of 0 (audio off), a missing resource or a file
// the decoders refuse all give a silent run in which every call stays
// harmless. LoadMusic tells which of the last two it met; the caller says
// so (SilentMusicText), the rest is not reported.
//
// Without a device the loaded music can still be rendered: StartOfflineAudio
// sets the rate without opening a device, and RenderMusic hands out the PCM
// a device would have played (tools that write the sound themselves).
//
// The state is this module's own (MusicStatus shows it). Main thread only.
#pragma once

#include <cstdint>
#include <string>

struct PlatformWindow;

enum class MusicLoad {
    kLoaded,      // a module or a stream to play
    kMissing,     // no resource of that name
    kUndecodable, // the resource is there, the decoders refuse it
};

// The audio output and the loaded music.
struct MusicState {
    PlatformWindow* audioWindow = nullptr; // the window the output belongs to
    int32_t audioRate = 0;                 // Hz the output was started at
    int32_t audioReady = 0;                // an output device is open
    std::string musicName;                 // the music resource last loaded
    uint32_t musicHandle = 0;              // the module's channel, 0 if none
    uint32_t streamHandle = 0;             // the stream's channel, 0 if none
    int32_t musicIsStream = 0;             // the music is a stream (by its name)
};
const MusicState& MusicStatus();
// Forgets the device and the music without closing or freeing anything: a
// fresh start for tests that close the audio layer themselves.
void ForgetMusicState();

// Stores the window the audio output belongs to.
void SetAudioWindow(PlatformWindow* window);
// Opens the audio device at `rate` Hz (closing one opened before) and starts
// it; a rate of 0 opens none. audioReady tells whether a device is open.
void StartAudio(int32_t rate);
// Sets the rate for music that is rendered with RenderMusic; no device.
void StartOfflineAudio(int32_t rate);
// Stops and closes the device, when one was opened.
void StopAudio();
// Loads (and pre-buffers) the music resource `name`; see above.
MusicLoad LoadMusic(const char* name);
// What a silent run because of `result` is, in one line without its end:
// "no music "NAME" found: ..." or "the music "NAME" cannot be decoded: ...";
// "" for kLoaded.
std::string SilentMusicText(const char* name, MusicLoad result);
// Starts the loaded music from its beginning, following the clock; nothing
// when none is loaded.
void PlayMusic();
// Moves the loaded music to clock tick `tick` (a module to the row that
// holds it); a channel that had ended is paused there. The position reached
// in frames at the audio rate, -1 when nothing is loaded or it cannot move.
int64_t SeekMusic(int32_t tick);
// The loaded music's position in frames at the audio rate (0 when none).
int64_t MusicPosition();
void PauseMusic();
void ResumeMusic();
// True while the music plays: started, not paused, not at its end.
bool IsMusicPlaying();
// Renders the next `frames` frames of the loaded music as interleaved stereo
// 16-bit PCM at the audio rate into `out` (2 * frames values). Returns the
// frames written: fewer at the music's end, 0 when nothing is loaded. For
// runs without a device; the position it moves is the one a device plays.
int64_t RenderMusic(int16_t* out, int64_t frames);
// True when `name` names a stream rather than a module.
bool IsStreamName(const char* name);
