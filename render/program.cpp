// Shader programs from bodies shared by desktop GLSL and GLSL ES.
#include "render/program.h"

#include <initializer_list>

// The language is the one the capability check found: GLSL ES on an ES context and on the
// GL layer (whose GL_VERSION is a desktop one), desktop GLSL elsewhere. The bodies round to
// whole steps of the colour buffer with roundEven, where halfway happens often (a tap is an
// eighth of a texel); on ES, Mesa hands a texel v to a program a hair below v / 255, which
// would round every such halfway value down. There, as in the GL layer's own programs, a value
// within 1/64 of a step from halfway counts as halfway.
static const char* preamble()
{
    if (zintShadersEs())
        return "#version 300 es\nprecision highp float;\nprecision highp int;\n"
               "float stepsRounded(float x) { return roundEven(round(x * 32.0) / 32.0); }\n"
               "vec2 stepsRounded(vec2 x) { return roundEven(round(x * 32.0) / 32.0); }\n"
               "vec3 stepsRounded(vec3 x) { return roundEven(round(x * 32.0) / 32.0); }\n"
               "vec4 stepsRounded(vec4 x) { return roundEven(round(x * 32.0) / 32.0); }\n"
               "#define roundEven stepsRounded\n";
    return "#version 130\n";
}

static GLuint compiledShader(GLenum type, const char* defines, const char* body)
{
    const char* parts[] = {preamble(), defines, body};
    const GLuint shader = glCreateShader(type);
    glShaderSource(shader, 3, parts, nullptr);
    glCompileShader(shader);
    GLint compiled = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    if (!compiled)
        glDeleteShader(shader);
    return compiled ? shader : 0;
}

GLuint zintProgram(const char* defines, const char* vertexBody, const char* fragmentBody)
{
    if (!zintShaders())
        return 0;
    const GLuint vertex = compiledShader(GL_VERTEX_SHADER, defines, vertexBody);
    const GLuint fragment = compiledShader(GL_FRAGMENT_SHADER, defines, fragmentBody);
    GLuint program = 0;
    GLint linked = 0;
    if (vertex && fragment) {
        program = glCreateProgram();
        glAttachShader(program, vertex);
        glAttachShader(program, fragment);
        glBindAttribLocation(program, PROGRAM_CORNER, "corner");
        glLinkProgram(program);
        glGetProgramiv(program, GL_LINK_STATUS, &linked);
    }
    // The program keeps what it was linked from; the shaders themselves are not needed again.
    for (GLuint shader : {vertex, fragment})
        if (shader)
            glDeleteShader(shader);
    if (!linked && program) {
        glDeleteProgram(program);
        program = 0;
    }
    return program;
}

void zintProgramSampler(GLuint program, const char* name, int unit)
{
    glUniform1i(glGetUniformLocation(program, name), unit);
}

void zintProgramQuad()
{
    static const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    glEnableVertexAttribArray(PROGRAM_CORNER);
    glVertexAttribPointer(PROGRAM_CORNER, 2, GL_FLOAT, GL_FALSE, 0, corners);
    glDrawArrays(GL_TRIANGLE_FAN, 0, 4);
    glDisableVertexAttribArray(PROGRAM_CORNER);
}
