// End-to-end harness: private X servers, the real binary, xdotool and xwininfo, and the one
// thing xdotool cannot do without a window manager: ask a window to close.
#include "tests/e2e/harness.h"

#include "sound/vorbis_writer.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <map>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

// Last: its macros (None, Bool, Status) would break the headers above.
#include <X11/Xlib.h>

extern char** environ;

const char* const e2eTitle = "\"Grobulant\" - Zantomirka 2005 Invitation by Plovix & Smorlin.";
const char* const e2eTitleNoStop = "\"Grobulant\" - Zantomirka 2005 Invitation by Plovix & Smorlin";

static double now()
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

static void pause(double seconds)
{
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

// ---- the working directory -------------------------------------------------------------------

// One working directory per soundtrack length for every run of this process:
// data/soundtrack.ogg, a quiet tone of that many seconds.
static const std::string& workDir(double seconds)
{
    static std::map<double, std::string> dirs;
    std::string& dir = dirs[seconds];
    if (!dir.empty())
        return dir;
    char pattern[] = "/tmp/grobulant-e2e-XXXXXX";
    if (!mkdtemp(pattern))
        return dir;
    std::string data = std::string(pattern) + "/data";
    mkdir(data.c_str(), 0755);
    // Loading needs every picture: the build's own, beside the test's short soundtrack.
    for (const auto& entry : std::filesystem::directory_iterator(GROBULANT_BUILD_DIR "/data"))
        if (entry.path().extension() == ".jpg")
            std::filesystem::create_symlink(entry.path(),
                                            std::filesystem::path(data) / entry.path().filename());
    const int rate = 44100;
    std::vector<float> samples(size_t(rate * seconds));
    for (size_t i = 0; i < samples.size(); i++)
        samples[i] = 0.05f * std::sin(float(i) * 2.0f * float(M_PI) * 220.0f / rate);
    if (zintVorbisWrite((data + "/soundtrack.ogg").c_str(), samples.data(), long(samples.size()),
                        1, rate, 0.0f))
        dir = pattern;
    static std::vector<std::string> made;
    if (made.empty())
        atexit([] {
            for (const std::string& d : made)
                std::filesystem::remove_all(d);
        });
    made.push_back(pattern);
    return dir;
}

// ---- processes -------------------------------------------------------------------------------

static std::vector<char*> cStrings(std::vector<std::string>& strings)
{
    std::vector<char*> out;
    for (std::string& s : strings)
        out.push_back(s.data());
    out.push_back(nullptr);
    return out;
}

// The test's own environment without what each run sets for itself.
static std::vector<std::string> childEnvironment(int display,
                                                 const std::vector<std::string>& extra)
{
    static const char* const dropped[] = {"DISPLAY=", "LD_PRELOAD=", "GLTAMPER_",
                                          "SDL_AUDIODRIVER="};
    std::vector<std::string> env;
    for (char** e = environ; *e; e++) {
        bool keep = true;
        for (const char* prefix : dropped)
            keep = keep && strncmp(*e, prefix, strlen(prefix)) != 0;
        if (keep)
            env.push_back(*e);
    }
    env.push_back("DISPLAY=:" + std::to_string(display));
    env.insert(env.end(), extra.begin(), extra.end());
    return env;
}

// Runs a tool on the run's display and returns what it printed.
static std::string tool(TestRun* run, std::vector<std::string> argv)
{
    int out[2];
    if (pipe(out) != 0)
        return "";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::vector<std::string> env = childEnvironment(run->display, {});
    pid_t pid;
    int failed = posix_spawnp(&pid, argv[0].c_str(), &actions, nullptr, cStrings(argv).data(),
                              cStrings(env).data());
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    std::string text;
    char buffer[4096];
    ssize_t n;
    while (!failed && (n = read(out[0], buffer, sizeof buffer)) > 0)
        text.append(buffer, size_t(n));
    close(out[0]);
    if (!failed)
        waitpid(pid, nullptr, 0);
    return text;
}

// Xvfb picks a free display itself and writes its number on a pipe once it accepts
// connections. -noreset: our own probes (xwininfo) are often its only client, and there is
// no point in regenerating the server whenever the last one leaves.
static bool startXServer(TestRun* run, const char* screen)
{
    int ready[2];
    if (pipe(ready) != 0)
        return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ready[1], 3);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::vector<std::string> argv = {"Xvfb", "-displayfd", "3", "-screen", "0", screen,
                                     "-nolisten", "tcp", "-noreset"};
    int failed = posix_spawnp(&run->xserver, "Xvfb", &actions, nullptr, cStrings(argv).data(),
                              environ);
    posix_spawn_file_actions_destroy(&actions);
    close(ready[1]);
    // The number and its newline come in two writes, and Xvfb dies if the second one finds
    // the pipe closed: read up to the newline.
    std::string number;
    pollfd fd = {ready[0], POLLIN, 0};
    char c = 0;
    while (!failed && c != '\n' && poll(&fd, 1, 10000) == 1 && read(ready[0], &c, 1) == 1)
        number += c;
    close(ready[0]);
    if (c == '\n')
        run->display = atoi(number.c_str());
    return !failed && run->display >= 0;
}

