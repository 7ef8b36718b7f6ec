// The player's decoder through libvorbisfile (Linux), reading from the stream's memory block.
#include "sound/player_vorbis.h"

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstring>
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

// ---- the decoder --------------------------------------------------------------------------------

static PlayerVorbis* vorbisfileOpen(const unsigned char* data, int64_t length)
{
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
