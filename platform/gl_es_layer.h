// What the files of the GL layer share among themselves (never included outside gl_es_*.cpp):
// the ES functions it calls, the GL 1.x state it keeps on the CPU (everything ES lacks, and a
// mirror of what it has, for the queries and the attribute stacks), and the handful of
// functions one file of the layer offers the others. The layer's entry points live in
// namespace gles under their GL 1.x names, so inside it "glBegin" is ours and ES is "es.".
#pragma once
#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/glu.h>
#include <GLES3/gl3.h>

#include <cstdint>
#include <cstdio>
#include <vector>

namespace gles {

// The GL 1.x entry points of gl_es_entries.h, typed like the desktop's, and the three the
// engine fetches by name.
#define GL_ENTRY(name) decltype(::name) name;
#include "platform/gl_es_entries.h"
#undef GL_ENTRY
void APIENTRY glActiveTextureARB(GLenum unit);
void APIENTRY glClientActiveTextureARB(GLenum unit);
void APIENTRY glMultiTexCoord2fARB(GLenum unit, GLfloat s, GLfloat t);
// The engine's own programs run on ES as they are; these four keep the layer's programs and
// arrays out of their way (gl_es_procs.h lists what else it hands out).
void APIENTRY glUseProgram(GLuint program);
void APIENTRY glVertexAttribPointer(GLuint index, GLint size, GLenum type, GLboolean normalized,
                                    GLsizei stride, const void* pointer);
void APIENTRY glEnableVertexAttribArray(GLuint index);
void APIENTRY glDisableVertexAttribArray(GLuint index);

// ---- the ES functions, fetched from the context's driver ---------------------------------
struct EsCalls {
#define ES_CALL(name) decltype(&::name) name;
#include "platform/gl_es_calls.h"
#undef ES_CALL
};
extern EsCalls es;

// ---- GL 1.x state ----------------------------------------------------------------------------
// Units offered: the production sums up to its maximum through them; ES has at least 16
// samplers, so four costs nothing but the key bits.
constexpr int unitCount = 4;
// Units a texture can be bound on, for the engine's own programs (ES and WebGL 2 let a
// fragment shader sample at least 16); the fixed-function state of those past unitCount is
// kept but read by no generated program.
constexpr int imageUnitCount = 16;
// Vertex attributes: position, colour, normal, then one coordinate set per unit.
enum { ATTRIB_POSITION, ATTRIB_COLOUR, ATTRIB_NORMAL, ATTRIB_TEXCOORD0 };
constexpr int attributeCount = ATTRIB_TEXCOORD0 + unitCount;

struct Matrix {
    float m[16]; // column-major, as GL hands them out
};

// The capabilities glEnable takes that are not per unit, one bit each in State::enables.
enum Capability {
    CAP_LIGHTING, CAP_LIGHT0, CAP_COLOR_MATERIAL, CAP_FOG, CAP_ALPHA_TEST, CAP_NORMALIZE,
    CAP_RESCALE_NORMAL,
    // ES's own from here on: mirrored to it as they change.
    CAP_BLEND, CAP_DEPTH_TEST, CAP_CULL_FACE, CAP_STENCIL_TEST, CAP_SCISSOR_TEST, CAP_DITHER,
    CAP_POLYGON_OFFSET_FILL,
    // Kept only to be answered by glIsEnabled: nothing the engine draws uses them.
    CAP_AUTO_NORMAL, CAP_LINE_SMOOTH, CAP_POLYGON_SMOOTH, CAP_POINT_SMOOTH, CAP_LINE_STIPPLE,
    CAP_POLYGON_STIPPLE, CAP_INDEX_LOGIC_OP, CAP_COLOR_LOGIC_OP, CAP_MULTISAMPLE,
    CAP_CLIP_PLANE0, CAP_LIGHT1 = CAP_CLIP_PLANE0 + 6,
    CAP_COUNT = CAP_LIGHT1 + 7,
};
constexpr int firstEsCapability = CAP_BLEND, lastEsCapability = CAP_POLYGON_OFFSET_FILL;

// Per-unit enables, one bit each in Unit::enables.
enum { UNIT_TEXTURE_1D = 1, UNIT_TEXTURE_2D = 2, UNIT_GEN_S = 4 }; // GEN_T, R, Q: 8, 16, 32

struct TexEnv {
    GLenum mode;
    GLenum combineRgb, combineAlpha;
    GLenum sourceRgb[3], sourceAlpha[3], operandRgb[3], operandAlpha[3];
    float colour[4];
};

struct Unit {
    unsigned enables;
    GLenum genMode[4]; // S, T, R, Q
    float objectPlane[4][4], eyePlane[4][4];
    TexEnv env;
    GLuint binding;
};

struct Light {
    float ambient[4], diffuse[4], specular[4], position[4]; // position in eye space
    float constant, linear, quadratic;
};

struct Material {
    float ambient[4], diffuse[4], specular[4], emission[4];
    float shininess;
};

// Everything glPushAttrib can save.
struct State {
    uint64_t enables; // bits of Capability
    float colour[4], normal[3], texCoord[unitCount][4];
    GLenum shadeModel;
    Light light;
    Material material;
    float lightModelAmbient[4];
    GLenum fogMode;
    float fogDensity, fogStart, fogEnd, fogColour[4];
    GLenum blendSource, blendDestination;
    GLenum alphaFunction;
    float alphaReference;
    GLboolean colourMask[4];
    float clearColour[4];
    GLenum depthFunction;
    GLboolean depthMask;
    float clearDepth;
    GLenum stencilFunction, stencilFail, stencilDepthFail, stencilPass;
    GLint stencilReference;
    GLuint stencilMask;
    GLenum cullFaceMode, frontFace, polygonMode;
    GLint viewport[4], scissor[4];
    GLenum matrixMode;
    int activeUnit;
    Unit units[imageUnitCount];
};

struct ClientArray {
    bool enabled;
    GLboolean normalized; // the generic arrays' own choice; the fixed ones normalize integers
    GLint size;
    GLenum type;
    GLsizei stride;
    const void* pointer;
};

// Everything glPushClientAttrib can save.
struct Client {
    ClientArray vertex, colour, normal, texCoord[unitCount];
    // The generic attribute arrays the engine's own programs read.
    ClientArray generic[attributeCount];
    int activeUnit;
    GLint unpackAlignment, packAlignment;
};

extern State state;
extern Client client;
// modelview, projection, then the texture matrix of each unit: the top of each stack.
extern Matrix modelview, projection, textureMatrix[imageUnitCount];
// Bumped by every change a generated program reads as a uniform: a program whose uniforms
// were sent at the same count sends none.
extern uint32_t uniformChanges;

bool isOn(Capability capability);

// The depths of Mesa's desktop stacks, so that a push the desktop path takes is taken here.
constexpr int modelviewDepth = 32, projectionDepth = 32, textureDepth = 10, attribDepth = 16;

// ---- matrices (gl_es_matrices.cpp) ---------------------------------------------------------
Matrix identity();
// Every matrix identity, every stack empty.
void resetMatrices();
// The depth of the stack of a matrix mode (GL_TEXTURE: the active unit's), the current
// matrix counted.
int matrixStackDepth(GLenum mode);
Matrix multiply(const Matrix& a, const Matrix& b);
// The inverse, or identity for a singular matrix.
Matrix inverse(const Matrix& a);
// The current matrix of glMatrixMode, multiplied on the right by m.
void multiplyCurrent(const Matrix& m);
// ---- state (gl_es_state.cpp) ---------------------------------------------------------------
int attribStackDepth();
int clientStackDepth();

// ---- answers (gl_es_queries.cpp) -----------------------------------------------------------
// A layer error for glGetError, kept until read; the first one wins, as in GL.
void raise(GLenum error);
void forgetError();
// The index of GL_TEXTUREi_ARB, or of GL_S .. GL_Q; -1 after raising GL_INVALID_ENUM for
// anything else.
int unitOf(GLenum unit);
// The same for the units a texture can be bound on (imageUnitCount).
int imageUnitOf(GLenum unit);
int coordinateOf(GLenum coordinate);

// ---- the generated programs (gl_es_shaders.cpp) --------------------------------------------
// The engine's own program while it has one bound (glUseProgram), else 0: then the draws use
// it and the arrays it reads instead of a generated program.
extern GLuint engineProgram;
// Makes the program for the current state current, with its uniforms up to date; the units
// whose coordinates come with a q of their own have a bit each in fourComponentUnits.
void useProgramForState(unsigned fourComponentUnits);
// Forgets every program: a new context has none of them.
void forgetPrograms();
// Builds the programs of the keys a whole render of the production is known to make, so that
// none is compiled at a frame that needs it.
void warmPrograms();
// How many programs were generated, their compile time, and the frame each came in.
void reportPrograms(FILE* out);

// ---- textures (gl_es_textures.cpp) ---------------------------------------------------------
// 1 when the texture has an alpha channel of its own: a GL_REPLACE of one without takes
// the fragment's alpha, where ES's sampler would give 1.
bool textureHasAlpha(GLuint texture);
void forgetTextures();

// ---- vertices (gl_es_vertices.cpp) ---------------------------------------------------------
// Makes the buffers the draws stream through; forgets every list (a new context).
void startVertices();

// ---- counting (gl_es_queries.cpp reports it) ------------------------------------------------------------
struct Counts {
    long draws, programSwitches, uniformUploads, bytesUploaded;
    double drawSeconds; // spent in the layer's own draw path, ES calls included
};
extern Counts counts;
// The presented frames so far.
extern long framesEnded;

} // namespace gles
