// The Windows build's decoding against the Linux one, on Linux: stb_vorbis against
// libvorbisfile, our resampler against what a link at another rate should sound like, and our
// FFT against FFTW, each on the same input. The figures are printed.
#include "sound/music.h"
#include "sound/player.h"
#include "sound/player_export.h"
#include "sound/player_fft.h"
#include "sound/player_resample.h"
#include "sound/player_vorbis.h"

#include "app/fatal.h"
#include "sound_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <string>
#include <vector>

namespace {

const std::string soundtrackPath = std::string(GROBULANT_BUILD_DIR) + "/data/soundtrack.ogg";

// Everything a test switches, put back afterwards; the player initialised offline at 44.1 kHz
// for the export calls.
class PortableDecoding : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(zintPlayerSetOutput(PLAYER_OUTPUT_OFFLINE));
        ASSERT_TRUE(zintPlayerInit(44100));
    }
    void TearDown() override
    {
        zintPlayerClose();
        zintPlayerSetOutput(PLAYER_OUTPUT_DEVICE);
        playerVorbis = vorbis;
        playerResampler = resampler;
        playerFft = fft;
        zintMusicSetOffline(0);
    }
    const PlayerVorbisFunctions* const vorbis = playerVorbis;
    const PlayerResamplerFunctions* const resampler = playerResampler;
    const PlayerFftFunctions* const fft = playerFft;
};

// Frames [first, first + frames) of the stream as the player plays it, through `decoder` and
// our resampler. SDL's resampler gives other samples for the same link cut into pieces of
// other sizes, and the decoders hand over pieces of their own sizes.
std::vector<float> exportWith(const PlayerVorbisFunctions* decoder, const std::string& bytes,
                              int64_t first, int64_t frames, int64_t* length)
{
    playerVorbis = decoder;
    playerResampler = &playerOwnResampler;
    *length = zintPlayerExportLength(bytes.data(), (int64_t)bytes.size());
    std::vector<float> stereo(2 * frames);
    if (zintPlayerExport(bytes.data(), (int64_t)bytes.size(), first, stereo.data(), frames) < 0)
        ADD_FAILURE() << "export failed";
    return stereo;
}

float largestDifference(const std::vector<float>& a, const std::vector<float>& b, size_t from = 0,
                        size_t to = SIZE_MAX)
{
    float largest = 0.0f;
    for (size_t i = from; i < std::min({a.size(), b.size(), to}); i++)
        largest = std::max(largest, std::fabs(a[i] - b[i]));
    return largest;
}

} // namespace

// ---- stb_vorbis ----------------------------------------------------------------------------

