// Decoding the soundtrack outside the playing stream: a stream record of its own on the same
// decoder and converters, so the samples are exactly those the outputs get.
#include "sound/player_export.h"

#include "sound/player_outputs.h"

#include <algorithm>

// 1 with `s` ready to decode from frame 0; 0 (nothing left to free) otherwise.
static int exportOpen(PlayerStream* s, const void* data, int64_t length)
{
    if (playerRate <= 0 || !data || length < 0)
        return 0;
    s->data = (const unsigned char*)data;
    s->length = length;
    return playerOpenDecoding(s) == PLAYER_ERR_NONE;
}

int64_t zintPlayerExportLength(const void* data, int64_t length)
{
    PlayerStream s{};
    if (!exportOpen(&s, data, length))
        return -1;
    int64_t total = s.totalFrames;
    playerCloseDecoding(&s);
    return total;
}

int64_t zintPlayerExport(const void* data, int64_t length, int64_t first, float* stereo,
                         int64_t frames)
{
    PlayerStream s{};
    if (!exportOpen(&s, data, length))
        return -1;
    int64_t decoded = 0;
    if (first < s.totalFrames) {
        if (playerSeekFrame(&s, std::max<int64_t>(first, 0)) < 0) {
            playerCloseDecoding(&s);
            return -1;
        }
        decoded = playerDecode(&s, stereo, frames);
    }
    std::fill(stereo + 2 * decoded, stereo + 2 * frames, 0.0f);
    playerCloseDecoding(&s);
    return decoded;
}
