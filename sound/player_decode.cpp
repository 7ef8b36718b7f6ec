// The stream's decoding: the Ogg Vorbis decoder reading from memory, link by link, each link
// turned into stereo at the mixing rate by a converter of its own (which resamples a link at
// another rate), and seeks that map a mixing-rate frame to the link and the decoder frame it
// falls in.
#include "sound/player_outputs.h"

#include <algorithm>
#include <new>

// Decoder frames read per call: small enough for the device callback's stack buffer.
static const int readFrames = 1024;

// ---- the decoders ----------------------------------------------------------------------------

// libvorbisfile and SDL's resampler where the system has them; stb_vorbis and our own
// resampler where it has no build of them (Windows).
#ifdef GROBULANT_PORTABLE_DECODERS
const PlayerVorbisFunctions* playerVorbis = &playerStbVorbis;
const PlayerResamplerFunctions* playerResampler = &playerOwnResampler;
#else
const PlayerVorbisFunctions* playerVorbis = &playerVorbisfile;
const PlayerResamplerFunctions* playerResampler = &playerSdlResampler;
#endif

// ---- links -----------------------------------------------------------------------------------

// Stereo float at the link's rate in, stereo float at the mixing rate out.
static PlayerResampler* newConverter(const PlayerStream* s, int rate)
{
    return s->resampler->create(rate, playerRate);
}

// The link table of the opened decoder; 0 if a link has a rate or channel count that cannot
// be converted to stereo at the mixing rate.
static int readLinks(PlayerStream* s)
{
    int count = s->vorbis->linkCount(s->decoder);
    s->links = new (std::nothrow) PlayerLink[std::max(count, 1)];
    if (!s->links)
        return 0;
    s->linkCount = count;
    int64_t pcm = 0;
    int64_t mix = 0;
    for (int i = 0; i < count; i++) {
        PlayerVorbisLink info;
        if (!s->vorbis->link(s->decoder, i, &info) || info.channels < 1 || info.rate < 1 ||
            info.rate > 384000)
            return 0;
        // A rate the converter refuses is refused here, not halfway through playback.
        PlayerResampler* probe = newConverter(s, info.rate);
        if (!probe)
            return 0;
        s->resampler->destroy(probe);
        PlayerLink& link = s->links[i];
        link.rate = info.rate;
        link.channels = info.channels;
        link.pcmStart = pcm;
        link.pcmLength = info.frames;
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
    if (s->converter)
        s->resampler->destroy(s->converter);
    if (s->draining)
        s->resampler->destroy(s->draining);
    s->converter = nullptr;
    s->draining = nullptr;
    s->decodedLink = -1;
}

void playerCloseDecoding(PlayerStream* s)
{
    dropConverters(s);
    delete[] s->links;
    s->links = nullptr;
    s->linkCount = 0;
    if (s->decoder)
        s->vorbis->close(s->decoder);
    s->decoder = nullptr;
}

int playerOpenDecoding(PlayerStream* s)
{
    s->vorbis = playerVorbis;
    s->resampler = playerResampler;
    s->decoder = s->vorbis->open(s->data, s->length);
    if (!s->decoder)
        return PLAYER_ERR_FILE_FORMAT;
    if (!readLinks(s)) {
        playerCloseDecoding(s);
        return PLAYER_ERR_FILE_BAD;
    }
    return PLAYER_ERR_NONE;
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
static int64_t takeFrom(const PlayerStream* s, PlayerResampler* converter, int64_t* left,
                        float* stereo, int64_t frames)
{
    int64_t wanted = std::min(frames, *left);
    int64_t n = wanted > 0 ? s->resampler->get(converter, stereo, (int)wanted) : 0;
    *left -= n;
    return n;
}

// Takes what the converters hold, the previous link's first.
static int64_t takeConverted(PlayerStream* s, float* stereo, int64_t frames)
{
    int64_t done = 0;
    if (s->draining) {
        done += takeFrom(s, s->draining, &s->drainingLeft, stereo, frames);
        if (done == frames)
            return done;
        s->resampler->destroy(s->draining);
        s->draining = nullptr;
    }
    if (s->converter)
        done += takeFrom(s, s->converter, &s->converterLeft, stereo + 2 * done, frames - done);
    return done;
}

// The decoder has nothing more: what the converter holds back comes out now.
static void finishDecoding(PlayerStream* s)
{
    s->decoderDone = 1;
    if (s->converter)
        s->resampler->flush(s->converter);
}

// Reads one packet's worth from the decoder into the converter of its link.
static void decodeMore(PlayerStream* s)
{
    float** pcm;
    int link;
    int64_t before = s->vorbis->tell(s->decoder);
    long n = s->vorbis->read(s->decoder, &pcm, readFrames, &link);
    if (n == PLAYER_VORBIS_HOLE)
        return;
    // The end, or damage the decoder cannot get past.
    if (n <= 0 || link < 0 || link >= s->linkCount) {
        finishDecoding(s);
        return;
    }
    if (link != s->decodedLink) {
        if (s->converter) {
            s->resampler->flush(s->converter);
            if (s->draining)
                s->resampler->destroy(s->draining);
            s->draining = s->converter;
            s->drainingLeft = s->converterLeft;
        }
        const PlayerLink& l = s->links[link];
        s->converter = newConverter(s, l.rate);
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
    if (!s->resampler->put(s->converter, stereo, (int)n))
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
    if (!s->vorbis->seek(s->decoder, pcm)) {
        // The decoder may be anywhere now; nothing more comes until a seek succeeds.
        s->decoderDone = 1;
        return -1;
    }
    // Over damaged pages the decoder reports success but lands on the next page it can read,
    // which may be seconds further on: the caller's clock must follow the audio, not the wish.
    int64_t landed = s->vorbis->tell(s->decoder);
    if (landed == pcm)
        return frame;
    if (landed < 0) {
        s->decoderDone = 1;
        return -1;
    }
    return mixFrameOf(s, landed);
}
