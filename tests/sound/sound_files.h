// Test support for the sound tests: short Ogg Vorbis files written with our own writer into a
// private temporary folder, raw files for the bad cases, and SDL's dummy audio driver.
#pragma once
#include <string>
#include <vector>

// A fresh folder for this test process; created on first use.
const std::string& soundTempDir();
// `seconds` of a sine at `hz` and `amplitude` (0 for silence), same on every channel, as Ogg
// Vorbis in soundTempDir()/name. Returns the path; fails the test if it cannot be written.
std::string writeSine(const char* name, double seconds, double hz, double amplitude,
                      int rate = 44100, int channels = 2);
// One link of a chained file: a sine as writeSine writes it.
struct SineLink {
    double seconds, hz, amplitude;
    int rate, channels;
};
// The links written one after another into soundTempDir()/name, each with its own stream
// serial, as a chained Ogg Vorbis file. Returns the path.
std::string writeChain(const char* name, const std::vector<SineLink>& links);
// Writes `bytes` as they are; returns the path.
std::string writeRaw(const char* name, const std::string& bytes);
std::string readRaw(const std::string& path);
// Routes SDL audio to its dummy driver (a device that consumes samples in real time and
// plays nothing); must run before the player starts its output.
void useDummyAudio();
