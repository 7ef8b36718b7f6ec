// Our small sound library: one memory-resident Ogg Vorbis stream (libvorbisfile, or stb_vorbis
// where it has no build), played on one of two outputs, with a millisecond position that can
// be read and set, an end notification and a 512-bin spectrum of what is being heard.
//   - PLAYER_OUTPUT_DEVICE: the audio device (platform/audio.h). The position is what the
//     listener hears: frames handed to the device less the device's latency, advanced
//     between device callbacks by a monotonic clock, so it rises smoothly and never goes
//     backwards except on a seek or a loop. The end notification comes from the audio thread.
//   - PLAYER_OUTPUT_OFFLINE: no device. The position moves only when the caller sets it; the
//     spectrum is computed from the decoded audio at that position. No end notification.
// All calls except the end notification belong to one thread (the main thread).
#pragma once
#include <cstdint>

enum PlayerOutput { PLAYER_OUTPUT_DEVICE = 0, PLAYER_OUTPUT_OFFLINE = 1 };

// Error codes of zintPlayerGetError (the messages live with the demo clock's error table).
enum PlayerError {
    PLAYER_ERR_NONE = 0,
    PLAYER_ERR_ALREADY_INITIALISED = 1, // zintPlayerSetOutput/Init after Init
    PLAYER_ERR_UNINITIALISED = 2,       // a stream call before Init
    PLAYER_ERR_INIT = 3,                // no usable audio device
    PLAYER_ERR_FILE_FORMAT = 10,        // the buffer is not an Ogg Vorbis stream
    PLAYER_ERR_FILE_BAD = 11,           // Ogg Vorbis, but a link no converter takes
    PLAYER_ERR_MEMORY = 12,
    PLAYER_ERR_INVALID_PARAM = 14,
    PLAYER_ERR_CHANNEL_ALLOC = 16,      // a second stream while one is open
};

// Bins of zintPlayerGetSpectrum, from 0 Hz up to just below half the mixing rate.
constexpr int PLAYER_SPECTRUM_BINS = 512;

// The stream record lives in the player; callers only hold the handle.
struct PlayerStream;

// Notification from the player. The end of a stream (reached without looping) arrives with
// a null data pointer and length 0; the return value is ignored.
typedef signed char (*PlayerStreamCallback)(void* stream, void* data, int length,
                                            void* userData);

// ---- library -------------------------------------------------------------------------------

// Chooses the output for the next zintPlayerInit (PLAYER_OUTPUT_DEVICE until set).
// 0 (error PLAYER_ERR_ALREADY_INITIALISED) if the player is initialised.
int zintPlayerSetOutput(int output);
// Starts the chosen output, mixing at `rate` Hz, stereo. 1 on success; 0 on failure, with
// the reason in zintPlayerGetError (PLAYER_ERR_INIT when there is no usable audio device).
int zintPlayerInit(int rate);
// The reason for the last failed call; PLAYER_ERR_NONE after a successful one.
int zintPlayerGetError();
// Closes a stream still open, then the output. Safe to call when not initialised.
void zintPlayerClose();

// ---- the stream ----------------------------------------------------------------------------

// Opens an Ogg Vorbis stream decoding from `data` (`length` bytes), which must stay valid
// until the stream is closed. A chained stream plays link by link, each with its own layout:
// mono plays on both sides, more than two channels play their first two; a link at another
// rate is resampled to the mixing rate. With `loop` the stream starts over at its end and
// never sends the end notification. Null on failure (PLAYER_ERR_FILE_FORMAT if it is not Ogg
// Vorbis, PLAYER_ERR_FILE_BAD if a link has a layout or rate that cannot be converted).
PlayerStream* zintPlayerStreamOpen(const void* data, int64_t length, int loop);
// Called once when a stream without loop has been heard to its end: at most once per stream,
// from the audio thread (a paused production re-seeking near the end does not repeat it).
void zintPlayerStreamSetEndCallback(PlayerStream* stream, PlayerStreamCallback callback,
                                    void* userData);
// Starts the stream at its current position on the player's single channel, paused or not.
// Returns the channel handle (0), or -1 on failure.
int zintPlayerStreamPlay(PlayerStream* stream, int paused);
// Pauses or resumes the channel returned by zintPlayerStreamPlay.
void zintPlayerSetPaused(int channel, int paused);
// The position in milliseconds, with its fraction: the device clock moves between whole
// milliseconds, and a caller converting it to frames of animation should see that.
double zintPlayerStreamGetTime(PlayerStream* stream);
// Moves playback to `milliseconds`, clamped to the stream (a negative value means the start).
void zintPlayerStreamSetTime(PlayerStream* stream, int milliseconds);
void zintPlayerStreamClose(PlayerStream* stream);

// ---- analysis ------------------------------------------------------------------------------

// The magnitude spectrum of the last 1024 frames heard (mono mix, Hann window), bin k at
// k * rate / 1024 Hz, low to high. Scale: bin = |X_k| * 5 / 1024, so a full-scale sine
// reads 1.25 in its own bin and about 2.5 summed over its main lobe: a full-scale 60 Hz
// sine gives 2.3 to 2.9 over bins 0..15, whatever its phase; half scale gives half that.
// Silence and a player without a playing stream give zeros. The values stay until the next
// call.
const float* zintPlayerGetSpectrum();

// ---- measurement ---------------------------------------------------------------------------

// What the device output has done so far, for measuring its clock (bench/sound_clock).
struct PlayerDeviceReport {
    int64_t handedFrames;   // frames handed by all callbacks so far, the last one's while it runs
    double callbackSeconds; // zintPlayerSeconds() when the last callback started
    int latencyFrames;      // frames handed, that callback's included, not yet heard at its start
    double correctionFrames; // of latencyFrames, what the sound server's answers added to the
                             // estimate for the back end, now
    int rate;
};
void zintPlayerDeviceReport(PlayerDeviceReport* report);
// One answer of the sound server, asked at `asked` and answered at `answered`
// (zintPlayerSeconds): it held `queuedFrames` of our stream not yet played. The device output
// asks by itself where the back end tells (platformAudioServerQueued) and corrects its
// estimate by the recent answers; 1 when the answer was taken, 0 when the clock cannot use it
// (too slow a round trip, or the device not running for a few callbacks yet).
int zintPlayerServerAnswer(double asked, double answered, double queuedFrames);
// The device output's latency in frames (see PlayerDeviceReport) for the audio back end
// `driver` (platform/audio.h) with callbacks of `bufferFrames` at `rate`: how that back end
// buffers, plus `offsetMs` (the viewer's correction, GROBULANT_AUDIO_OFFSET_MS, may be null;
// held to a second either way, and a negative one can make the latency negative: the listener
// is then ahead of what was handed). A value that is not a number, or beyond a second, is
// reported on stderr, naming the variable.
int zintPlayerLatencyEstimate(const char* driver, int bufferFrames, int rate,
                              const char* offsetMs);
// The monotonic clock the device output uses, in seconds.
double zintPlayerSeconds();
