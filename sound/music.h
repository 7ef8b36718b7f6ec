// The soundtrack and the demo clock: demo time is the playing stream's position in patterns
// of 16 beats.
#pragma once

extern float beatsPerMinute;
// Demo time at which the clock is frozen; 0.0 while running.
extern float pauseTime;
// [0]: sum of spectrum bins 0..15, [1]: bins 16..63 of the current frame.
extern float spectrumBands[2];

void zintMusicStart(const char* path, float bpm, int loop);
void zintMusicStop();
float zintMusicTime();
void zintMusicSeek(float t);
void zintMusicAnalyse();
signed char zintMusicCallback(void* stream, void* data, int length, void* userData);
const char* zintMusicErrorString(int code);
