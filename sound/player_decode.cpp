// The stream's decoder: libvorbisfile reading from memory, link by link, each link turned into
// stereo at the mixing rate by an SDL audio stream (which resamples a link at another rate),
// and seeks that map a mixing-rate frame to the link and the decoder frame it falls in.
#include "sound/player_outputs.h"

#include <algorithm>
#include <cstring>
#include <new>

// Decoder frames read per call: small enough for the device callback's stack buffer.
static const int readFrames = 1024;

// ---- memory reader for libvorbisfile ------------------------------------------------------

static size_t memoryRead(void* destination, size_t size, size_t count, void* source)
{
    PlayerStream* s = (PlayerStream*)source;
    size_t wanted = size * count;
    size_t left = (size_t)(s->length - s->readOffset);
    size_t n = std::min(wanted, left);
    std::memcpy(destination, s->data + s->readOffset, n);
    s->readOffset += (int64_t)n;
    return size ? n / size : 0;
}

static int memorySeek(void* source, ogg_int64_t offset, int whence)
{
    PlayerStream* s = (PlayerStream*)source;
    ogg_int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? s->readOffset : s->length;
    ogg_int64_t target = base + offset;
    if (target < 0 || target > s->length)
        return -1;
    s->readOffset = target;
    return 0;
}

static long memoryTell(void* source)
{
    return (long)((PlayerStream*)source)->readOffset;
}

const ov_callbacks playerMemoryCallbacks = {memoryRead, memorySeek, nullptr, memoryTell};

// ---- links -----------------------------------------------------------------------------------

// Stereo float at the link's rate in, stereo float at the mixing rate out.
static SDL_AudioStream* newConverter(int rate)
{
    return SDL_NewAudioStream(AUDIO_F32SYS, 2, rate, AUDIO_F32SYS, 2, playerRate);
}

int playerReadLinks(PlayerStream* s)
{
    int count = (int)ov_streams(&s->file);
    s->links = new (std::nothrow) PlayerLink[std::max(count, 1)];
    if (!s->links)
        return 0;
    s->linkCount = count;
    int64_t pcm = 0;
    int64_t mix = 0;
    for (int i = 0; i < count; i++) {
        vorbis_info* info = ov_info(&s->file, i);
        if (!info || info->channels < 1 || info->rate < 1 || info->rate > 384000)
            return 0;
        // A rate the converter refuses is refused here, not halfway through playback.
        SDL_AudioStream* probe = newConverter((int)info->rate);
        if (!probe)
            return 0;
        SDL_FreeAudioStream(probe);
        PlayerLink& link = s->links[i];
        link.rate = (int)info->rate;
        link.channels = info->channels;
        link.pcmStart = pcm;
        link.pcmLength = std::max<int64_t>(ov_pcm_total(&s->file, i), 0);
        link.mixStart = mix;
        link.mixLength = link.pcmLength * playerRate / link.rate;
        pcm += link.pcmLength;
        mix += link.mixLength;
    }
    s->totalFrames = mix;
    s->decodedLink = -1;
    return 1;
}

static void dropConverters(PlayerStream* s)
{
    SDL_FreeAudioStream(s->converter);
    SDL_FreeAudioStream(s->draining);
    s->converter = nullptr;
    s->draining = nullptr;
    s->decodedLink = -1;
}

void playerFreeDecoding(PlayerStream* s)
{
    dropConverters(s);
    delete[] s->links;
    s->links = nullptr;
    s->linkCount = 0;
}

// ---- decoding --------------------------------------------------------------------------------

// The mixing-rate frame of decoder frame `pcm`.
static int64_t mixFrameOf(const PlayerStream* s, int64_t pcm)
{
    int i = 0;
    while (i + 1 < s->linkCount && pcm >= s->links[i + 1].pcmStart)
        i++;
    const PlayerLink& link = s->links[i];
    int64_t frame = link.mixStart + (pcm - link.pcmStart) * playerRate / link.rate;
    return std::clamp<int64_t>(frame, 0, s->totalFrames);
}


// Up to `frames` frames from one converter, no more than it may still give.
static int64_t takeFrom(SDL_AudioStream* converter, int64_t* left, float* stereo, int64_t frames)
{
    const int frameBytes = 2 * sizeof(float);
    int64_t wanted = std::min(frames, *left);
    int got = wanted > 0 ? SDL_AudioStreamGet(converter, stereo, (int)(wanted * frameBytes)) : 0;
    int64_t n = std::max(got, 0) / frameBytes;
    *left -= n;
    return n;
}