TEST_F(PortableDecoding, StbVorbisGivesTheFramesOfVorbisfile)
{
    const struct {
        std::string name, path;
        int64_t first, frames; // 0 frames: all of it
    } cases[] = {
        {"soundtrack, first 20 s", soundtrackPath, 0, 20 * 44100},
        {"soundtrack, 10 s from 150 s", soundtrackPath, 150 * 44100, 10 * 44100},
        {"chain stereo-mono-stereo", writeChain("three.ogg", {{0.5, 440, 0.7, 44100, 2},
                                                            {0.3, 2000, 0.5, 44100, 1},
                                                            {0.4, 90, 0.9, 44100, 2}}),
         0, 0},
        {"chain 48 kHz mono, 22 kHz stereo", writeChain("rates.ogg", {{0.4, 3000, 0.5, 48000, 1},
                                                                    {0.4, 1000, 0.5, 22050, 2}}),
         0, 0},
        {"three channels", writeSine("three_channels.ogg", 0.5, 700, 0.6, 44100, 3), 0, 0},
        {"eight channels", writeSine("eight.ogg", 0.5, 700, 0.6, 44100, 8), 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string bytes = readRaw(c.path);
        int64_t lengths[2];
        const int64_t frames =
            c.frames ? c.frames : zintPlayerExportLength(bytes.data(), (int64_t)bytes.size());
        ASSERT_GT(frames, 0);
        const std::vector<float> ours =
            exportWith(&playerStbVorbis, bytes, c.first, frames, &lengths[0]);
        const std::vector<float> reference =
            exportWith(&playerVorbisfile, bytes, c.first, frames, &lengths[1]);
        EXPECT_EQ(lengths[0], lengths[1]);
        const float largest = largestDifference(ours, reference);
        printf("stb_vorbis vs libvorbisfile, %s: %lld frames, lengths %lld / %lld, largest "
               "difference %.2e\n",
               c.name.c_str(), (long long)frames, (long long)lengths[0], (long long)lengths[1],
               largest);
        // Both decode in single precision with their own inverse MDCT: rounding apart
        // (measured: 3e-7).
        EXPECT_LT(largest, 1e-5f);
    }
}

TEST_F(PortableDecoding, SeeksLandOnTheSameFrameInEveryLink)
{
    const std::string bytes = readRaw(writeChain(
        "seeks.ogg",
        {{0.4, 440, 0.7, 44100, 2}, {0.3, 2000, 0.5, 44100, 1}, {0.4, 90, 0.9, 44100, 2}}));
    for (const PlayerVorbisFunctions* decoder : {&playerStbVorbis, &playerVorbisfile}) {
        SCOPED_TRACE(decoder == &playerStbVorbis ? "stb_vorbis" : "libvorbisfile");
        int64_t length;
        const std::vector<float> whole = exportWith(decoder, bytes, 0, 48510, &length);
        ASSERT_EQ(length, 48510);
        // Starts, middles and ends of links (17640 and 30870 frames in), and the last frame.
        for (int64_t first : {1, 4999, 17639, 17640, 17641, 25000, 30869, 30870, 40000, 48509}) {
            SCOPED_TRACE(first);
            const std::vector<float> part = exportWith(decoder, bytes, first, 300, &length);
            const int64_t inside = std::min<int64_t>(300, length - first);
            const std::vector<float> expected(whole.begin() + 2 * first,
                                              whole.begin() + 2 * (first + inside));
            EXPECT_EQ(largestDifference(part, expected, 0, 2 * inside), 0.0f);
        }
    }
}

TEST_F(PortableDecoding, StbVorbisPlacesLinksWithPagesOutOfOrderByDecoding)
{
    // Bytes that are no page behind each link (of three pages: identification, the other
    // headers, the audio): stb_vorbis's own seek is not trusted there, so the decoder decodes
    // up to the frame, and lands where the whole decode has that frame.
    std::string bytes = readRaw(writeChain(
        "unordered.ogg", {{0.4, 440, 0.7, 44100, 2}, {0.4, 2000, 0.5, 44100, 1}}));
    std::vector<size_t> pages;
    for (size_t at = bytes.find("OggS"); at != std::string::npos; at = bytes.find("OggS", at + 1))
        pages.push_back(at);
    ASSERT_EQ(pages.size(), 6u);
    bytes.insert(pages[3], "not a page");
    bytes += "not a page";
    int64_t length;
    const std::vector<float> whole = exportWith(&playerStbVorbis, bytes, 0, 35280, &length);
    ASSERT_EQ(length, 35280);
    for (int64_t first : {0, 9000, 17639, 17640, 17641, 30000, 35279}) {
        SCOPED_TRACE(first);
        const std::vector<float> part = exportWith(&playerStbVorbis, bytes, first, 200, &length);
        const int64_t inside = std::min<int64_t>(200, length - first);
        const std::vector<float> expected(whole.begin() + 2 * first,
                                          whole.begin() + 2 * (first + inside));
        EXPECT_EQ(largestDifference(part, expected, 0, 2 * inside), 0.0f);
    }
}

TEST_F(PortableDecoding, StbVorbisRefusesSixChannelsItWouldDecodeIntoNoise)
{
    const std::string bytes = readRaw(writeSine("six.ogg", 0.5, 700, 0.6, 44100, 6));
    playerVorbis = &playerStbVorbis;
    EXPECT_EQ(zintPlayerExportLength(bytes.data(), (int64_t)bytes.size()), -1);
    playerVorbis = &playerVorbisfile;
    EXPECT_EQ(zintPlayerExportLength(bytes.data(), (int64_t)bytes.size()), 22050);
}

TEST_F(PortableDecoding, StbVorbisRefusesWhatVorbisfileRefuses)
{
    const std::string valid = readRaw(writeSine("refuse.ogg", 0.3, 440, 0.5));
    const std::string cases[] = {"", "This is not a soundtrack.\n", valid.substr(0, 60),
                                 std::string(4000, '\0'), "OggS" + std::string(60, '\x02')};
    for (const std::string& bytes : cases)
        for (const PlayerVorbisFunctions* decoder : {&playerStbVorbis, &playerVorbisfile}) {
            playerVorbis = decoder;
            EXPECT_EQ(zintPlayerExportLength(bytes.data(), (int64_t)bytes.size()), -1)
                << bytes.size() << " bytes";
        }
}

// The trigger: a good identification page, then a comment packet whose 255-byte segment ends
// three bytes into a comment's length and a page that does not continue it. 379 bytes.
std::string commentRunningIntoANewPacket()
{
    const std::string sine = readRaw(writeSine("comment.ogg", 0.3, 440, 0.5));
    const OggPageSpan identification = oggPages(sine).at(0);
    const unsigned serial = (unsigned char)sine[14] | (unsigned char)sine[15] << 8 |
                            (unsigned char)sine[16] << 16 | (unsigned)(unsigned char)sine[17] << 24;
    std::string comment = "\x03vorbis";
    comment += std::string("\xED\0\0\0", 4) + std::string(237, 'v'); // the vendor
    comment += std::string("\x01\0\0\0", 4) + std::string("\x05\0\0", 3);
    return sine.substr(0, identification.size) + oggPage(0, 0, serial, 1, {255}, comment) +
           oggPage(0, 0, serial, 2, {10}, std::string("\0hello\x01\0\0\0", 10));
}

TEST_F(PortableDecoding, StbVorbisRefusesACommentRunningIntoAPageThatDoesNotContinueIt)
{
    const std::string bytes = commentRunningIntoANewPacket();
    ASSERT_EQ(bytes.size(), 379u);
    for (const PlayerVorbisFunctions* decoder : {&playerStbVorbis, &playerVorbisfile}) {
        SCOPED_TRACE(decoder == &playerStbVorbis ? "stb_vorbis" : "libvorbisfile");
        playerVorbis = decoder;
        EXPECT_EQ(zintPlayerExportLength(bytes.data(), (int64_t)bytes.size()), -1);
    }
}

TEST_F(PortableDecoding, StbVorbisNumbersFramesFromTheLinksStartWhereverItsPositionsStart)
{
    // Positions moved on as in a stream cut from a longer one: the frames are counted from the
    // link's first, in the length and in every seek, so the moved file sounds as the file
    // did. (libvorbisfile is no reference here: on a later link moved so it decodes fewer
    // frames than the link has, and fails seeks into it.)
    const long long tenSeconds = 441000;
    const std::string sine = readRaw(writeSine("moved.ogg", 4.0, 440, 0.6));
    const std::string chain = readRaw(writeSine("first.ogg", 0.5, 440, 0.6)) +
                              readRaw(writeChain("second.ogg", {{3.0, 900, 0.6, 44100, 2}}));
    const struct {
        std::string name, bytes, moved;
        std::vector<int64_t> seeks; // the first page that sets a position ends 73408 frames in
    } cases[] = {
        {"sine", sine, withGranulesMoved(sine, tenSeconds),
         {0, 1000, 73000, 73408, 74000, 75500, 170000}},
        {"chain, second link moved", chain,
         chain.substr(0, oggPages(chain)[3].offset) +
             withGranulesMoved(chain.substr(oggPages(chain)[3].offset), tenSeconds),
         {22049, 22050, 30000, 100000, 150000}},
        {"soundtrack", readRaw(soundtrackPath),
         withGranulesMoved(readRaw(soundtrackPath), tenSeconds), {150 * 44100}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const int64_t first : c.seeks) {
            SCOPED_TRACE(first);
            int64_t lengths[2];
            const std::vector<float> moved =
                exportWith(&playerStbVorbis, c.moved, first, 300, &lengths[0]);
            const std::vector<float> reference =
                exportWith(&playerStbVorbis, c.bytes, first, 300, &lengths[1]);
            EXPECT_EQ(lengths[0], lengths[1]);
            EXPECT_EQ(largestDifference(moved, reference), 0.0f);
            EXPECT_GT(largestDifference(reference, std::vector<float>(600)), 0.05f)
                << "silence proves nothing";
        }
        PlayerVorbis* v =
            playerStbVorbis.open((const unsigned char*)c.moved.data(), (int64_t)c.moved.size());
        ASSERT_NE(v, nullptr);
        PlayerStbLinkLayout layout;
        EXPECT_TRUE(playerStbLinkLayout(v, playerStbVorbis.linkCount(v) - 1, &layout));
        EXPECT_EQ(layout.firstGranule, tenSeconds); // the moved link is the last
        playerStbVorbis.close(v);
    }
}

TEST_F(PortableDecoding, StbVorbisSeeksByItsPagesDespiteBytesAfterThemOrABadChecksum)
{
    const std::string good = readRaw(writeSine("layout.ogg", 8.0, 440, 0.6));
    const std::vector<OggPageSpan> pages = oggPages(good);
    ASSERT_GE(pages.size(), 5u);
    const size_t middle = pages[pages.size() / 2].offset;
    std::string spoiledChecksum = good, junkBetween = good;
    spoiledChecksum[middle + 22] ^= 0x10;
    junkBetween.insert(middle, "not a page");
    const struct {
        const char* what;
        std::string bytes;
        bool byPages;
    } cases[] = {
        {"as written", good, true},
        {"one byte after the last page", good + "x", true},
        {"a page whose checksum fails", spoiledChecksum, true},
        {"bytes that are no page between two pages", junkBetween, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        int64_t length;
        const std::vector<float> whole =
            exportWith(&playerStbVorbis, c.bytes, 0, 8 * 44100, &length);
        PlayerVorbis* v =
            playerStbVorbis.open((const unsigned char*)c.bytes.data(), (int64_t)c.bytes.size());
        ASSERT_NE(v, nullptr);
        PlayerStbLinkLayout layout;
        ASSERT_TRUE(playerStbLinkLayout(v, 0, &layout));
        EXPECT_EQ(layout.seeksByPages, c.byPages);
        EXPECT_EQ(layout.firstGranule, 0);
        playerStbVorbis.close(v);
        // However it is placed, the seek lands on the frame the whole decode has there.
        for (int64_t first : {200000, 7000, 331000}) {
            const std::vector<float> part = exportWith(&playerStbVorbis, c.bytes, first, 200, &length);
            const std::vector<float> expected(whole.begin() + 2 * first,
                                              whole.begin() + 2 * (first + 200));
            EXPECT_EQ(largestDifference(part, expected), 0.0f) << first;
        }
    }
}

// A stream whose setup header opens with a codebook of 32768 entries of 65535 dimensions
// (lookup type 1, one value), about 21 KB: four bytes times both wrap an int negative.
std::string codebookOfWrappingSize()
{
    std::string setup;
    int bits = 0;
    const auto put = [&](uint32_t value, int count) {
        for (int i = 0; i < count; i++, bits++) {
            if (bits % 8 == 0)
                setup += '\0';
            setup.back() = (char)(setup.back() | ((value >> i & 1) << (bits % 8)));
        }
    };
    for (unsigned char c : std::string("\x05vorbis"))
        put(c, 8);
    put(0, 8);                          // one codebook
    put(0x42, 8), put(0x43, 8), put(0x56, 8);
    put(65535, 16), put(32768, 24);     // dimensions, entries
    put(0, 1), put(0, 1);               // not ordered, not sparse
    for (int entry = 0; entry < 32768; entry++)
        put(14, 5);                     // every code 15 bits long: a full tree
    put(1, 4);                          // lookup type 1
    put(0, 32), put(0x3f800000, 32);    // minimum, delta
    put(0, 4), put(0, 1), put(1, 1);    // 1-bit values, not a sequence, the one value
    const std::string sine = readRaw(writeSine("codebook.ogg", 0.3, 440, 0.5));
    const unsigned serial = (unsigned char)sine[14] | (unsigned char)sine[15] << 8 |
                            (unsigned char)sine[16] << 16 | (unsigned)(unsigned char)sine[17] << 24;
    std::string comment = "\x03vorbis" + std::string(8, '\0') + "\x01";
    std::vector<unsigned char> lacing(setup.size() / 255, 255);
    lacing.push_back((unsigned char)(setup.size() % 255));
    return sine.substr(0, oggPages(sine).at(0).size) +
           oggPage(0, 0, serial, 1, {(unsigned char)comment.size()}, comment) +
           oggPage(0, 0, serial, 2, lacing, setup);
}

// On x86 stb_vorbis refuses this header on its own too (its count of the values turns an
// infinite float into INT_MIN); where that conversion saturates, as in the browser build,
// only our check stands between it and a table filled far past its end.
TEST_F(PortableDecoding, StbVorbisRefusesACodebookWhoseTableSizeWraps)
{
    const std::string bytes = codebookOfWrappingSize();
    for (const PlayerVorbisFunctions* decoder : {&playerStbVorbis, &playerVorbisfile}) {
        SCOPED_TRACE(decoder == &playerStbVorbis ? "stb_vorbis" : "libvorbisfile");
        playerVorbis = decoder;
        EXPECT_EQ(zintPlayerExportLength(bytes.data(), (int64_t)bytes.size()), -1);
    }
}

// ---- our resampler -----------------------------------------------------------------------------

// `frames` of a sine at `hz` sampled at `rate`, stereo, the right side at half the left.
static std::vector<float> stereoSine(double hz, int rate, int frames)
{
    std::vector<float> s(2 * frames);
    for (int i = 0; i < frames; i++) {
        s[2 * i] = (float)(0.5 * std::sin(2 * std::numbers::pi * hz * i / rate));
        s[2 * i + 1] = s[2 * i] * 0.5f;
    }
    return s;
}

// Everything the converter gives for `input` put in uneven pieces, then flushed.
static std::vector<float> convert(const PlayerResamplerFunctions* f,
                                  const std::vector<float>& input,
                                  int from, int to)
{
    PlayerResampler* r = f->create(from, to);
    if (!r)
        return {};
    std::vector<float> out;
    float buffer[2 * 700];
    const int pieces[] = {1, 700, 33, 4096, 5};
    const int frames = (int)input.size() / 2;
    for (int at = 0, i = 0; at < frames; i++) {
        const int n = std::min(pieces[i % 5], frames - at);
        EXPECT_TRUE(f->put(r, input.data() + 2 * at, n));
        at += n;
        for (int got; (got = f->get(r, buffer, 700)) > 0;)
            out.insert(out.end(), buffer, buffer + 2 * got);
    }
    f->flush(r);
    for (int got; (got = f->get(r, buffer, 700)) > 0;)
        out.insert(out.end(), buffer, buffer + 2 * got);
    f->destroy(r);
    return out;
}

TEST_F(PortableDecoding, OwnResamplerKeepsPitchLevelAndLength)
{
    const int rates[] = {48000, 22050, 96000, 8000, 32000, 44100};
    for (int from : rates) {
        SCOPED_TRACE(from);
        const int frames = from; // one second
        const double hz = 1000.0;
        const std::vector<float> out =
            convert(&playerOwnResampler, stereoSine(hz, from, frames), from, 44100);
        const int64_t exact = (int64_t)frames * 44100 / from;
        ASSERT_GE((int64_t)out.size() / 2, exact);
        ASSERT_LE((int64_t)out.size() / 2, exact + 1);
        // Away from the ends (where the filter reads silence), the sine at its own times.
        double largest = 0.0;
        for (int64_t n = 100; n < exact - 100; n++) {
            const double want = 0.5 * std::sin(2 * std::numbers::pi * hz * n / 44100);
            largest = std::max({largest, std::fabs(out[2 * n] - want),
                                std::fabs(out[2 * n + 1] - want / 2)});
        }
        printf("own resampler %d -> 44100 Hz, 1 kHz at half scale: largest error %.2e\n", from,
               largest);
        // Measured: under 1e-6, and 6e-4 from 8 kHz, where 1 kHz is a quarter of the rate.
        EXPECT_LT(largest, from == 44100 ? 1e-7 : 1e-3);
    }
}

TEST_F(PortableDecoding, OwnResamplerFoldsNothingBackFromAboveTheNewNyquistRate)
{
    // 23 kHz and 30 kHz cannot be played at 44.1 kHz: they must vanish, not come back as
    // 21.1 kHz and 14.1 kHz.
    for (const double hz : {23000.0, 30000.0}) {
        SCOPED_TRACE(hz);
        const std::vector<float> out =
            convert(&playerOwnResampler, stereoSine(hz, 96000, 96000), 96000, 44100);
        float largest = 0.0f;
        for (size_t i = 400; i + 400 < out.size(); i++)
            largest = std::max(largest, std::fabs(out[i]));
        printf("own resampler 96000 -> 44100 Hz, %.0f Hz at half scale: %.2e left\n", hz, largest);
        EXPECT_LT(largest, 0.005f); // 40 dB down
    }
}

// ---- our FFT -----------------------------------------------------------------------------------

TEST_F(PortableDecoding, OwnFftGivesTheSpectrumOfFftw)
{
    zintPlayerClose(); // the FFTW plan is the player's while it is initialised
    // Blocks of every kind: noise, a sine between bins, an impulse, DC with bass, silence.
    std::vector<std::vector<float>> blocks(5, std::vector<float>(PLAYER_FFT_SIZE));
    unsigned seed = 12345;
    for (int i = 0; i < PLAYER_FFT_SIZE; i++) {
        seed = seed * 1664525u + 1013904223u;
        blocks[0][i] = (float)((int)(seed >> 8) % 20001 - 10000) / 10000.0f;
        blocks[1][i] = (float)std::sin(2 * std::numbers::pi * 37.3 * i / PLAYER_FFT_SIZE);
        blocks[2][i] = i == 100 ? 1.0f : 0.0f;
        blocks[3][i] =
            0.3f + 0.6f * (float)std::sin(2 * std::numbers::pi * 2.5 * i / PLAYER_FFT_SIZE);
    }
    float worst = 0.0f;
    for (const auto& block : blocks) {
        float ours[PLAYER_FFT_SIZE / 2], reference[PLAYER_FFT_SIZE / 2];
        ASSERT_TRUE(playerOwnFft.open());
        playerOwnFft.magnitudes(block.data(), ours);
        playerOwnFft.close();
        ASSERT_TRUE(playerFftw.open());
        playerFftw.magnitudes(block.data(), reference);
        playerFftw.close();
        const float top = *std::max_element(reference, reference + PLAYER_FFT_SIZE / 2);
        for (int k = 0; k < PLAYER_FFT_SIZE / 2; k++) {
            const float off = std::fabs(ours[k] - reference[k]);
            EXPECT_LE(off, 1e-4f * std::max(top, 1e-6f)) << "bin " << k;
            if (top > 0.0f)
                worst = std::max(worst, off / top);
        }
    }
    printf("own FFT vs FFTW on test blocks: largest difference %.2e of the largest bin\n", worst);
}

TEST_F(PortableDecoding, OwnFftGivesTheSoundtracksSpectrumAndBandsOfFftw)
{
    zintPlayerClose();
    const float times[] = {0.5f, 3.3f, 9.7f, 20.1f, 30.4f, 35.8f, 39.9f}; // patterns (40.6 in all)
    std::vector<float> spectra[2], bands[2];
    const PlayerFftFunctions* both[2] = {&playerOwnFft, &playerFftw};
    for (int i = 0; i < 2; i++) {
        playerFft = both[i];
        zintMusicSetOffline(1);
        zintMusicStart(soundtrackPath.c_str(), 138.0f, 0);
        for (float t : times) {
            zintMusicSeek(t);
            zintMusicAnalyse();
            const float* bins = zintPlayerGetSpectrum();
            spectra[i].insert(spectra[i].end(), bins, bins + PLAYER_SPECTRUM_BINS);
            bands[i].insert(bands[i].end(), spectrumBands, spectrumBands + 2);
        }
        zintMusicStop();
    }
    float worstBin = 0.0f, worstBand = 0.0f;
    for (size_t t = 0; t < std::size(times); t++) {
        SCOPED_TRACE(times[t]);
        const float* ours = &spectra[0][t * PLAYER_SPECTRUM_BINS];
        const float* reference = &spectra[1][t * PLAYER_SPECTRUM_BINS];
        const float top = *std::max_element(reference, reference + PLAYER_SPECTRUM_BINS);
        ASSERT_GT(top, 0.01f) << "silence proves nothing";
        for (int k = 0; k < PLAYER_SPECTRUM_BINS; k++)
            worstBin = std::max(worstBin, std::fabs(ours[k] - reference[k]) / top);
        for (int b = 0; b < 2; b++) {
            const float off = std::fabs(bands[0][2 * t + b] - bands[1][2 * t + b]);
            EXPECT_LE(off, 1e-4f) << "band " << b;
            worstBand = std::max(worstBand, off);
        }
    }
    printf("own FFT vs FFTW on the soundtrack: bins within %.2e of the largest, bands within "
           "%.2e\n",
           worstBin, worstBand);
    EXPECT_LE(worstBin, 1e-4f);
}
