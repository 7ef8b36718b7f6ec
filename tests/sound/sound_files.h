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
// One Ogg page with a good checksum: header `flags` (1 continued, 2 first, 4 last), granule
// position, stream serial and page number, the lacing values and the body they add up to.
std::string oggPage(int flags, long long granule, unsigned serial, unsigned sequence,
                    const std::vector<unsigned char>& lacing, const std::string& body);
// The pages of an Ogg file: offset and whole size of each.
struct OggPageSpan {
    size_t offset, size;
};
std::vector<OggPageSpan> oggPages(const std::string& bytes);
// The file with every granule position above 0 moved on by `frames`, checksums made anew, as
// a stream cut from a longer one has them.
std::string withGranulesMoved(std::string bytes, long long frames);
// Writes `bytes` as they are; returns the path.
std::string writeRaw(const char* name, const std::string& bytes);
std::string readRaw(const std::string& path);
// Routes SDL audio to its dummy driver (a device that consumes samples in real time and
// plays nothing); must run before the player starts its output.
void useDummyAudio();
