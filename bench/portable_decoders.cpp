// The Windows build's decoders against the Linux build's, on the same input, on Linux:
// stb_image against libjpeg over every picture of data/, stb_vorbis against libvorbisfile over
// the soundtrack, our resampler against SDL's (48 kHz to 44.1 kHz), our FFT against FFTW.
// "ours" is the portable one. Outputs are compared byte for byte (they differ by rounding; the
// largest differences are printed, and checked by the suites).
#include "bench/compare.h"

#include "sound/player_fft.h"
#include "sound/player_resample.h"
#include "sound/player_vorbis.h"
#include "texture/jpeg.h"
#include "texture/jpeg_decoders.h"

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

static const std::string data = std::string(GROBULANT_BUILD_DIR) + "/data/";

// Every picture of data/ decoded by `decoder`, concatenated.
static std::vector<unsigned char> decodeAll(const std::vector<std::string>& paths,
                                            JpegDecoder decoder)
{
    jpegDecoder = decoder;
    std::vector<unsigned char> all;
    for (const std::string& path : paths) {
        int w, h;
        unsigned char* rgb = zintLoadJpeg(path.c_str(), &w, &h);
        all.insert(all.end(), rgb, rgb + (size_t)w * h * 3);
        free(rgb);
    }
    return all;
}

// The first two channels of the whole stream through `decoder`.
static std::vector<float> decodeStream(const std::string& bytes,
                                       const PlayerVorbisFunctions& decoder)
{
    std::vector<float> out;
    PlayerVorbis* v = decoder.open((const unsigned char*)bytes.data(), (int64_t)bytes.size());
    if (!v)
        return out;
    float** pcm;
    int link;
    for (long n; (n = decoder.read(v, &pcm, 1024, &link)) != PLAYER_VORBIS_END;)
        for (long i = 0; i < n; i++) {
            out.push_back(pcm[0][i]);
            out.push_back(pcm[1][i]);
        }
    decoder.close(v);
    return out;
}

static std::vector<float> resample(const PlayerResamplerFunctions& f, const std::vector<float>& in)
{
    PlayerResampler* r = f.create(48000, 44100);
    std::vector<float> out(in.size());
    size_t got = 0;
    for (size_t at = 0; at < in.size(); at += 2048) {
        f.put(r, in.data() + at, (int)(std::min<size_t>(2048, in.size() - at) / 2));
        got += 2 * f.get(r, out.data() + got, (int)(out.size() - got) / 2);
    }
    f.flush(r);
    got += 2 * f.get(r, out.data() + got, (int)(out.size() - got) / 2);
    f.destroy(r);
    out.resize(got);
    return out;
}

