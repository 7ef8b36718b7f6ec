// Shader programs whose sources are written once for both shading languages the production
// meets: desktop GLSL 1.30 and GLSL ES 3.00. A body uses only what both have (in/out, texture,
// a single out colour, attributes by location); the version line and, for ES, the default
// precision are put in front at compile time.
#pragma once
#include "app/extensions.h"

// The attribute location a program's vertex body reads its `in vec2 corner` from.
constexpr GLuint PROGRAM_CORNER = 0;

// A linked program from defines (lines of "#define NAME VALUE", or empty) and the two bodies,
// the corner attribute at PROGRAM_CORNER; 0 when the driver runs no shaders (zintShaders) or
// a shader does not compile or link. Leaves no GL error behind.
GLuint zintProgram(const char* defines, const char* vertexBody, const char* fragmentBody);
// Binds the sampler uniform `name` of the current program to texture unit `unit`.
void zintProgramSampler(GLuint program, const char* name, int unit);
// Draws the -1..1 quad of clip space (counter-clockwise from the lower left, corner attribute
// only) with the current program: it fills the viewport whatever the matrices say.
void zintProgramQuad();
