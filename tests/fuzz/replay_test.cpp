// The fuzz targets inside the normal suites: the seeds rebuilt from our own writers must load
// (and their spoiled copies be refused) through the targets' checks, and every committed
// corpus file (the seeds, and any input a fuzzing run ever found a fault with) is replayed
// through the same checks as under libFuzzer, so a fault once found stays fixed.
#include "tests/fuzz/harness.h"

#include "tests/sound/sound_files.h"
#include "tests/support/picture_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

typedef const char* (*Target)(const uint8_t* data, size_t size, bool* loaded);

struct TargetCase {
    const char* corpus; // folder under tests/fuzz/corpus/
    Target run;
};
// The seeds of a corpus go through each of its targets.
const TargetCase targets[] = {{"jpeg", fuzzJpeg},
                              {"soundtrack", fuzzSoundtrack},
                              {"jpeg", fuzzJpegDiff},
                              {"soundtrack", fuzzSoundtrackDiff}};

enum Outcome { LOADS, REFUSED, EITHER };

struct Seed {
    std::string target, name;
    std::vector<unsigned char> bytes;
    Outcome outcome;
};

// The JPEG target's layout: mode, alpha length, alpha file, colour file.
std::vector<unsigned char> jpegInput(int mode, const std::vector<unsigned char>& alpha,
                                     const std::vector<unsigned char>& colour)
{
    // Sized once and filled in place: g++ 12 misreads growing a three-byte vector by insert as
    // an overflow (-Warray-bounds).
    std::vector<unsigned char> input(3 + alpha.size() + colour.size());
    input[0] = (unsigned char)mode;
    input[1] = (unsigned char)(alpha.size() & 255);
    input[2] = (unsigned char)(alpha.size() >> 8);
    std::copy(alpha.begin(), alpha.end(), input.begin() + 3);
    std::copy(colour.begin(), colour.end(), input.begin() + 3 + alpha.size());
    return input;
}

std::vector<unsigned char> cut(std::vector<unsigned char> bytes, size_t keep)
{
    bytes.resize(std::min(keep, bytes.size()));
    return bytes;
}

std::vector<Seed> seeds()
{
    const auto rgb16 = readBytes(writeJpeg("rgb16.jpg", 16, 16, 3, blockPicture(16, 16, 3, 1)));
    const auto grey16 = readBytes(writeJpeg("grey16.jpg", 16, 16, 1, blockPicture(16, 16, 1, 2)));
    const auto rgb24x10 = readBytes(writeJpeg("rgb24x10.jpg", 24, 10, 3, blockPicture(24, 10, 3, 3)));
    const auto grey24x10 = readBytes(writeJpeg("grey24x10.jpg", 24, 10, 1, blockPicture(24, 10, 1, 4)));
    const auto rgb12 = readBytes(writeJpeg("rgb12.jpg", 12, 12, 3, blockPicture(12, 12, 3, 5)));
    const auto cmyk8 = readBytes(writeJpeg("cmyk8.jpg", 8, 8, 4, blockPicture(8, 8, 4, 6)));
    const auto png = readBytes(writePng("picture.png", 4, 4, std::vector<unsigned char>(64, 200)));
    const auto sine = readBytes(writeSine("sine.ogg", 0.4, 220.0, 0.5));
    const auto chain = readBytes(writeChain("chain.ogg", {{0.2, 110.0, 0.8, 22050, 1},
                                                        {0.2, 440.0, 0.3, 48000, 2}}));
    std::vector<unsigned char> spoiledSine = sine;
    for (size_t i = spoiledSine.size() / 2; i < spoiledSine.size(); i += 97)
        spoiledSine[i] ^= 0x5a;
    const std::vector<unsigned char> oggsJunk = {'O', 'g', 'g', 'S', 0, 2, 0, 0, 1, 2, 3, 4};
    return {
        {"jpeg", "texture", jpegInput(0, {}, rgb16), LOADS},
        {"jpeg", "texture-inverted-grey", jpegInput(4, {}, grey16), LOADS},
        {"jpeg", "texture-alpha", jpegInput(1, grey24x10, rgb24x10), LOADS},
        {"jpeg", "atlas", jpegInput(2, {}, rgb16), LOADS},
        {"jpeg", "atlas-alpha", jpegInput(3, grey16, rgb16), LOADS},
        {"jpeg", "atlas-not-square", jpegInput(2, {}, rgb24x10), REFUSED},
        {"jpeg", "atlas-not-pow2", jpegInput(2, {}, rgb12), REFUSED},
        {"jpeg", "alpha-wrong-size", jpegInput(1, grey16, rgb24x10), REFUSED},
        {"jpeg", "alpha-cut-short", jpegInput(1, cut(grey24x10, grey24x10.size() / 2), rgb24x10),
         REFUSED},
        {"jpeg", "colour-cut-short", jpegInput(0, {}, cut(rgb16, rgb16.size() * 2 / 3)), REFUSED},
        {"jpeg", "cmyk", jpegInput(0, {}, cmyk8), REFUSED},
        {"jpeg", "png", jpegInput(0, {}, png), REFUSED},
        {"jpeg", "empty", jpegInput(0, {}, {}), REFUSED},
        {"soundtrack", "sine", sine, LOADS},
        {"soundtrack", "chain", chain, LOADS},
        {"soundtrack", "sine-spoiled", spoiledSine, EITHER},
        {"soundtrack", "sine-cut-short", cut(sine, sine.size() / 3), EITHER},
        {"soundtrack", "headers-only", cut(sine, 200), REFUSED},
        {"soundtrack", "oggs-junk", oggsJunk, REFUSED},
        {"soundtrack", "empty", {}, REFUSED},
    };
}

