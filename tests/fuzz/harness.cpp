// The fatal escape, the scratch folder and the verdicts of the fuzz targets.
#include "tests/fuzz/harness.h"

#include "app/fatal.h"
#include "sound/player_fft.h"
#include "sound/player_resample.h"
#include "sound/player_vorbis.h"
#include "texture/jpeg_decoders.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

FatalEscape fatalEscape;

// Keeps the message for the target to judge and goes back to it; nothing reaches stderr, so
// a fuzzing run does not print a line per refused input.
static void escapeFromFatal(const char* message)
{
    if (!fatalEscape.armed) {
        fprintf(stderr, "zintFatal outside a guarded loader call: %s\n", message);
        abort();
    }
    fatalEscape.armed = false;
    snprintf(fatalEscape.message, sizeof fatalEscape.message, "%s", message ? message : "");
    longjmp(fatalEscape.back, 1);
}

void armFatalEscape()
{
    zintFatalHook = escapeFromFatal;
}

static std::string scratch;

static void removeScratch()
{
    std::error_code ignored;
    std::filesystem::remove_all(scratch, ignored);
}

// One folder per process, removed at exit: parallel fuzzing jobs never share a file.
std::string fuzzFile(const char* name, const uint8_t* data, size_t size)
{
    if (scratch.empty()) {
        const char* base = getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/grobulant-fuzz-XXXXXX";
        if (!mkdtemp(pattern.data())) {
            perror("mkdtemp");
            abort();
        }
        scratch = pattern;
        atexit(removeScratch);
    }
    std::string path = scratch + "/" + name;
    FILE* file = fopen(path.c_str(), "wb");
    if (!file || (size && fwrite(data, 1, size, file) != size) || fclose(file) != 0) {
        perror(path.c_str());
        abort();
    }
    return path;
}

int fuzzVerdict(const char* target, const char* problem)
{
    if (!problem)
        return 0;
    fprintf(stderr, "%s: %s (message: \"%s\")\n", target, problem, fatalEscape.message);
    abort();
}

static const char* countedTarget;
static long long inputsRun, inputsCompared;

static void printCounts()
{
    fprintf(stderr, "%s: %lld inputs, %lld taken by both decoders and compared in full\n",
            countedTarget, inputsRun, inputsCompared);
}

int fuzzDiffVerdict(const char* target, const char* (*run)(const uint8_t*, size_t, bool*),
                    const uint8_t* data, size_t size)
{
    if (!countedTarget) {
        countedTarget = target;
        atexit(printCounts);
    }
    bool compared = false;
    const char* problem = run(data, size, &compared);
    inputsRun++;
    inputsCompared += compared;
    return fuzzVerdict(target, problem);
}

void fuzzUseDecoders(bool portable)
{
    jpegDecoder = portable ? jpegDecodeStb : jpegDecodeLibjpeg;
    playerVorbis = portable ? &playerStbVorbis : &playerVorbisfile;
    playerResampler = portable ? &playerOwnResampler : &playerSdlResampler;
    playerFft = portable ? &playerOwnFft : &playerFftw;
}

#ifdef GROBULANT_FUZZ_PORTABLE
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzUseDecoders(true);
    return 0;
}
#endif
