/*
 * Runs the renderer through the shell and brings back its exit status, both output streams and its
 * pictures for the tests to compare. The fixture makes the working directory first; a run leaves
 * its streams there as files, which are read back once the shell has ended. Pictures are decoded
 * separately, by path.
 */
#include "tool_run.h"

#include <png.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

std::string readFile(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

ToolRun runTool(const std::string& workDir, const std::string& args, bool withDisplay,
                const std::string& env, int seconds)
{
    std::string outPath = workDir + "/stdout.txt";
    std::string errPath = workDir + "/stderr.txt";
    // Paths are single-quoted, but args and env go in bare so that the shell splits them into
    // words.
    std::string command = "cd '" + workDir + "' && ";
    if (withDisplay)
        command += GROBULANT_SOURCE_DIR "/scripts/with-display env ";
    else
        command += "env -u DISPLAY -u WAYLAND_DISPLAY ";
    // timeout by its full path: env may set a PATH it is not on.
    command += env + " /usr/bin/timeout -s KILL " + std::to_string(seconds) +
               " " GROBULANT_BUILD_DIR "/grobulant-render " + args + " >'" + outPath + "' 2>'" +
               errPath + "'";
    int raw = system(command.c_str());
    ToolRun run;
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    // timeout's own status for a killed command
    if (run.status == 137)
        run.status = -1;
    // The next run in the same directory overwrites both files, so their text is copied out now.
    run.out = readFile(outPath);
    run.err = readFile(errPath);
    return run;
}

std::string runCommand(const std::string& command)
{
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return out;
    char block[4096];
    size_t n;
    while ((n = fread(block, 1, sizeof block, pipe)) > 0)
        out.append(block, n);
    // A failing command loses even the output already collected.
    return pclose(pipe) == 0 ? out : "";
}

Picture readPng(const std::string& path)
{
    Picture picture;
    png_image image;
    memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        return picture;
    // Set after the header is read, which fills in the file's own format, and before
    // PNG_IMAGE_SIZE, which depends on it: 640x480 in RGB takes 921600 bytes.
    image.format = PNG_FORMAT_RGB;
    std::vector<unsigned char> rgb(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr))
        return picture;
    // Filled in only after a full decode, so a damaged file gives 0x0.
    picture.width = int(image.width);
    picture.height = int(image.height);
    picture.rgb = std::move(rgb);
    return picture;
}

void RenderTool::SetUp()
{
    char path[] = "/tmp/render_tool_XXXXXX";
    ASSERT_NE(mkdtemp(path), nullptr);
    // mkdtemp has replaced the X's in place; had it failed, work would stay empty and TearDown
    // would delete nothing.
    work = path;
    // The generated data of this build, seen from the working directory as data/.
    ASSERT_EQ(symlink(GROBULANT_BUILD_DIR "/data", (work + "/data").c_str()), 0);
}

void RenderTool::TearDown()
{
    // rm removes the data link itself without following it, so the build's data stays.
    if (!work.empty())
        system(("rm -rf '" + work + "'").c_str());
}
