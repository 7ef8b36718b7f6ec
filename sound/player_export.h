// The soundtrack's own samples as the player plays them (every link converted to stereo at
// the mixing rate), for writing them out beside pictures rendered offline. Each call reads
// through a decoder of its own: the playing stream does not move.
#pragma once
#include <cstdint>

// Frames of the Ogg Vorbis stream in `data` at the initialised player's mixing rate; -1 when
// the player is not initialised or the data is not a stream it plays.
int64_t zintPlayerExportLength(const void* data, int64_t length);
// Decodes `frames` stereo frames (interleaved floats) from mixing-rate frame `first` into
// `stereo`; what lies past the end of the stream is silence. The frames really decoded, or
// -1 as above (or when the data is too damaged to be placed at `first`).
int64_t zintPlayerExport(const void* data, int64_t length, int64_t first, float* stereo,
                         int64_t frames);
