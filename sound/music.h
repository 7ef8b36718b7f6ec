// The soundtrack and the demo clock: demo time is the playing stream's position in patterns
// of 16 beats.
#pragma once

extern float beatsPerMinute;
// Demo time at which the clock is frozen; 0.0 while running.
extern float pauseTime;
// [0]: sum of spectrum bins 0..15, [1]: bins 16..63 of the current frame. On the player's
// scale (sound/player.h) full-scale bass puts [0] between 2 and 3.
extern float spectrumBands[2];

// Chooses, before zintMusicStart, the offline output (1: the position moves only when
// zintMusicSeek sets it; for offline rendering and tests) or the audio device (0, the
// default).
void zintMusicSetOffline(int offline);
void zintMusicStart(const char* path, float bpm, int loop);
void zintMusicStop();
float zintMusicTime();
void zintMusicSeek(float t);
void zintMusicAnalyse();
signed char zintMusicCallback(void* stream, void* data, int length, void* userData);
const char* zintMusicErrorString(int code);
