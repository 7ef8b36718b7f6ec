// Ogg Vorbis writer on libvorbisenc: header packets, then the samples in blocks, each block
// analysed and paged out as the encoder makes pages available.
#include "sound/vorbis_writer.h"

#include <vorbis/vorbisenc.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

// Any fixed value does; it only has to be the same on every run for byte-identical output.
static const int streamSerial = 0x47726f62;
// Frames handed to the encoder per analysis call.
static const long blockFrames = 1024;

struct VorbisEncoder {
    ogg_stream_state stream;
    vorbis_info info;
    vorbis_comment comment;
    vorbis_dsp_state dsp;
    vorbis_block block;
    FILE* file;
    int failed;
};

// Writes one page; remembers a short write so the caller reports it once at the end.
static void writePage(VorbisEncoder* e, const ogg_page* page)
{
    if (std::fwrite(page->header, 1, page->header_len, e->file) != (size_t)page->header_len ||
        std::fwrite(page->body, 1, page->body_len, e->file) != (size_t)page->body_len)
        e->failed = 1;
}

// Runs the encoder on whatever it has buffered and writes every finished page.
static void drainEncoder(VorbisEncoder* e)
{
    ogg_packet packet;
    ogg_page page;
    while (vorbis_analysis_blockout(&e->dsp, &e->block) == 1) {
        vorbis_analysis(&e->block, nullptr);
        vorbis_bitrate_addblock(&e->block);
        while (vorbis_bitrate_flushpacket(&e->dsp, &packet)) {
            ogg_stream_packetin(&e->stream, &packet);
            while (ogg_stream_pageout(&e->stream, &page))
                writePage(e, &page);
        }
    }
}

// Headers go on pages of their own, as decoders expect the audio to start on a fresh page.
static void writeHeaders(VorbisEncoder* e)
{
    ogg_packet identification, comments, codebooks;
    vorbis_analysis_headerout(&e->dsp, &e->comment, &identification, &comments, &codebooks);
    ogg_stream_packetin(&e->stream, &identification);
    ogg_stream_packetin(&e->stream, &comments);
    ogg_stream_packetin(&e->stream, &codebooks);
    ogg_page page;
    while (ogg_stream_flush(&e->stream, &page))
        writePage(e, &page);
}

// Copies one block of interleaved samples into the encoder's per-channel buffers.
static void submitBlock(VorbisEncoder* e, const float* samples, long frames, int channels)
{
    float** buffer = vorbis_analysis_buffer(&e->dsp, (int)frames);
    for (long i = 0; i < frames; i++)
        for (int c = 0; c < channels; c++)
            buffer[c][i] = samples[i * channels + c];
    vorbis_analysis_wrote(&e->dsp, (int)frames);
}

int zintVorbisWrite(const char* path, const float* samples, long frames, int channels, int rate,
                    float quality)
{
    return zintVorbisWriteSerial(path, samples, frames, channels, rate, quality, streamSerial);
}

int zintVorbisWriteSerial(const char* path, const float* samples, long frames, int channels,
                          int rate, float quality, int serial)
{
    VorbisEncoder e = {};
    vorbis_info_init(&e.info);
    if (channels < 1 || rate < 1 || frames < 0 ||
        vorbis_encode_init_vbr(&e.info, channels, rate, quality) != 0) {
        std::fprintf(stderr, "%s: the encoder refuses %d channels at %d Hz, quality %.2f\n",
                     path, channels, rate, quality);
        vorbis_info_clear(&e.info);
        return 0;
    }
    e.file = std::fopen(path, "wb");
    if (!e.file) {
        std::fprintf(stderr, "%s: cannot be written: %s\n", path, std::strerror(errno));
        vorbis_info_clear(&e.info);
        return 0;
    }
    vorbis_comment_init(&e.comment);
    vorbis_analysis_init(&e.dsp, &e.info);
    vorbis_block_init(&e.dsp, &e.block);
    ogg_stream_init(&e.stream, serial);

    writeHeaders(&e);
    for (long done = 0; done < frames; done += blockFrames) {
        long n = frames - done < blockFrames ? frames - done : blockFrames;
        submitBlock(&e, samples + done * channels, n, channels);
        drainEncoder(&e);
    }
    // Zero frames written marks the end of the stream; the last pages follow.
    vorbis_analysis_wrote(&e.dsp, 0);
    drainEncoder(&e);
    ogg_page page;
    while (ogg_stream_flush(&e.stream, &page))
        writePage(&e, &page);

    ogg_stream_clear(&e.stream);
    vorbis_block_clear(&e.block);
    vorbis_dsp_clear(&e.dsp);
    vorbis_comment_clear(&e.comment);
    vorbis_info_clear(&e.info);
    if (std::fclose(e.file) != 0)
        e.failed = 1;
    if (e.failed) {
        std::fprintf(stderr, "%s: write failed: %s\n", path, std::strerror(errno));
        std::remove(path);
        return 0;
    }
    return 1;
}
