// Extension lookup by whole tokens, the clamp mode read from GL_VERSION, and the shading
// language read from GL_SHADING_LANGUAGE_VERSION.
#include "app/extensions.h"
#include "app/window.h"

#include <gtest/gtest.h>

// One row of the token search: expected is compared as an exact int, so a match has to return 1
// and not just any nonzero value. Either pointer may be null, and both of those rows expect 0.
struct TokenCase {
    const char* extensions;
    const char* name;
    int expected;
};

TEST(HasExtension, MatchesWholeTokensOnly)
{
    // The near misses need both ends of a match checked. GL_ARB_multitexture_foo holds the name as
    // a prefix and XGL_ARB_multitexture holds it as a suffix, so a bare substring search would
    // accept both. An empty name is a substring of everything, yet has to give 0.
    const TokenCase cases[] = {
        {"GL_ARB_multitexture GL_EXT_fog_coord", "GL_ARB_multitexture", 1},
        {"GL_EXT_fog_coord GL_ARB_multitexture", "GL_ARB_multitexture", 1}, // last, no space
        {"GL_EXT_fog_coord GL_ARB_multitexture ", "GL_ARB_multitexture", 1},
        {"GL_ARB_multitexture_foo GL_EXT_fog_coord", "GL_ARB_multitexture", 0},
        {"GL_EXT_fog_coord GL_ARB_multitexture_foo", "GL_ARB_multitexture", 0},
        {"GL_ARB_multitex GL_ARB_multitexturing", "GL_ARB_multitexture", 0},
        {"XGL_ARB_multitexture", "GL_ARB_multitexture", 0},
        {"GL_ARB_multitexture", "GL_ARB", 0},
        {"GL_ARB_texture_env_add GL_ARB_texture_env_combine", "GL_ARB_texture_env_combine", 1},
        {"", "GL_ARB_multitexture", 0},
        {"GL_A  GL_B", "GL_B", 1}, // doubled space
        {"GL_A GL_B", "", 0},
        {nullptr, "GL_ARB_multitexture", 0},
        {"GL_ARB_multitexture", nullptr, 0},
    };
    for (const TokenCase& c : cases)
        EXPECT_EQ(zintHasExtensionIn(c.extensions, c.name), c.expected)
            << "extensions \"" << (c.extensions ? c.extensions : "(null)") << "\", name \""
            << (c.name ? c.name : "(null)") << "\"";
}

TEST(HasExtension, StopsAtTheEndOfAStringWithoutTrailingSpace)
{
    // The wanted name sits right behind the terminating NUL: only a scan that runs past the
    // end of the string finds it.
    const char buffer[] = "GL_A GL_B\0GL_ARB_multitexture";
    // The array holds two strings, but a C string reader sees just the 9 characters of "GL_A
    // GL_B".
    EXPECT_EQ(zintHasExtensionIn(buffer, "GL_ARB_multitexture"), 0);
    // The last token ends at the NUL instead of a space and still has to count.
    EXPECT_EQ(zintHasExtensionIn(buffer, "GL_B"), 1);
}

struct VersionCase {
    const char* version;
    int expected;
};

TEST(ClampMode, EdgeClampFromVersionOnePointTwo)
{
    // Major decides before minor: 2.0 passes although its minor is below 2. In "1.1 Mesa 3.0" the
    // later number must not be picked up, and text that doesn't start with a number, or lacks a
    // minor, falls back to GL_CLAMP.
    const VersionCase cases[] = {
        {"1.1.0", GL_CLAMP},
        {"1.1 Mesa 3.0", GL_CLAMP},
        {"1.2", GL_CLAMP_TO_EDGE},
        {"1.2.1 NVIDIA", GL_CLAMP_TO_EDGE},
        {"2.0", GL_CLAMP_TO_EDGE},
        {"4.5 (Compatibility Profile) Mesa 22.3.6", GL_CLAMP_TO_EDGE},
        {"OpenGL ES 3.2", GL_CLAMP},
        {"1", GL_CLAMP},
        {"1.", GL_CLAMP},
        {"", GL_CLAMP},
        {nullptr, GL_CLAMP},
    };
    for (const VersionCase& c : cases)
        EXPECT_EQ(zintClampModeFor(c.version), c.expected)
            << "GL_VERSION \"" << (c.version ? c.version : "(null)") << "\"";
}

// version is major times 100 plus the minor, so "4.50" becomes 450; text that can't be read gives
// 0 for both version and es.
struct LanguageCase {
    const char* text;
    int version, es;
};

TEST(ShadingLanguage, ReadsDesktopAndEsVersions)
{
    // "1.0.17" has a one-digit minor and a third part: it gives 1 * 100 + 0 = 100, and the 17 is
    // dropped.
    const LanguageCase cases[] = {
        {"1.30", 130, 0},
        {"4.50", 450, 0},
        {"1.20 NVIDIA via Cg compiler", 120, 0},
        {"OpenGL ES GLSL ES 3.00", 300, 1},
        {"OpenGL ES GLSL ES 3.20 Mesa 22.3.6", 320, 1},
        {"OpenGL ES GLSL ES 1.0.17", 100, 1},
        {"WebGL GLSL ES 3.00", 0, 0}, // a browser's own; its GL library prefixes ES's name
        {"OpenGL ES GLSL ES ", 0, 0},
        {"GLSL 1.30", 0, 0},
        {"", 0, 0},
        {nullptr, 0, 0},
    };
    for (const LanguageCase& c : cases) {
        // No row expects -1, so a call that leaves es unwritten fails, even on the rows that
        // expect 0.
        int es = -1;
        EXPECT_EQ(zintShadingLanguageIn(c.text, &es), c.version) << (c.text ? c.text : "(null)");
        EXPECT_EQ(es, c.es) << (c.text ? c.text : "(null)");
    }
}
