// What the soundtrack refuses, and how: the fatal messages of start-up and the error table
// they come from.
#include "sound/music.h"

#include "../quiet_boxes.h"
#include "sound_files.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

// Runs the start of the music in child processes and checks that each bad input ends the child
// with exit code 1 and the expected text on stderr. The threadsafe style starts the test program
// afresh for each death test, so the set-up and the test body up to that statement run again in
// the child. The quiet message boxes and the dummy audio therefore hold there too. The error table
// is checked in-process, without the fixture.
class MusicFailure : public testing::Test {
protected:
    void SetUp() override
    {
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        quietMessageBoxes();
        useDummyAudio();
    }
};

TEST_F(MusicFailure, MissingSoundtrackNamesThePath)
{
    std::string empty = soundTempDir() + "/no-data";
    // The result is ignored, so a directory left by an earlier pass through this body does no
    // harm.
    mkdir(empty.c_str(), 0700);
    // The directory changes in the child only, so later tests keep theirs. Exit code 2 tells a
    // failed chdir from the expected 1.
    EXPECT_EXIT(
        {
            if (chdir(empty.c_str()) != 0)
                std::exit(2);
            zintMusicStart("data/soundtrack.ogg", 138.0f, 0);
        },
        testing::ExitedWithCode(1), "^data/soundtrack\\.ogg not found\n");
}

// A stream at another rate is no failure: it is resampled (chained_test.cpp).
TEST_F(MusicFailure, FilesThatAreNotOggVorbis)
{
    // Cut to 60 bytes, this keeps the 58-byte identification page and two bytes of the next, so
    // the Ogg signature is good but the other headers are gone.
    std::string valid = readRaw(writeSine("valid.ogg", 0.5, 440.0, 0.5));
    struct Case {
        const char* name;
        std::string bytes;
        const char* message;
    } cases[] = {
        {"text.ogg", "This is not a soundtrack.\n", "^Unknown file format\n"},
        {"empty.ogg", "", "^Unknown file format\n"},
        {"truncated.ogg", valid.substr(0, 60), "^Unknown file format\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = writeRaw(c.name, c.bytes);
        // The ^ anchors the message to the start of stderr, so anything printed before it fails
        // the test.
        EXPECT_EXIT(zintMusicStart(path.c_str(), 138.0f, 0), testing::ExitedWithCode(1),
                    c.message);
    }
}

TEST_F(MusicFailure, NoUsableAudioDevice)
{
    std::string path = writeSine("device.ogg", 0.5, 440.0, 0.5);
    // The file is valid, leaving the driver as the only cause. Setting the variable inside the
    // statement keeps it out of the parent's environment.
    EXPECT_EXIT(
        {
            setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
            zintMusicStart(path.c_str(), 138.0f, 0);
        },
        testing::ExitedWithCode(1), "^Error initializing output device\\.\n");
}

TEST(MusicErrorString, TableAndOutOfRange)
{
    // Codes 19 and -1 lie just outside the table on either side. The comparison is exact, down to
    // the trailing space of code 12.
    struct Case {
        int code;
        const char* text;
    } cases[] = {
        {0, "No errors"},
        {1, "Cannot call this command after FSOUND_Init.  Call FSOUND_Close first."},
        {3, "Error initializing output device."},
        {10, "Unknown file format"},
        {12, "Not enough memory "},
        {18, "Required Mediaplayer codec is not installed"},
        {19, "Unknown error"},
        {-1, "Unknown error"},
        {1000, "Unknown error"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(zintMusicErrorString(c.code), c.text) << "code " << c.code;
}
