// audio_library.h: audio output and the music channels that play through it,
// in place of the closed audio library the demo was made with.
//
// One output device (SDL2 audio, 16-bit stereo) mixes the channels that are
// playing. A channel is a decoder behind a 32-bit handle (0 is never one):
// a module decoded by libopenmpt, or a stream (WAV, Ogg Vorbis, MP3, ...)
// decoded by libsndfile and resampled to the output rate. Channels may be
// made without a device, at the rate given to AudioSetRate, and rendered by
// the caller (AudioChannelRender) instead of a device.
//
// A channel may follow a time source (AudioChannelFollow): while it plays,
// its musical position (the position in the music of what it hands to the
// device now) is kept at the source's time by speed corrections within 2%,
// and by a skip ahead when it has fallen behind by more than 50 ms for
// 100 ms (an underrun), or a hold with silence when it has been ahead by
// that much for 500 ms (the source stands still); when it starts or resumes,
// it is lined up with the source at once. follow_controller.h tells how. A
// channel without a source plays its decoder's frames as they come, bit
// for bit.
//
// Calls that take a handle do nothing with 0 or an unknown handle and report
// failure. Main thread only. The device's own thread renders the playing
// channels under the device lock that these calls take: it advances their
// decoders, uses up the pre-buffer and marks a channel that has ended as
// stopped.
#pragma once

#include <cstdint>

// A time source in microseconds, for AudioChannelFollow. It is called on the
// device's thread (or in AudioChannelRender) once per buffer, under the
// device lock: it must be quick, and must not call into this layer.
using AudioTimeSource = int64_t (*)();

// Channel states, as AudioChannelState reports them.
inline constexpr int32_t kChannelStopped = 0; // not started, or at its end
inline constexpr int32_t kChannelPlaying = 1;
inline constexpr int32_t kChannelPaused = 3;

// Opens the default output device at `rate` Hz (paused). False when there is
// none; channels still work without it.
bool AudioInit(int32_t rate);
// Closes the device (if open) and frees every channel.
void AudioFree();
// Lets the open device run or holds it.
void AudioStart();
void AudioStop();
// The rate at which new channels decode when no device is open.
void AudioSetRate(int32_t rate);
int32_t AudioRate();
// The name of the running audio driver ("pulseaudio", "disk", ...), or "".
const char* AudioDriverName();

// A stream decoded from `bytes`, which must stay valid as long as the channel
// lives. 0 when the bytes are no stream libsndfile reads.
uint32_t AudioStreamCreate(const void* bytes, uint32_t size);
// A module copied from `bytes` (which may go right after). 0 when libopenmpt
// refuses it.
uint32_t AudioMusicLoad(const void* bytes, uint32_t size);
// Decodes the channel's start ahead, so that playing begins at once.
bool AudioChannelPreBuffer(uint32_t handle);
// Starts the channel from where it stands: its beginning, unless it was
// rendered or played before.
bool AudioChannelPlay(uint32_t handle);
bool AudioChannelPause(uint32_t handle);
bool AudioChannelResume(uint32_t handle);
int32_t AudioChannelState(uint32_t handle);
// Makes the channel follow `source` from its next buffer on, starting by
// lining up with it; null stops following (the channel plays on at speed 1
// from where it stands). False for an unknown handle.
bool AudioChannelFollow(uint32_t handle, AudioTimeSource source);
// The channel's musical position: the index of the music's frame it hands
// out next (at the output rate), 0 for an unknown handle.
int64_t AudioChannelPosition(uint32_t handle);
// Moves the channel's music to frame `frame` (at the output rate; a module
// stands at the row that holds it) and returns the position it stands at
// now; -1 when the decoder cannot move or the handle is unknown. A channel
// that follows a source lines up with it again at its next buffer, and one
// that had reached its end (stopped) is paused there, so that resuming plays
// from the new place. The state is otherwise kept.
int64_t AudioChannelSeek(uint32_t handle, int64_t frame);
// Renders the channel's next frames into `out` (interleaved stereo, 16-bit)
// whatever its state, as the device would (following its source, if it has
// one); the frames written, fewer at its end.
int64_t AudioChannelRender(uint32_t handle, int16_t* out, int64_t frames);
// Frees the channel (stopping it).
void AudioChannelFree(uint32_t handle);
