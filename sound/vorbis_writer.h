// A small Ogg Vorbis writer (libvorbisenc, quality-based VBR). Deterministic: the logical
// stream serial is fixed and nothing depends on time or randomness, so the same samples,
// rate, channel count and quality always give the same bytes.
#pragma once

// Writes `frames` frames of interleaved float samples (`channels` per frame, nominal range
// -1..1; values outside are clipped by the encoder) at `rate` Hz to the file `path`.
// `quality` is libvorbisenc's VBR quality, -0.1 (smallest) to 1.0 (best); 0.4 is a good
// default for music. `frames` may be 0 (a valid, empty stream).
// Returns 1 on success; 0 if the parameters are refused by the encoder or the file cannot be
// written, with a line naming the file and the reason on stderr (a partial file is removed).
int zintVorbisWrite(const char* path, const float* samples, long frames, int channels, int rate,
                    float quality);
// The same with a chosen logical stream serial: links of one chained file (files written one
// after another into one) need serials that differ.
int zintVorbisWriteSerial(const char* path, const float* samples, long frames, int channels,
                          int rate, float quality, int serial);