void launch(TestRun* run, const char* screen, const std::vector<std::string>& env, bool tamper,
            double soundtrackSeconds)
{
    const std::string& dir = workDir(soundtrackSeconds);
    ASSERT_FALSE(dir.empty()) << "could not write the test soundtrack";
    ASSERT_TRUE(startXServer(run, screen)) << "Xvfb did not start";
    char errPattern[] = "/tmp/grobulant-e2e-stderr-XXXXXX";
    int errFd = mkstemp(errPattern);
    ASSERT_GE(errFd, 0);
    close(errFd);
    run->errPath = errPattern;

    // SDL's dummy driver plays in real time with nothing to hear; the sound-server stage
    // (scripts/test-pulse) runs the same cases through a real server instead.
    const char* driver = getenv("GROBULANT_E2E_AUDIODRIVER");
    std::vector<std::string> extra = {
        std::string("SDL_AUDIODRIVER=") + (driver && *driver ? driver : "dummy"),
        "NO_AT_BRIDGE=1"};
    if (tamper)
        extra.push_back(std::string("LD_PRELOAD=") + GROBULANT_BUILD_DIR "/libgltamper.so");
    extra.insert(extra.end(), env.begin(), env.end());
    std::vector<std::string> childEnv = childEnvironment(run->display, extra);
    std::vector<std::string> argv = {GROBULANT_BUILD_DIR "/grobulant"};

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, run->errPath.c_str(), O_WRONLY | O_TRUNC, 0);
    int failed = posix_spawn(&run->pid, argv[0].c_str(), &actions, nullptr,
                             cStrings(argv).data(), cStrings(childEnv).data());
    posix_spawn_file_actions_destroy(&actions);
    ASSERT_EQ(failed, 0) << "could not start " << argv[0];
}

// Kills whatever of the run is still going and removes its stderr file.
static void stopRun(TestRun* run)
{
    if (run->pid > 0) {
        kill(run->pid, SIGKILL);
        waitpid(run->pid, nullptr, 0);
        run->pid = -1;
    }
    if (run->xserver > 0) {
        kill(run->xserver, SIGTERM);
        waitpid(run->xserver, nullptr, 0);
        run->xserver = -1;
    }
    if (!run->errPath.empty()) {
        unlink(run->errPath.c_str());
        run->errPath.clear();
    }
}

TestRun::~TestRun()
{
    stopRun(this);
}

int finish(TestRun* run, double seconds)
{
    int result = -1;
    double deadline = now() + seconds;
    while (run->pid > 0) {
        int status = 0;
        if (waitpid(run->pid, &status, WNOHANG) == run->pid) {
            result = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            run->pid = -1;
            break;
        }
        if (now() > deadline) {
            ADD_FAILURE() << "grobulant still running after " << seconds << " s; stderr:\n"
                          << errText(*run);
            break;
        }
        topWindows(run);
        pause(0.1);
    }
    run->finalErr = errText(*run);
    stopRun(run);
    return result;
}

bool xServerAlive(TestRun* run)
{
    int status;
    return run->xserver > 0 && waitpid(run->xserver, &status, WNOHANG) == 0;
}

