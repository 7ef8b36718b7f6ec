// The GL layer stays inside WebGL 2: every ES function it fetches is one WebGL 2 has, and its
// sources reach ES through those alone (a GL name called directly would be the desktop's or
// the driver's symbol, which a browser does not have).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

static std::string readFile(const fs::path& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The names of one X-macro list: every NAME in MACRO(NAME) lines.
static std::set<std::string> listed(const std::string& file, const std::string& macro)
{
    std::set<std::string> names;
    const std::string text = readFile(fs::path(GROBULANT_SOURCE_DIR) / "platform" / file);
    const std::regex entry("^" + macro + "\\((\\w+)\\)", std::regex::multiline);
    for (std::sregex_iterator it(text.begin(), text.end(), entry), end; it != end; ++it)
        names.insert((*it)[1]);
    return names;
}

static std::set<std::string> webgl2Functions()
{
    std::set<std::string> names;
    std::ifstream in(fs::path(GROBULANT_SOURCE_DIR) / "tests/platform/webgl2_functions.txt");
    for (std::string line; std::getline(in, line);)
        if (!line.empty() && line[0] != '#')
            names.insert(line);
    return names;
}

static std::vector<fs::path> layerSources()
{
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(fs::path(GROBULANT_SOURCE_DIR) / "platform"))
        if (entry.path().filename().string().rfind("gl_es_", 0) == 0)
            files.push_back(entry.path());
    return files;
}

TEST(GlLayerCalls, EveryFetchedEsFunctionIsAWebGl2One)
{
    const std::set<std::string> webgl2 = webgl2Functions();
    ASSERT_GT(webgl2.size(), 200u) << "the WebGL 2 list was not read";
    const std::set<std::string> calls = listed("gl_es_calls.h", "ES_CALL");
    ASSERT_GT(calls.size(), 20u) << "the layer's list of ES calls was not read";
    for (const std::string& name : calls)
        EXPECT_TRUE(webgl2.count(name)) << name << " is called by the layer but WebGL 2 lacks it";
}

TEST(GlLayerCalls, WhatTheLayerHandsOutByNameIsItsOwnOrAFetchedEsFunction)
{
    const std::set<std::string> calls = listed("gl_es_calls.h", "ES_CALL");
    const std::set<std::string> passed = listed("gl_es_procs.h", "GL_PASSED");
    ASSERT_GT(passed.size(), 10u) << "the layer's list of entry points by name was not read";
    for (const std::string& name : passed)
        EXPECT_TRUE(calls.count(name)) << name << " is handed out but not fetched from ES";
    const std::set<std::string> own = listed("gl_es_procs.h", "GL_OWN");
    for (const std::string& name : own)
        EXPECT_FALSE(passed.count(name)) << name << " is listed as both the layer's and ES's";
    // The layer's own ones are its functions of that name: the next case finds them called.
    EXPECT_TRUE(own.count("glUseProgram"));
}

TEST(GlLayerCalls, TheSourcesReachEsOnlyThroughTheFetchedFunctions)
{
    const std::set<std::string> calls = listed("gl_es_calls.h", "ES_CALL");
    std::set<std::string> own = listed("gl_es_entries.h", "GL_ENTRY");
    const std::set<std::string> byName = listed("gl_es_procs.h", "GL_OWN");
    own.insert(byName.begin(), byName.end());
    // A call is "es.glName(", one of the layer's own GL 1.x functions, or a fault.
    const std::regex call("(es\\.|::|\\b)(glu?[A-Z]\\w*)\\s*\\(");
    const std::vector<fs::path> sources = layerSources();
    ASSERT_GE(sources.size(), 5u);
    for (const fs::path& file : sources) {
        const std::string text = readFile(file);
        for (std::sregex_iterator it(text.begin(), text.end(), call), end; it != end; ++it) {
            const std::string through = (*it)[1], name = (*it)[2];
            if (through == "es.")
                EXPECT_TRUE(calls.count(name))
                    << file.filename() << " calls es." << name << ", which is not fetched";
            else
                EXPECT_TRUE(through != "::" && own.count(name))
                    << file.filename() << " calls " << through << name
                    << " directly instead of through es.";
        }
    }
}