// Each test runs on the Linux build's decoders and on the Windows build's; the Linux ones
// are put back afterwards.
class OnBothDecoders : public testing::TestWithParam<bool> {
protected:
    void SetUp() override { fuzzUseDecoders(GetParam()); }
    void TearDown() override { fuzzUseDecoders(false); }
};
std::string decodersName(const testing::TestParamInfo<bool>& p)
{
    return p.param ? "portable" : "libraries";
}

} // namespace

// Rebuilds the seeds; with GROBULANT_FUZZ_SEEDS_TO=<folder> also writes them there, which is
// how tests/fuzz/corpus/ was made.
class FuzzSeeds : public OnBothDecoders {};
INSTANTIATE_TEST_SUITE_P(Decoders, FuzzSeeds, testing::Bool(), decodersName);

TEST_P(FuzzSeeds, OurFilesLoadAndSpoiledCopiesAreRefused)
{
    const char* writeTo = getenv("GROBULANT_FUZZ_SEEDS_TO");
    for (const Seed& seed : seeds()) {
        SCOPED_TRACE(seed.target + "/" + seed.name);
        // Through every target of the loader, the loader's own first: the differential ones
        // take the files it loads with no difference at all between the two builds' decoders,
        // not even a known one (what they refuse, the decoders may still both read).
        bool first = true;
        for (const TargetCase& target : targets) {
            if (seed.target != target.corpus)
                continue;
            bool loaded = false;
            const char* problem = target.run(seed.bytes.data(), seed.bytes.size(), &loaded);
            EXPECT_EQ(problem, nullptr) << problem << " (message: " << fatalEscape.message << ")";
            if (seed.outcome == LOADS || (first && seed.outcome == REFUSED)) {
                EXPECT_EQ(loaded, seed.outcome == LOADS) << (first ? "the loader" : "differential");
            }
            first = false;
        }
        if (writeTo) {
            const fs::path folder = fs::path(writeTo) / seed.target;
            fs::create_directories(folder);
            std::ofstream(folder / seed.name, std::ios::binary)
                .write((const char*)seed.bytes.data(), (std::streamsize)seed.bytes.size());
        }
    }
}

class FuzzCorpus : public OnBothDecoders {};
INSTANTIATE_TEST_SUITE_P(Decoders, FuzzCorpus, testing::Bool(), decodersName);

TEST_P(FuzzCorpus, EveryCommittedInputEndsWell)
{
    for (const auto& target : targets) {
        const fs::path folder = fs::path(GROBULANT_SOURCE_DIR) / "tests/fuzz/corpus" / target.corpus;
        int files = 0, loads = 0;
        for (const auto& entry : fs::recursive_directory_iterator(folder)) {
            if (!entry.is_regular_file())
                continue;
            SCOPED_TRACE(entry.path().string());
            std::ifstream in(entry.path(), std::ios::binary);
            const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)),
                                                   std::istreambuf_iterator<char>());
            bool loaded = false;
            const char* problem = target.run(bytes.data(), bytes.size(), &loaded);
            EXPECT_EQ(problem, nullptr) << problem << " (message: " << fatalEscape.message << ")";
            files++;
            loads += loaded;
        }
        // Both endings replayed, or the corpus has lost its seeds.
        EXPECT_GT(loads, 0) << folder;
        EXPECT_GT(files - loads, 0) << folder;
    }
}
