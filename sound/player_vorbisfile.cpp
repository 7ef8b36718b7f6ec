// The player's decoder through libvorbisfile (Linux), reading from the stream's memory block.
#include "sound/player_vorbis.h"
#include "sound/player_vorbis_setup.h"

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <new>

struct PlayerVorbis {
    OggVorbis_File file;
    const unsigned char* data;
    int64_t length;
    int64_t readOffset; // libvorbisfile's read position in `data`
};

// ---- memory reader ------------------------------------------------------------------------------

static size_t memoryRead(void* destination, size_t size, size_t count, void* source)
{
    PlayerVorbis* v = (PlayerVorbis*)source;
    size_t wanted = size * count;
    size_t left = (size_t)(v->length - v->readOffset);
    size_t n = std::min(wanted, left);
    std::memcpy(destination, v->data + v->readOffset, n);
    v->readOffset += (int64_t)n;
    return size ? n / size : 0;
}

static int memorySeek(void* source, ogg_int64_t offset, int whence)
{
    PlayerVorbis* v = (PlayerVorbis*)source;
    ogg_int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? v->readOffset : v->length;
    ogg_int64_t target = base + offset;
    if (target < 0 || target > v->length)
        return -1;
    v->readOffset = target;
    return 0;
}

static long memoryTell(void* source)
{
    return (long)((PlayerVorbis*)source)->readOffset;
}

static const ov_callbacks memoryCallbacks = {memoryRead, memorySeek, nullptr, memoryTell};

// ---- the setup headers ---------------------------------------------------------------------------

// NOTE: libvorbis 1.3.7 reads a setup header whose codebook's codeword lengths do not fill
// the Huffman tree and opens the stream; only preparing the decoding (vorbis_synthesis_init)
// refuses the codebook, and a seek goes on to decode a residue with its codebooks unbuilt,
// dividing by a dimension of 0 (SIGFPE in ov_pcm_seek, found by fuzzing). The format allows
// no tree but a full one, save a codebook of a single used entry (whose one codeword has no
// bits), so every other codebook that is not exactly full is refused here before libvorbisfile
// sees the stream: overfull ones too, which libvorbis will not build either. A codebook with
// no used entries is left to libvorbis.
static bool treesFull(const ogg_packet& setup)
{
    for (const PlayerVorbisCodebook& book : playerVorbisCodebooks(setup.packet, setup.bytes))
        if (book.usedEntries > 1 && book.codeSpace != uint64_t(1) << 32)
            return false;
    return true;
}

// The pages and packets are read by libogg, as libvorbisfile reads them.
bool playerVorbisTreesFull(const unsigned char* data, int64_t length)
{
    ogg_sync_state sync;
    ogg_sync_init(&sync);
    std::map<int, ogg_stream_state> streams; // serial: a stream whose setup is still to come
    std::map<int, int> packets;              // serial: its packets so far
    bool fit = true;
    const auto drop = [&](int serial) {
        if (auto s = streams.find(serial); s != streams.end()) {
            ogg_stream_clear(&s->second);
            streams.erase(s);
        }
    };
    for (int64_t at = 0; fit && at < length;) {
        const long chunk = (long)std::min<int64_t>(length - at, 1 << 16);
        char* buffer = ogg_sync_buffer(&sync, chunk);
        if (!buffer)
            break;
        memcpy(buffer, data + at, (size_t)chunk);
        ogg_sync_wrote(&sync, chunk);
        at += chunk;
        ogg_page page;
        for (int got; fit && (got = ogg_sync_pageout(&sync, &page)) != 0;) {
            if (got < 0) // bytes skipped to the next page: no page here
                continue;
            const int serial = ogg_page_serialno(&page);
            if (ogg_page_bos(&page)) {
                drop(serial);
                ogg_stream_init(&streams[serial], serial);
                packets[serial] = 0;
            }
            auto s = streams.find(serial);
            if (s == streams.end() || ogg_stream_pagein(&s->second, &page) != 0)
                continue;
            // Every header packet is walked, not only the third: after a hole in the pages
            // a setup header may come earlier in the count (the others have no codebooks).
            ogg_packet packet;
            for (int out; fit && (out = ogg_stream_packetout(&s->second, &packet)) != 0;) {
                if (out < 0)
                    continue; // a hole: no packet
                fit = treesFull(packet);
                if (++packets[serial] == 3) {
                    drop(serial);
                    break;
                }
            }
        }
    }
    for (auto& s : streams)
        ogg_stream_clear(&s.second);
    ogg_sync_clear(&sync);
    return fit;
}

// ---- the decoder --------------------------------------------------------------------------------

static PlayerVorbis* vorbisfileOpen(const unsigned char* data, int64_t length)
{
    if (!playerVorbisTreesFull(data, length))
        return nullptr;
    PlayerVorbis* v = new (std::nothrow) PlayerVorbis{};
    if (!v)
        return nullptr;
    v->data = data;
    v->length = length;
    if (ov_open_callbacks(v, &v->file, nullptr, 0, memoryCallbacks) != 0) {
        delete v;
        return nullptr;
    }
    return v;
}

static void vorbisfileClose(PlayerVorbis* v)
{
    ov_clear(&v->file);
    delete v;
}

static int vorbisfileLinkCount(PlayerVorbis* v)
{
    return (int)ov_streams(&v->file);
}

static bool vorbisfileLink(PlayerVorbis* v, int index, PlayerVorbisLink* link)
{
    vorbis_info* info = ov_info(&v->file, index);
    if (!info)
        return false;
    link->rate = (int)std::min<long>(info->rate, 1 << 30);
    link->channels = info->channels;
    link->frames = std::max<int64_t>(ov_pcm_total(&v->file, index), 0);
    return true;
}

static long vorbisfileRead(PlayerVorbis* v, float*** pcm, int frames, int* link)
{
    long n = ov_read_float(&v->file, pcm, frames, link);
    if (n == OV_HOLE)
        return PLAYER_VORBIS_HOLE;
    return n < 0 ? (long)PLAYER_VORBIS_BROKEN : n;
}

static bool vorbisfileSeek(PlayerVorbis* v, int64_t frame)
{
    return ov_pcm_seek(&v->file, frame) == 0;
}

static int64_t vorbisfileTell(PlayerVorbis* v)
{
    return ov_pcm_tell(&v->file);
}

const PlayerVorbisFunctions playerVorbisfile = {
    vorbisfileOpen, vorbisfileClose, vorbisfileLinkCount, vorbisfileLink,
    vorbisfileRead, vorbisfileSeek,  vorbisfileTell,
};
