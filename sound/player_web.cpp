// The device output in a web page (in place of player_device.cpp): Web Audio plays the whole
// stream, decoded once by our own decoder into one buffer of the page, so no long frame on
// the page's only thread can starve it. The position is the audio context's clock less its
// output latency (what the listener hears now), carried smoothly between the clock's coarse
// steps by the page's performance clock and never going back but on a seek or a loop. The
// spectrum is the offline output's, at that position: the same decoded audio it would hear.
#include "sound/player_outputs.h"

#include <emscripten.h>

#include <algorithm>
#include <chrono>

static PlayerStream* webStream;
static double webLastMs; // the position last reported, where the spectrum looks
static int webEndNotified;

// Decoded a block at a time into the page's buffer.
static const int decodeBlockFrames = 1 << 15;
static float decodeBlock[2 * decodeBlockFrames];

double zintPlayerSeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The page's audio context: the one the setup form's gesture woke, or a new one (which a
// browser may keep suspended until the viewer has interacted with the page).
EM_JS(int, webSoundOpen, (), {
    var page = Module.grobulant || (Module.grobulant = {});
    if (!page.audio) {
        if (!window.AudioContext) return 0;
        page.audio = new AudioContext({latencyHint: 'interactive'});
    }
    if (page.audio.state === 'suspended') page.audio.resume();
    page.sound = {buffer: null, source: null, playing: false, holdMs: 0, est: null};
    // Seconds of the context's clock being heard now: its time less the output latency,
    // advanced by the performance clock between the context's steps and pulled gently
    // towards it, never backwards.
    page.sound.heard = function() {
        var s = page.sound, audio = page.audio, now = performance.now() / 1000;
        var raw = audio.currentTime - (audio.outputLatency || audio.baseLatency || 0);
        if (raw !== s.lastRaw) { s.lastRaw = raw; s.rawAt = now; }
        var target = raw + (now - s.rawAt);
        var est = s.est === null ? target : s.est + (now - s.estAt);
        est = Math.abs(target - est) > 0.1 ? target : est + 0.1 * (target - est);
        if (s.est !== null && est < s.est) est = s.est;
        s.est = est;
        s.estAt = now;
        return est;
    };
    return 1;
});

EM_JS(void, webSoundClose, (), {
    var page = Module.grobulant;
    if (page.sound && page.sound.source) page.sound.source.stop();
    page.sound = null;
    if (page.audio) page.audio.close();
    page.audio = null;
});

EM_JS(void, webSoundBegin, (double frames, int rate, int loop), {
    var s = Module.grobulant.sound;
    s.buffer = new AudioBuffer({numberOfChannels: 2, length: Math.max(1, frames), sampleRate: rate});
    s.totalMs = frames * 1000 / rate;
    s.loop = !!loop;
});

// `count` interleaved stereo frames at `stereo` into the buffer from frame `at` on.
EM_JS(void, webSoundPut, (const float* stereo, double at, int count), {
    var s = Module.grobulant.sound;
    var left = s.buffer.getChannelData(0), right = s.buffer.getChannelData(1);
    var from = stereo >> 2;
    for (var i = 0; i < count; i++) {
        left[at + i] = HEAPF32[from + 2 * i];
        right[at + i] = HEAPF32[from + 2 * i + 1];
    }
});

// Playing from `ms` now: heard once the context's clock, less its latency, reaches now.
EM_JS(void, webSoundPlay, (double ms), {
    var page = Module.grobulant, s = page.sound;
    if (s.source) s.source.stop();
    var source = page.audio.createBufferSource();
    source.buffer = s.buffer;
    source.loop = s.loop;
    source.connect(page.audio.destination);
    s.startContext = page.audio.currentTime;
    s.startMs = ms;
    source.start(s.startContext, ms / 1000);
    s.source = source;
    s.playing = true;
});

EM_JS(void, webSoundStop, (double holdMs), {
    var s = Module.grobulant.sound;
    if (s.source) s.source.stop();
    s.source = null;
    s.playing = false;
    s.holdMs = holdMs;
});

EM_JS(double, webSoundPosition, (), {
    var s = Module.grobulant.sound;
    if (!s.playing) return s.holdMs;
    var ms = s.startMs + Math.max(0, s.heard() - s.startContext) * 1000;
    if (s.loop) return ms % s.totalMs;
    return Math.min(ms, s.totalMs);
});

EM_JS(int, webSoundPlaying, (), {
    return Module.grobulant.sound.playing ? 1 : 0;
});

static int webOpen(int rate)
{
    return webSoundOpen() && playerOfflineOutput.open(rate);
}

static void webClose()
{
    playerOfflineOutput.close();
    webSoundClose();
}

static void webAttach(PlayerStream* stream)
{
    webStream = stream;
    webEndNotified = 0;
    webSoundBegin(double(stream->totalFrames), playerRate, stream->loop);
    // A stretch the decoder cannot get through (a damaged file) stays silent.
    int64_t at = playerSeekFrame(stream, 0) < 0 ? stream->totalFrames : 0;
    while (at < stream->totalFrames) {
        int64_t n = playerDecode(stream, decodeBlock,
                                 std::min<int64_t>(decodeBlockFrames, stream->totalFrames - at));
        if (n <= 0)
            break;
        webSoundPut(decodeBlock, double(at), int(n));
        at += n;
    }
    playerOfflineOutput.attach(stream);
    webLastMs = stream->startMs;
    webSoundStop(webLastMs);
}

static void webDetach()
{
    webSoundStop(0.0);
    playerOfflineOutput.detach();
    webStream = nullptr;
}

static void webSetPaused(int paused)
{
    if (paused == !webSoundPlaying())
        return;
    if (paused)
        webSoundStop(webSoundPosition());
    else
        webSoundPlay(webSoundPosition());
}

static double webPosition()
{
    webLastMs = webSoundPosition();
    // Heard to the end, on the main thread: the notification only counts the quit.
    if (!webStream->loop && !webEndNotified && webLastMs >= playerStreamMs(webStream) &&
        webSoundPlaying()) {
        webEndNotified = 1;
        if (webStream->endCallback)
            webStream->endCallback(webStream, nullptr, 0, webStream->endUserData);
    }
    return webLastMs;
}

static void webSeek(double ms)
{
    webLastMs = ms;
    if (webSoundPlaying())
        webSoundPlay(ms);
    else
        webSoundStop(ms);
}

static void webWindow(float* mono, int frames)
{
    playerOfflineOutput.seek(webLastMs);
    playerOfflineOutput.window(mono, frames);
}

const PlayerOutputFunctions playerDeviceOutput = {
    webOpen, webClose, webAttach, webDetach, webSetPaused, webPosition, webSeek, webWindow,
};
