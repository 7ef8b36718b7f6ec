// The Ogg Vorbis writer: byte-identical output for identical input, a stream that decodes back
// to what was written, and clear refusals.
#include "sound/vorbis_writer.h"

#include "sound_files.h"

#include <gtest/gtest.h>
#include <vorbis/vorbisfile.h>

#include <cmath>
#include <string>
#include <vector>

// Writes short sines with the writer and judges the files from outside: by comparing raw bytes, by
// decoding them with libvorbisfile, and by the messages left on stderr. Sound files go through
// writeSine into the process's temporary folder, while the refusals call zintVorbisWrite directly,
// since writeSine fails the test when a file cannot be written.
TEST(VorbisWriter, SameSamplesSameBytes)
{
    std::string a = readRaw(writeSine("same-a.ogg", 1.0, 330.0, 0.7));
    std::string b = readRaw(writeSine("same-b.ogg", 1.0, 330.0, 0.7));
    // Two empty strings would compare equal, so the size is checked before the bytes.
    ASSERT_GT(a.size(), 1000u);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, readRaw(writeSine("other.ogg", 1.0, 331.0, 0.7)));
}

TEST(VorbisWriter, DecodesBackToTheSamples)
{
    struct Case {
        int rate;
        int channels;
    } cases[] = {{44100, 2}, {44100, 1}, {22050, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rate << " Hz, " << c.channels << " channels");
        std::string path = writeSine("decode.ogg", 0.5, 440.0, 0.5, c.rate, c.channels);
        OggVorbis_File file;
        ASSERT_EQ(ov_fopen(path.c_str(), &file), 0);
        EXPECT_EQ(ov_info(&file, -1)->rate, c.rate);
        EXPECT_EQ(ov_info(&file, -1)->channels, c.channels);
        // Totals count frames, not single samples: 0.5 s at 44100 Hz is 22050 for mono and stereo
        // alike.
        EXPECT_EQ(ov_pcm_total(&file, -1), c.rate / 2);
        // The decoded wave matches the sine it came from (lossy, so within a few percent).
        std::vector<float> decoded;
        float** pcm;
        int link;
        long n;
        // A negative result (a decoding error) ends the loop as the end of the stream does; the
        // count below then comes out short. Only channel 0 is kept.
        while ((n = ov_read_float(&file, &pcm, 4096, &link)) > 0)
            decoded.insert(decoded.end(), pcm[0], pcm[0] + n);
        ov_clear(&file);
        ASSERT_EQ((long)decoded.size(), c.rate / 2);
        double error = 0.0;
        for (size_t i = 0; i < decoded.size(); i++)
            error += std::fabs(decoded[i] - 0.5 * std::sin(2 * M_PI * 440.0 * i / c.rate));
        EXPECT_LT(error / decoded.size(), 0.01);
    }
}

TEST(VorbisWriter, RefusesWhatItCannotWrite)
{
    float samples[2] = {0.0f, 0.0f};
    std::string path = soundTempDir() + "/refused.ogg";
    testing::internal::CaptureStderr();
    // The arguments after the samples are one frame and 0 channels.
    EXPECT_EQ(zintVorbisWrite(path.c_str(), samples, 1, 0, 44100, 0.4f), 0);
    EXPECT_EQ(zintVorbisWrite((soundTempDir() + "/missing/x.ogg").c_str(), samples, 1, 2, 44100,
                              0.4f),
              0);
    std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_NE(errors.find("refused.ogg: the encoder refuses 0 channels"), std::string::npos);
    EXPECT_NE(errors.find("missing/x.ogg: cannot be written"), std::string::npos);
    EXPECT_EQ(readRaw(path), "");
}
