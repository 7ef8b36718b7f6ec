// The sound device: one stereo output of 32-bit float frames at a fixed rate, pulled by a
// callback on the device's own thread, one buffer of a fixed size at a time, and how far
// behind the frames handed so far the listener is, by estimate or by the sound server's word.
// An SDL2 back end on Linux (audio_sdl.cpp), waveOut on Windows (audio_win32.cpp).
#pragma once

// Called on the device's thread to fill `frames` interleaved stereo frames.
typedef void (*PlatformAudioCallback)(float* stereo, int frames);

// Opens the default output at `rate` Hz with callbacks of exactly `bufferFrames`, paused.
// 0 when there is no usable device.
int platformAudioOpen(int rate, int bufferFrames, PlatformAudioCallback callback);
void platformAudioClose();
// Stops or starts the callbacks; a paused device plays out what it holds.
void platformAudioPause(int paused);
// While locked, no callback runs: the caller may change what the callback reads.
void platformAudioLock();
void platformAudioUnlock();
// The back end in use ("pulseaudio", "alsa", "dummy", "waveout", ...), null when none is open.
const char* platformAudioDriver();
// How many frames the back end named `driver` still holds when a callback starts, beyond the
// buffer that callback is filling, with callbacks of `bufferFrames` (each back end explains
// its figures beside its code).
int platformAudioQueuedFrames(const char* driver, int bufferFrames);
// Asks the sound server behind the open device how many of the frames handed so far it has
// not yet played (its queue for our stream and the sink's latency): 1 with `frames` set, 0
// when it gave no answer this time, -1 when this back end never tells (the estimate above is
// then all there is). Takes a round trip to the server, at most a tenth of a second (the first
// call connects first, as long again): never on the device's thread.
int platformAudioServerQueued(double* frames);
