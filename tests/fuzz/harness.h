// What the fuzz targets share: turning zintFatal into a return, and the scratch files the
// loaders read (they take paths, as the production does, so the fuzzer's bytes go through a
// file). The targets themselves are plain functions returning what went wrong, so the same
// code runs inside libFuzzer (build-hardened/, clang) and replays the corpus in test-fuzz.
#pragma once
#include <csetjmp>
#include <cstddef>
#include <cstdint>
#include <string>

// The escape from zintFatal: a guarded call does `if (setjmp(fatalEscape.back))` and sets
// armed around the loader; the hook copies the message and jumps there (and aborts, as a
// finding, when nothing is armed). Only plain C data may live in the guarded frame, since the
// jump skips destructors.
struct FatalEscape {
    jmp_buf back;
    bool armed; // set by a guarded call while back is valid
    char message[2048];
};
extern FatalEscape fatalEscape;

// Installs the hook that jumps to fatalEscape.back; idempotent.
void armFatalEscape();
// Writes bytes to `name` in this process's scratch folder and returns its path.
std::string fuzzFile(const char* name, const uint8_t* data, size_t size);

// The decoders the loaders use: the Linux build's (libjpeg, libvorbisfile, SDL's resampler,
// FFTW) or, with portable, the Windows build's (stb_image, stb_vorbis, our resampler and FFT).
// fuzz-jpeg-stb and fuzz-soundtrack-stb fuzz the latter.
void fuzzUseDecoders(bool portable);

// libFuzzer's answer for a differential target (see below): runs it on the input, and counts
// the inputs and those both decoders took and it compared in full; the two counts are printed
// when the process ends, the share telling how much of a run the comparison saw.
int fuzzDiffVerdict(const char* target, const char* (*run)(const uint8_t*, size_t, bool*),
                    const uint8_t* data, size_t size);

// libFuzzer's answer for a target's result: 0, or the problem and the fatal message on
// stderr and an abort, which libFuzzer keeps as a crashing input.
int fuzzVerdict(const char* target, const char* problem);

// The targets. Each returns null when the input ended well (loaded and sane, or refused
// through our error path with a fitting message) and otherwise what went wrong; *loaded (may
// be null) tells the two good endings apart.
// JPEG, laid out as: mode byte (bits 0-1: 0 texture, 1 texture with alpha file, 2 blur atlas,
// 3 blur atlas with alpha file; bit 2: inverted texture), alpha file length (2 bytes, little
// endian, clamped), the alpha file, then the colour file.
const char* fuzzJpeg(const uint8_t* data, size_t size, bool* loaded);
// Ogg Vorbis: the soundtrack opener on the offline output, then its first seconds decoded.
const char* fuzzSoundtrack(const uint8_t* data, size_t size, bool* loaded);
// The differential targets: the same input (laid out as above) to the Linux build's decoder
// and to the Windows build's, any difference but the known ones being a problem; *loaded
// tells that both took the input (the soundtrack's: and decoded it with no difference at all,
// not even a known one, as our own clean streams must be).
const char* fuzzJpegDiff(const uint8_t* data, size_t size, bool* loaded);
const char* fuzzSoundtrackDiff(const uint8_t* data, size_t size, bool* loaded);
