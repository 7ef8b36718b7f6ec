// --scene: one scene function drawn alone with chosen arguments at chosen scene times, so a
// scene can be tuned without waiting for the timeline to reach it.
#pragma once
#include <cstdio>
#include <vector>

struct RenderOptions;

// The plan's function number of the scene function called name, or -1 when it is none.
int renderSceneFunction(const char* name);
// Null when args (the arguments after the scene time) suit the scene function in count, kind
// and range, else what is wrong with them.
const char* renderSceneArgsProblem(int function, const std::vector<float>& args);
// Lists every scene function with its arguments and their ranges, one a line, for --help.
void renderSceneList(FILE* out);
// One PNG per scene time into options.outDir: the capture area as the scene drew it, or with
// options.post the picture (renderPictureArea) after the timeline's post stage at that demo
// time. The soundtrack's analysis is that of demo time T for both.
void renderScene(const RenderOptions& options);
