// The environment a run hands the programs it starts: a default of ours never overrides what
// the user set, and what it sets reaches a program started afterwards.
#include "platform/process.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

TEST(ProcessEnvironment, DefaultReachesStartedProgramsUnlessTheUserSetOne)
{
    struct Case {
        const char* before; // null: unset
        const char* seen;
    } cases[] = {{nullptr, "4"}, {"7", "7"}, {"", ""}};
    for (const Case& c : cases) {
        if (c.before)
            setenv("GROBULANT_TEST_DEFAULT", c.before, 1);
        else
            unsetenv("GROBULANT_TEST_DEFAULT");
        platformSetEnvironmentDefault("GROBULANT_TEST_DEFAULT", "4");
        const char* args[] = {"sh", "-c", "printf %s \"$GROBULANT_TEST_DEFAULT\"", nullptr};
        PlatformProcess* process = nullptr;
        int error = 0;
        FILE* out = platformStartReading(args, &process, &error);
        ASSERT_NE(out, nullptr) << error;
        char seen[16] = {};
        const size_t length = fread(seen, 1, sizeof seen - 1, out);
        fclose(out);
        EXPECT_EQ(platformWaitProcess(process), 0);
        EXPECT_EQ(std::string(seen, length), c.seen) << (c.before ? c.before : "(unset)");
    }
    unsetenv("GROBULANT_TEST_DEFAULT");
}