// Takes what the converters hold, the previous link's first.
static int64_t takeConverted(PlayerStream* s, float* stereo, int64_t frames)
{
    int64_t done = 0;
    if (s->draining) {
        done += takeFrom(s->draining, &s->drainingLeft, stereo, frames);
        if (done == frames)
            return done;
        SDL_FreeAudioStream(s->draining);
        s->draining = nullptr;
    }
    if (s->converter)
        done += takeFrom(s->converter, &s->converterLeft, stereo + 2 * done, frames - done);
    return done;
}

// The end of a link's data: the resampler keeps the last stretch for its filter and SDL's
// flush does not give all of it back, so silence goes in behind it first.
static void endOfLink(SDL_AudioStream* converter)
{
    static const float silence[2 * readFrames] = {};
    SDL_AudioStreamPut(converter, silence, sizeof silence);
    SDL_AudioStreamFlush(converter);
}

// The decoder has nothing more: what the converter holds back comes out now.
static void finishDecoding(PlayerStream* s)
{
    s->decoderDone = 1;
    if (s->converter)
        endOfLink(s->converter);
}

// Reads one packet's worth from the decoder into the converter of its link.
static void decodeMore(PlayerStream* s)
{
    float** pcm;
    int link;
    int64_t before = ov_pcm_tell(&s->file);
    long n = ov_read_float(&s->file, &pcm, readFrames, &link);
    if (n == OV_HOLE)
        return; // a gap in the data: the decoder has resynchronised, go on
    // The end, or damage the decoder cannot get past.
    if (n <= 0 || link < 0 || link >= s->linkCount) {
        finishDecoding(s);
        return;
    }
    if (link != s->decodedLink) {
        if (s->converter) {
            endOfLink(s->converter);
            SDL_FreeAudioStream(s->draining);
            s->draining = s->converter;
            s->drainingLeft = s->converterLeft;
        }
        const PlayerLink& l = s->links[link];
        s->converter = newConverter(l.rate);
        s->converterLeft = l.mixStart + l.mixLength -
                           (before >= l.pcmStart ? mixFrameOf(s, before) : l.mixStart);
        s->decodedLink = link;
        if (!s->converter) {
            finishDecoding(s);
            return;
        }
    }
    // Each link's own layout: a mono link plays on both sides, only the first two of more.
    int right = s->links[link].channels > 1 ? 1 : 0;
    float stereo[2 * readFrames];
    for (long i = 0; i < n; i++) {
        stereo[2 * i] = pcm[0][i];
        stereo[2 * i + 1] = pcm[right][i];
    }
    if (SDL_AudioStreamPut(s->converter, stereo, (int)(n * 2 * sizeof(float))) != 0)
        finishDecoding(s);
}

int64_t playerDecode(PlayerStream* s, float* stereo, int64_t frames)
{
    int64_t done = takeConverted(s, stereo, frames);
    while (done < frames && !s->decoderDone) {
        decodeMore(s);
        done += takeConverted(s, stereo + 2 * done, frames - done);
    }
    return done;
}

// ---- seeking ---------------------------------------------------------------------------------

int64_t playerSeekFrame(PlayerStream* s, int64_t frame)
{
    frame = std::clamp<int64_t>(frame, 0, s->totalFrames);
    dropConverters(s);
    s->decoderDone = 0;
    if (s->linkCount == 0 || s->totalFrames == 0) {
        s->decoderDone = 1;
        return s->totalFrames == 0 && frame == 0 ? 0 : -1;
    }
    int i = 0;
    while (i + 1 < s->linkCount && frame >= s->links[i + 1].mixStart)
        i++;
    const PlayerLink& link = s->links[i];
    int64_t pcm = link.pcmStart +
                  std::min((frame - link.mixStart) * link.rate / playerRate, link.pcmLength);
    if (ov_pcm_seek(&s->file, pcm) != 0) {
        // The decoder may be anywhere now; nothing more comes until a seek succeeds.
        s->decoderDone = 1;
        return -1;
    }
    // Over damaged pages the decoder reports success but lands on the next page it can read,
    // which may be seconds further on: the caller's clock must follow the audio, not the wish.
    int64_t landed = ov_pcm_tell(&s->file);
    if (landed == pcm)
        return frame;
    if (landed < 0) {
        s->decoderDone = 1;
        return -1;
    }
    return mixFrameOf(s, landed);
}