std::string errText(const TestRun& run)
{
    if (run.errPath.empty())
        return run.finalErr;
    std::ifstream in(run.errPath);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// ---- windows and keys ------------------------------------------------------------------------

std::vector<XWindowInfo> topWindows(TestRun* run)
{
    // Lines such as:  0x800002 "title": ("instance" "class")  604x100+18+126  +18+126
    static const std::regex line(R"re(^\s+(0x[0-9a-f]+) "(.*)": \((.*)\)\s+(\d+)x(\d+)[+-])re");
    std::vector<XWindowInfo> windows;
    std::istringstream text(tool(run, {"xwininfo", "-root", "-children"}));
    std::string row;
    std::smatch m;
    while (std::getline(text, row))
        if (std::regex_search(row, m, line)) {
            windows.push_back({m[1], m[2], m[3], std::stoi(m[4]), std::stoi(m[5])});
            run->seenNames.push_back(m[2]);
        }
    return windows;
}

XWindowInfo waitForWindow(TestRun* run, const std::string& name, bool box, double seconds)
{
    double deadline = now() + seconds;
    do {
        for (const XWindowInfo& w : topWindows(run))
            if (w.name == name && w.wmClass.empty() == box)
                return w;
        pause(0.05);
    } while (now() < deadline);
    return {};
}

void pressKeys(TestRun* run, const std::vector<std::string>& keys)
{
    std::vector<std::string> argv = {"xdotool", "key", "--delay", "60"};
    argv.insert(argv.end(), keys.begin(), keys.end());
    tool(run, argv);
}

static bool hasFocus(TestRun* run, const std::string& id)
{
    std::string focus = tool(run, {"xdotool", "getwindowfocus"});
    return !focus.empty() && std::stoul(focus) == std::stoul(id, nullptr, 16);
}

bool waitForFocus(TestRun* run, const std::string& id, double seconds)
{
    double deadline = now() + seconds;
    while (!hasFocus(run, id)) {
        if (now() > deadline)
            return false;
        pause(0.05);
    }
    return true;
}

static bool waitUntilGone(TestRun* run, const std::string& id, double seconds)
{
    double deadline = now() + seconds;
    for (;;) {
        bool present = false;
        for (const XWindowInfo& w : topWindows(run))
            present = present || w.id == id;
        if (!present)
            return true;
        if (now() > deadline)
            return false;
        pause(0.05);
    }
}

void closeWindow(TestRun* run, const std::string& id)
{
    // libX11 is loaded here rather than linked: only this helper needs it.
    void* x11 = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(x11, nullptr);
    auto open = reinterpret_cast<decltype(&XOpenDisplay)>(dlsym(x11, "XOpenDisplay"));
    auto atom = reinterpret_cast<decltype(&XInternAtom)>(dlsym(x11, "XInternAtom"));
    auto send = reinterpret_cast<decltype(&XSendEvent)>(dlsym(x11, "XSendEvent"));
    auto closeDisplay = reinterpret_cast<decltype(&XCloseDisplay)>(dlsym(x11, "XCloseDisplay"));
    Display* display = open((":" + std::to_string(run->display)).c_str());
    ASSERT_NE(display, nullptr);
    XEvent event = {};
    event.xclient.type = ClientMessage;
    event.xclient.window = Window(std::stoul(id, nullptr, 16));
    event.xclient.message_type = atom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = long(atom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    send(display, event.xclient.window, False, NoEventMask, &event);
    closeDisplay(display); // flushes
    dlclose(x11);
}

bool closeBox(TestRun* run, const std::string& message)
{
    XWindowInfo box = waitForWindow(run, e2eTitle, true);
    if (box.id.empty()) {
        ADD_FAILURE() << "no message box for \"" << message << "\"; stderr:\n" << errText(*run);
        return false;
    }
    std::string err = errText(*run);
    std::string lastLine = err.substr(err.rfind('\n', err.size() - 2) + 1);
    EXPECT_EQ(lastLine, message + "\n") << "stderr:\n" << err;
    // Enter goes to this box's window alone, never to whichever window has the keyboard: on a
    // loaded machine the next box can appear and take the keyboard while this one is still
    // going away, and a stray Enter would close it unseen.
    for (int attempt = 0; attempt < 4; attempt++) {
        tool(run, {"xdotool", "key", "--window", box.id, "Return"});
        if (waitUntilGone(run, box.id, 5.0))
            return true;
    }
    ADD_FAILURE() << "the box for \"" << message << "\" did not close";
    return true;
}

std::vector<float> clockReadings(const TestRun& run)
{
    std::vector<float> readings;
    std::istringstream text(errText(run));
    std::string line;
    while (std::getline(text, line))
        if (line.rfind("clock ", 0) == 0)
            readings.push_back(std::stof(line.substr(6)));
    return readings;
}

float waitForClock(TestRun* run, const std::function<bool(float)>& condition, double seconds)
{
    double deadline = now() + seconds;
    do {
        std::vector<float> readings = clockReadings(*run);
        if (!readings.empty() && condition(readings.back()))
            return readings.back();
        pause(0.05);
    } while (now() < deadline);
    return -1.0f;
}

std::vector<float> waitForClockLines(TestRun* run, size_t count, double seconds)
{
    double deadline = now() + seconds;
    std::vector<float> readings = clockReadings(*run);
    while (readings.size() < count && now() < deadline) {
        pause(0.05);
        readings = clockReadings(*run);
    }
    return readings;
}