// Seconds one seek takes (with the first 1024 frames read after it), the median of seeks to
// 16 places spread over the stream, on a stream opened once; and the frames read after all
// of them, to compare.
static double seekSeconds(const std::string& bytes, const PlayerVorbisFunctions& decoder,
                          std::vector<float>* heard)
{
    PlayerVorbis* v = decoder.open((const unsigned char*)bytes.data(), (int64_t)bytes.size());
    if (!v)
        return INFINITY;
    PlayerVorbisLink link;
    decoder.link(v, 0, &link);
    std::vector<double> times;
    heard->clear();
    for (int i = 0; i < 16; i++) {
        const int64_t frame = link.frames * ((i * 7) % 16) / 17;
        float** pcm;
        int index;
        const auto start = std::chrono::steady_clock::now();
        decoder.seek(v, frame);
        for (long got = 0, n; got < 1024 && (n = decoder.read(v, &pcm, 1024 - got, &index)) > 0;
             got += n)
            heard->insert(heard->end(), pcm[0], pcm[0] + n);
        times.push_back(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    decoder.close(v);
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

template <class T>
static double largestDifference(const std::vector<T>& a, const std::vector<T>& b)
{
    double largest = a.size() == b.size() ? 0.0 : INFINITY;
    for (size_t i = 0; i < std::min(a.size(), b.size()); i++)
        largest = std::max(largest, std::fabs((double)a[i] - (double)b[i]));
    return largest;
}

int main()
{
    std::vector<std::string> pictures;
    for (const auto& entry : std::filesystem::directory_iterator(data))
        if (entry.path().extension() == ".jpg")
            pictures.push_back(entry.path().string());
    std::vector<unsigned char> ours, reference;
    double oursTime = medianSeconds(3, [] {}, [&] { ours = decodeAll(pictures, jpegDecodeStb); });
    double referenceTime =
        medianSeconds(3, [] {}, [&] { reference = decodeAll(pictures, jpegDecodeLibjpeg); });
    printf("JPEG: %zu pictures, %zu bytes of RGB, largest difference %.0f\n", pictures.size(),
           ours.size(), largestDifference(ours, reference));
    printCompare("JPEG decoding of data/, stb_image vs libjpeg", oursTime, referenceTime,
                 ours == reference);

    std::ifstream file(data + "soundtrack.ogg", std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(file)),
                            std::istreambuf_iterator<char>());
    std::vector<float> oursPcm, referencePcm;
    oursTime = medianSeconds(3, [] {}, [&] { oursPcm = decodeStream(bytes, playerStbVorbis); });
    referenceTime =
        medianSeconds(3, [] {}, [&] { referencePcm = decodeStream(bytes, playerVorbisfile); });
    printf("Ogg Vorbis: %zu frames, largest difference %.2e\n", oursPcm.size() / 2,
           largestDifference(oursPcm, referencePcm));
    printCompare("soundtrack decoding, stb_vorbis vs libvorbisfile", oursTime, referenceTime,
                 oursPcm == referencePcm);

    // Seeks on the soundtrack as written and as a copy might arrive: one byte after its last
    // page, one page's checksum spoiled. The stb path seeks by its pages in all three.
    std::string oneByteMore = bytes + "x", badChecksum = bytes;
    badChecksum[bytes.find("OggS", bytes.size() / 2) + 22] ^= 0x10;
    for (const auto& [name, layout] : {std::pair<const char*, const std::string*>{"as written", &bytes},
                                       {"one byte after its last page", &oneByteMore},
                                       {"one page's checksum spoiled", &badChecksum}}) {
        PlayerVorbis* v = playerStbVorbis.open((const unsigned char*)layout->data(),
                                               (int64_t)layout->size());
        PlayerStbLinkLayout pages = {};
        playerStbLinkLayout(v, 0, &pages);
        playerStbVorbis.close(v);
        // In turns, the median of three rounds each.
        std::vector<float> oursHeard, referenceHeard;
        std::vector<double> rounds[2];
        for (int round = 0; round < 3; round++) {
            rounds[0].push_back(seekSeconds(*layout, playerStbVorbis, &oursHeard));
            rounds[1].push_back(seekSeconds(*layout, playerVorbisfile, &referenceHeard));
        }
        for (std::vector<double>& r : rounds)
            std::sort(r.begin(), r.end());
        oursTime = rounds[0][1];
        referenceTime = rounds[1][1];
        printf("seeks on the soundtrack, %s: stb path seeks %s, largest difference %.2e\n",
               name, pages.seeksByPages ? "by its pages" : "by decoding from the start",
               largestDifference(oursHeard, referenceHeard));
        const std::string what = std::string("a seek, ") + name + ", stb_vorbis vs libvorbisfile";
        printCompare(what.c_str(), oursTime, referenceTime, oursHeard == referenceHeard);
    }

    // Ten seconds of the soundtrack taken as 48 kHz.
    const std::vector<float> input(referencePcm.begin(), referencePcm.begin() + 2 * 480000);
    oursTime = medianSeconds(3, [] {}, [&] { oursPcm = resample(playerOwnResampler, input); });
    referenceTime =
        medianSeconds(3, [] {}, [&] { referencePcm = resample(playerSdlResampler, input); });
    printf("resampling 10 s from 48 kHz: %zu / %zu frames out\n", oursPcm.size() / 2,
           referencePcm.size() / 2);
    printCompare("resampling 48 kHz to 44.1 kHz, ours vs SDL's", oursTime, referenceTime,
                 oursPcm == referencePcm);

    // A thousand spectrum blocks of the soundtrack, as a thousand frames would take them.
    std::vector<float> oursBins(512 * 1000), referenceBins(512 * 1000);
    const auto spectra = [&](const PlayerFftFunctions& f, std::vector<float>& bins) {
        f.open();
        std::vector<float> block(PLAYER_FFT_SIZE);
        for (int b = 0; b < 1000; b++) {
            for (int i = 0; i < PLAYER_FFT_SIZE; i++)
                block[i] = input[2 * (b * 441 + i)];
            f.magnitudes(block.data(), &bins[512 * b]);
        }
        f.close();
    };
    oursTime = medianSeconds(5, [] {}, [&] { spectra(playerOwnFft, oursBins); });
    referenceTime = medianSeconds(5, [] {}, [&] { spectra(playerFftw, referenceBins); });
    printf("FFT: 1000 blocks of 1024, largest difference %.2e of the largest bin\n",
           largestDifference(oursBins, referenceBins) /
               *std::max_element(referenceBins.begin(), referenceBins.end()));
    printCompare("1000 spectra, our FFT vs FFTW", oursTime, referenceTime,
                 oursBins == referenceBins);
    return 0;
}
