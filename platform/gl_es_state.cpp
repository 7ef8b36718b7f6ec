// The layer's GL state and matrices: taking over glEntry when an ES context is made, GL 1.x's
// initial state, the enables, the matrix stacks, the attribute stacks (the layer keeps every
// stack: ES has none), light, material and fog, the state ES has too (mirrored to it), the
// queries the engine reads back, the strings and the errors, and the figures of glesReport.
#include "platform/gl_es.h"
#include "platform/gl_es_layer.h"

#include "platform/window.h"

#include <chrono>
#include <cmath>
#include <cstring>
#include <string>

GlEntryPoints glEntry = {
#define GL_ENTRY(name) &::name,
#include "platform/gl_es_entries.h"
#undef GL_ENTRY
};
int glesLayer = 0;

namespace gles {

EsCalls es;
State state;
Client client;
Matrix modelview, projection, textureMatrix[unitCount];
uint32_t uniformChanges = 0;
Counts counts;
long framesEnded = 0;

static GLenum pendingError = GL_NO_ERROR;

// The depths of Mesa's desktop stacks, so that a push the desktop path takes is taken here.
constexpr size_t modelviewDepth = 32, projectionDepth = 32, textureDepth = 10, attribDepth = 16;
static std::vector<Matrix> modelviewStack, projectionStack, textureStack[unitCount];

struct SavedState {
    GLbitfield mask;
    State state;
};
static std::vector<SavedState> attribStack;
struct SavedClient {
    GLbitfield mask;
    Client client;
};
static std::vector<SavedClient> clientStack;

void raise(GLenum error)
{
    if (pendingError == GL_NO_ERROR)
        pendingError = error;
}

int unitOf(GLenum unit)
{
    const int u = int(unit) - GL_TEXTURE0_ARB;
    if (u >= 0 && u < unitCount)
        return u;
    raise(GL_INVALID_ENUM);
    return -1;
}

int coordinateOf(GLenum coordinate)
{
    const int c = int(coordinate) - GL_S;
    if (c >= 0 && c < 4)
        return c;
    raise(GL_INVALID_ENUM);
    return -1;
}

// ---- capabilities -----------------------------------------------------------------------

static const struct {
    GLenum name;
    Capability bit;
} capabilityNames[] = {
    {GL_LIGHTING, CAP_LIGHTING}, {GL_LIGHT0, CAP_LIGHT0}, {GL_COLOR_MATERIAL, CAP_COLOR_MATERIAL},
    {GL_FOG, CAP_FOG}, {GL_ALPHA_TEST, CAP_ALPHA_TEST}, {GL_NORMALIZE, CAP_NORMALIZE},
    {GL_RESCALE_NORMAL, CAP_RESCALE_NORMAL}, {GL_BLEND, CAP_BLEND},
    {GL_DEPTH_TEST, CAP_DEPTH_TEST}, {GL_CULL_FACE, CAP_CULL_FACE},
    {GL_STENCIL_TEST, CAP_STENCIL_TEST}, {GL_SCISSOR_TEST, CAP_SCISSOR_TEST},
    {GL_DITHER, CAP_DITHER}, {GL_POLYGON_OFFSET_FILL, CAP_POLYGON_OFFSET_FILL},
    {GL_AUTO_NORMAL, CAP_AUTO_NORMAL}, {GL_LINE_SMOOTH, CAP_LINE_SMOOTH},
    {GL_POLYGON_SMOOTH, CAP_POLYGON_SMOOTH}, {GL_POINT_SMOOTH, CAP_POINT_SMOOTH},
    {GL_LINE_STIPPLE, CAP_LINE_STIPPLE}, {GL_POLYGON_STIPPLE, CAP_POLYGON_STIPPLE},
    {GL_INDEX_LOGIC_OP, CAP_INDEX_LOGIC_OP}, {GL_COLOR_LOGIC_OP, CAP_COLOR_LOGIC_OP},
    {GL_MULTISAMPLE, CAP_MULTISAMPLE},
    {GL_CLIP_PLANE0, Capability(CAP_CLIP_PLANE0)}, {GL_CLIP_PLANE1, Capability(CAP_CLIP_PLANE0 + 1)},
    {GL_CLIP_PLANE2, Capability(CAP_CLIP_PLANE0 + 2)}, {GL_CLIP_PLANE3, Capability(CAP_CLIP_PLANE0 + 3)},
    {GL_CLIP_PLANE4, Capability(CAP_CLIP_PLANE0 + 4)}, {GL_CLIP_PLANE5, Capability(CAP_CLIP_PLANE0 + 5)},
    {GL_LIGHT1, CAP_LIGHT1}, {GL_LIGHT2, Capability(CAP_LIGHT1 + 1)},
    {GL_LIGHT3, Capability(CAP_LIGHT1 + 2)}, {GL_LIGHT4, Capability(CAP_LIGHT1 + 3)},
    {GL_LIGHT5, Capability(CAP_LIGHT1 + 4)}, {GL_LIGHT6, Capability(CAP_LIGHT1 + 5)},
    {GL_LIGHT7, Capability(CAP_LIGHT1 + 6)},
};

// The capability's ES name when ES has it too.
static const GLenum esCapabilities[] = {GL_BLEND, GL_DEPTH_TEST, GL_CULL_FACE,
                                        GL_STENCIL_TEST, GL_SCISSOR_TEST, GL_DITHER,
                                        GL_POLYGON_OFFSET_FILL};

bool isOn(Capability capability)
{
    return state.enables >> capability & 1;
}

// The per-unit enable bit of a capability, 0 when it is not one.
static unsigned unitBit(GLenum capability)
{
    switch (capability) {
    case GL_TEXTURE_1D: return UNIT_TEXTURE_1D;
    case GL_TEXTURE_2D: return UNIT_TEXTURE_2D;
    case GL_TEXTURE_GEN_S: return UNIT_GEN_S;
    case GL_TEXTURE_GEN_T: return UNIT_GEN_S << 1;
    case GL_TEXTURE_GEN_R: return UNIT_GEN_S << 2;
    case GL_TEXTURE_GEN_Q: return UNIT_GEN_S << 3;
    }
    return 0;
}

static int capabilityBit(GLenum capability)
{
    for (const auto& entry : capabilityNames)
        if (entry.name == capability)
            return entry.bit;
    return -1;
}

static void setCapability(GLenum capability, bool on)
{
    if (unsigned bit = unitBit(capability)) {
        unsigned& enables = state.units[state.activeUnit].enables;
        enables = on ? enables | bit : enables & ~bit;
        return;
    }
    int bit = capabilityBit(capability);
    if (bit < 0) {
        raise(GL_INVALID_ENUM);
        return;
    }
    const uint64_t mask = uint64_t(1) << bit;
    if (bool(state.enables & mask) == on)
        return;
    state.enables = on ? state.enables | mask : state.enables & ~mask;
    if (bit >= firstEsCapability && bit <= lastEsCapability)
        (on ? es.glEnable : es.glDisable)(esCapabilities[bit - firstEsCapability]);
}

void glEnable(GLenum capability)
{
    setCapability(capability, true);
}

void glDisable(GLenum capability)
{
    setCapability(capability, false);
}

GLboolean glIsEnabled(GLenum capability)
{
    if (unsigned bit = unitBit(capability))
        return (state.units[state.activeUnit].enables & bit) != 0;
    int bit = capabilityBit(capability);
    if (bit < 0) {
        switch (capability) {
        case GL_VERTEX_ARRAY: return client.vertex.enabled;
        case GL_COLOR_ARRAY: return client.colour.enabled;
        case GL_NORMAL_ARRAY: return client.normal.enabled;
        case GL_TEXTURE_COORD_ARRAY: return client.texCoord[client.activeUnit].enabled;
        }
        raise(GL_INVALID_ENUM);
        return GL_FALSE;
    }
    return isOn(Capability(bit));
}

// ---- initial state ----------------------------------------------------------------------

static void set4(float* to, float a, float b, float c, float d)
{
    to[0] = a, to[1] = b, to[2] = c, to[3] = d;
}

static Matrix identity()
{
    Matrix m = {};
    m.m[0] = m.m[5] = m.m[10] = m.m[15] = 1.0f;
    return m;
}

static TexEnv initialEnv()
{
    TexEnv env = {};
    env.mode = GL_MODULATE;
    env.combineRgb = env.combineAlpha = GL_MODULATE;
    const GLenum sources[3] = {GL_TEXTURE, GL_PREVIOUS_ARB, GL_CONSTANT_ARB};
    for (int i = 0; i < 3; i++) {
        env.sourceRgb[i] = env.sourceAlpha[i] = sources[i];
        env.operandRgb[i] = i < 2 ? GL_SRC_COLOR : GL_SRC_ALPHA;
        env.operandAlpha[i] = GL_SRC_ALPHA;
    }
    return env;
}

// GL's initial state, as the specification's state tables give it.
static void initialState(int width, int height)
{
    state = State{};
    state.enables = uint64_t(1) << CAP_DITHER | uint64_t(1) << CAP_MULTISAMPLE;
    set4(state.colour, 1, 1, 1, 1);
    state.normal[2] = 1.0f;
    for (auto& coordinates : state.texCoord)
        set4(coordinates, 0, 0, 0, 1);
    state.shadeModel = GL_SMOOTH;
    set4(state.light.ambient, 0, 0, 0, 1);
    set4(state.light.diffuse, 1, 1, 1, 1);
    set4(state.light.specular, 1, 1, 1, 1);
    set4(state.light.position, 0, 0, 1, 0);
    state.light.constant = 1.0f;
    set4(state.material.ambient, 0.2f, 0.2f, 0.2f, 1);
    set4(state.material.diffuse, 0.8f, 0.8f, 0.8f, 1);
    set4(state.material.specular, 0, 0, 0, 1);
    set4(state.material.emission, 0, 0, 0, 1);
    set4(state.lightModelAmbient, 0.2f, 0.2f, 0.2f, 1);
    state.fogMode = GL_EXP;
    state.fogDensity = 1.0f;
    state.fogEnd = 1.0f;
    state.blendSource = GL_ONE;
    state.blendDestination = GL_ZERO;
    state.alphaFunction = GL_ALWAYS;
    for (auto& mask : state.colourMask)
        mask = GL_TRUE;
    state.depthFunction = GL_LESS;
    state.depthMask = GL_TRUE;
    state.clearDepth = 1.0f;
    state.stencilFunction = GL_ALWAYS;
    state.stencilMask = ~0u;
    state.stencilFail = state.stencilDepthFail = state.stencilPass = GL_KEEP;
    state.cullFaceMode = GL_BACK;
    state.frontFace = GL_CCW;
    state.polygonMode = GL_FILL;
    state.viewport[2] = state.scissor[2] = width;
    state.viewport[3] = state.scissor[3] = height;
    state.matrixMode = GL_MODELVIEW;
    for (Unit& unit : state.units) {
        for (GLenum& mode : unit.genMode)
            mode = GL_EYE_LINEAR;
        unit.objectPlane[0][0] = unit.objectPlane[1][1] = 1.0f;
        unit.eyePlane[0][0] = unit.eyePlane[1][1] = 1.0f;
        unit.env = initialEnv();
    }
    client = Client{};
    client.unpackAlignment = client.packAlignment = 4;
    modelview = projection = identity();
    for (Matrix& m : textureMatrix)
        m = identity();
    modelviewStack.clear();
    projectionStack.clear();
    for (auto& stack : textureStack)
        stack.clear();
    attribStack.clear();
    clientStack.clear();
    pendingError = GL_NO_ERROR;
    uniformChanges++;
}

// Sends ES every piece of state it keeps itself, from the layer's copy (after a pop).
static void applyToEs()
{
    for (int bit = firstEsCapability; bit <= lastEsCapability; bit++)
        (isOn(Capability(bit)) ? es.glEnable : es.glDisable)(esCapabilities[bit - firstEsCapability]);
    es.glBlendFunc(state.blendSource, state.blendDestination);
    es.glColorMask(state.colourMask[0], state.colourMask[1], state.colourMask[2],
                   state.colourMask[3]);
    es.glClearColor(state.clearColour[0], state.clearColour[1], state.clearColour[2],
                    state.clearColour[3]);
    es.glDepthFunc(state.depthFunction);
    es.glDepthMask(state.depthMask);
    es.glClearDepthf(state.clearDepth);
    es.glStencilFunc(state.stencilFunction, state.stencilReference, state.stencilMask);
    es.glStencilOp(state.stencilFail, state.stencilDepthFail, state.stencilPass);
    es.glCullFace(state.cullFaceMode);
    es.glFrontFace(state.frontFace);
    es.glViewport(state.viewport[0], state.viewport[1], state.viewport[2], state.viewport[3]);
    es.glScissor(state.scissor[0], state.scissor[1], state.scissor[2], state.scissor[3]);
    for (int u = 0; u < unitCount; u++) {
        es.glActiveTexture(GL_TEXTURE0 + u);
        es.glBindTexture(GL_TEXTURE_2D, state.units[u].binding);
    }
    es.glActiveTexture(GL_TEXTURE0 + state.activeUnit);
}

} // namespace gles

using namespace gles;

// ---- taking over ------------------------------------------------------------------------

// Fetches every function of gl_es_calls.h; 0 if the driver lacks one.
static int fetchEsCalls()
{
    int complete = 1;
#define ES_CALL(name)                                                                      \
    es.name = reinterpret_cast<decltype(es.name)>(platformGetProc(#name));                \
    complete &= es.name != nullptr;
#include "platform/gl_es_calls.h"
#undef ES_CALL
    return complete;
}

int glesContextMade()
{
    if (!fetchEsCalls())
        return 0;
    const char* version = reinterpret_cast<const char*>(es.glGetString(GL_VERSION));
    if (!version || strncmp(version, "OpenGL ES 3", 11) != 0)
        return 0;
    GLint viewport[4] = {0, 0, 0, 0};
    es.glGetIntegerv(GL_VIEWPORT, viewport);
    initialState(viewport[2], viewport[3]);
    forgetPrograms();
    forgetTextures();
    startVertices();
    applyToEs();
    glEntry = GlEntryPoints{
#define GL_ENTRY(name) &gles::name,
#include "platform/gl_es_entries.h"
#undef GL_ENTRY
    };
    return 1;
}

void* glesGetProc(const char* name)
{
    static const struct {
        const char* name;
        void* entry;
    } entries[] = {
        {"glActiveTextureARB", reinterpret_cast<void*>(&gles::glActiveTextureARB)},
        {"glClientActiveTextureARB", reinterpret_cast<void*>(&gles::glClientActiveTextureARB)},
        {"glMultiTexCoord2fARB", reinterpret_cast<void*>(&gles::glMultiTexCoord2fARB)},
    };
    for (const auto& entry : entries)
        if (strcmp(entry.name, name) == 0)
            return entry.entry;
    return nullptr;
}

void glesFrameEnd()
{
    framesEnded++;
}

namespace gles {

// ---- matrices ---------------------------------------------------------------------------

Matrix multiply(const Matrix& a, const Matrix& b)
{
    Matrix r;
    for (int column = 0; column < 4; column++)
        for (int row = 0; row < 4; row++) {
            float sum = 0.0f;
            for (int k = 0; k < 4; k++)
                sum += a.m[k * 4 + row] * b.m[column * 4 + k];
            r.m[column * 4 + row] = sum;
        }
    return r;
}

Matrix inverse(const Matrix& a)
{
    // Gauss-Jordan with partial pivoting, in double: the modelviews are well conditioned,
    // and double keeps the eye planes and normals as exact as the desktop's.
    double work[4][8];
    for (int row = 0; row < 4; row++)
        for (int column = 0; column < 4; column++) {
            work[row][column] = a.m[column * 4 + row];
            work[row][column + 4] = row == column;
        }
    for (int column = 0; column < 4; column++) {
        int pivot = column;
        for (int row = column + 1; row < 4; row++)
            if (std::fabs(work[row][column]) > std::fabs(work[pivot][column]))
                pivot = row;
        if (work[pivot][column] == 0.0)
            return identity();
        std::swap(work[pivot], work[column]);
        const double scale = 1.0 / work[column][column];
        for (double& value : work[column])
            value *= scale;
        for (int row = 0; row < 4; row++) {
            if (row == column)
                continue;
            const double factor = work[row][column];
            for (int k = 0; k < 8; k++)
                work[row][k] -= factor * work[column][k];
        }
    }
    Matrix r;
    for (int row = 0; row < 4; row++)
        for (int column = 0; column < 4; column++)
            r.m[column * 4 + row] = float(work[row][column + 4]);
    return r;
}

static Matrix& currentMatrix()
{
    if (state.matrixMode == GL_PROJECTION)
        return projection;
    if (state.matrixMode == GL_TEXTURE)
        return textureMatrix[state.activeUnit];
    return modelview;
}

static std::vector<Matrix>& currentStack(size_t* depth)
{
    if (state.matrixMode == GL_PROJECTION) {
        *depth = projectionDepth;
        return projectionStack;
    }
    if (state.matrixMode == GL_TEXTURE) {
        *depth = textureDepth;
        return textureStack[state.activeUnit];
    }
    *depth = modelviewDepth;
    return modelviewStack;
}

void multiplyCurrent(const Matrix& m)
{
    Matrix& current = currentMatrix();
    current = multiply(current, m);
    uniformChanges++;
}

void glMatrixMode(GLenum mode)
{
    if (mode != GL_MODELVIEW && mode != GL_PROJECTION && mode != GL_TEXTURE) {
        raise(GL_INVALID_ENUM);
        return;
    }
    state.matrixMode = mode;
}

void glPushMatrix()
{
    size_t depth;
    std::vector<Matrix>& stack = currentStack(&depth);
    // The stack's depth counts the current matrix too.
    if (stack.size() + 1 >= depth) {
        raise(GL_STACK_OVERFLOW);
        return;
    }
    stack.push_back(currentMatrix());
}

void glPopMatrix()
{
    size_t depth;
    std::vector<Matrix>& stack = currentStack(&depth);
    if (stack.empty()) {
        raise(GL_STACK_UNDERFLOW);
        return;
    }
    currentMatrix() = stack.back();
    stack.pop_back();
    uniformChanges++;
}

void glLoadIdentity()
{
    currentMatrix() = identity();
    uniformChanges++;
}

void glLoadMatrixf(const GLfloat* m)
{
    memcpy(currentMatrix().m, m, sizeof(Matrix));
    uniformChanges++;
}

void glMultMatrixf(const GLfloat* m)
{
    Matrix factor;
    memcpy(factor.m, m, sizeof factor.m);
    multiplyCurrent(factor);
}

void glTranslatef(GLfloat x, GLfloat y, GLfloat z)
{
    Matrix m = identity();
    m.m[12] = x, m.m[13] = y, m.m[14] = z;
    multiplyCurrent(m);
}

void glScalef(GLfloat x, GLfloat y, GLfloat z)
{
    Matrix m = identity();
    m.m[0] = x, m.m[5] = y, m.m[10] = z;
    multiplyCurrent(m);
}

void glRotatef(GLfloat angle, GLfloat x, GLfloat y, GLfloat z)
{
    const double length = std::sqrt(double(x) * x + double(y) * y + double(z) * z);
    if (length == 0.0)
        return;
    const double radians = angle * M_PI / 180.0;
    const double c = std::cos(radians), s = std::sin(radians), t = 1.0 - c;
    const double ux = x / length, uy = y / length, uz = z / length;
    Matrix m = identity();
    m.m[0] = float(ux * ux * t + c);
    m.m[1] = float(uy * ux * t + uz * s);
    m.m[2] = float(ux * uz * t - uy * s);
    m.m[4] = float(ux * uy * t - uz * s);
    m.m[5] = float(uy * uy * t + c);
    m.m[6] = float(uy * uz * t + ux * s);
    m.m[8] = float(ux * uz * t + uy * s);
    m.m[9] = float(uy * uz * t - ux * s);
    m.m[10] = float(uz * uz * t + c);
    multiplyCurrent(m);
}

void glOrtho(GLdouble left, GLdouble right, GLdouble bottom, GLdouble top, GLdouble zNear,
             GLdouble zFar)
{
    if (left == right || bottom == top || zNear == zFar) {
        raise(GL_INVALID_VALUE);
        return;
    }
    Matrix m = identity();
    m.m[0] = float(2.0 / (right - left));
    m.m[5] = float(2.0 / (top - bottom));
    m.m[10] = float(-2.0 / (zFar - zNear));
    m.m[12] = float(-(right + left) / (right - left));
    m.m[13] = float(-(top + bottom) / (top - bottom));
    m.m[14] = float(-(zFar + zNear) / (zFar - zNear));
    multiplyCurrent(m);
}

// ---- attribute stacks -------------------------------------------------------------------

void glPushAttrib(GLbitfield mask)
{
    if (attribStack.size() >= attribDepth) {
        raise(GL_STACK_OVERFLOW);
        return;
    }
    attribStack.push_back({mask, state});
}

// Copies the fields of one group back when the push saved it.
#define RESTORE(bit, field)                                                                \
    if (saved.mask & (bit))                                                                \
        state.field = saved.state.field

void glPopAttrib()
{
    if (attribStack.empty()) {
        raise(GL_STACK_UNDERFLOW);
        return;
    }
    const SavedState saved = attribStack.back();
    attribStack.pop_back();
    if (saved.mask & GL_CURRENT_BIT) {
        memcpy(state.colour, saved.state.colour, sizeof state.colour);
        memcpy(state.normal, saved.state.normal, sizeof state.normal);
        memcpy(state.texCoord, saved.state.texCoord, sizeof state.texCoord);
    }
    if (saved.mask & GL_ENABLE_BIT) {
        state.enables = saved.state.enables;
        for (int u = 0; u < unitCount; u++)
            state.units[u].enables = saved.state.units[u].enables;
    }
    RESTORE(GL_POLYGON_BIT, cullFaceMode);
    RESTORE(GL_POLYGON_BIT, frontFace);
    RESTORE(GL_POLYGON_BIT, polygonMode);
    RESTORE(GL_LIGHTING_BIT, shadeModel);
    RESTORE(GL_LIGHTING_BIT, light);
    RESTORE(GL_LIGHTING_BIT, material);
    if (saved.mask & GL_LIGHTING_BIT)
        memcpy(state.lightModelAmbient, saved.state.lightModelAmbient,
               sizeof state.lightModelAmbient);
    RESTORE(GL_FOG_BIT, fogMode);
    RESTORE(GL_FOG_BIT, fogDensity);
    RESTORE(GL_FOG_BIT, fogStart);
    RESTORE(GL_FOG_BIT, fogEnd);
    if (saved.mask & GL_FOG_BIT)
        memcpy(state.fogColour, saved.state.fogColour, sizeof state.fogColour);
    RESTORE(GL_COLOR_BUFFER_BIT, blendSource);
    RESTORE(GL_COLOR_BUFFER_BIT, blendDestination);
    RESTORE(GL_COLOR_BUFFER_BIT, alphaFunction);
    RESTORE(GL_COLOR_BUFFER_BIT, alphaReference);
    if (saved.mask & GL_COLOR_BUFFER_BIT) {
        memcpy(state.colourMask, saved.state.colourMask, sizeof state.colourMask);
        memcpy(state.clearColour, saved.state.clearColour, sizeof state.clearColour);
    }
    RESTORE(GL_DEPTH_BUFFER_BIT, depthFunction);
    RESTORE(GL_DEPTH_BUFFER_BIT, depthMask);
    RESTORE(GL_DEPTH_BUFFER_BIT, clearDepth);
    RESTORE(GL_STENCIL_BUFFER_BIT, stencilFunction);
    RESTORE(GL_STENCIL_BUFFER_BIT, stencilFail);
    RESTORE(GL_STENCIL_BUFFER_BIT, stencilDepthFail);
    RESTORE(GL_STENCIL_BUFFER_BIT, stencilPass);
    RESTORE(GL_STENCIL_BUFFER_BIT, stencilReference);
    RESTORE(GL_STENCIL_BUFFER_BIT, stencilMask);
    if (saved.mask & GL_VIEWPORT_BIT)
        memcpy(state.viewport, saved.state.viewport, sizeof state.viewport);
    if (saved.mask & GL_SCISSOR_BIT)
        memcpy(state.scissor, saved.state.scissor, sizeof state.scissor);
    RESTORE(GL_TRANSFORM_BIT, matrixMode);
    if (saved.mask & GL_TEXTURE_BIT) {
        state.activeUnit = saved.state.activeUnit;
        for (int u = 0; u < unitCount; u++) {
            const unsigned enables = state.units[u].enables;
            state.units[u] = saved.state.units[u];
            // The unit's enables belong to the enable group: only it restores them.
            if (!(saved.mask & GL_ENABLE_BIT))
                state.units[u].enables = enables;
        }
    }
    uniformChanges++;
    applyToEs();
}

void glPushClientAttrib(GLbitfield mask)
{
    if (clientStack.size() >= attribDepth) {
        raise(GL_STACK_OVERFLOW);
        return;
    }
    clientStack.push_back({mask, client});
}

void glPopClientAttrib()
{
    if (clientStack.empty()) {
        raise(GL_STACK_UNDERFLOW);
        return;
    }
    const SavedClient saved = clientStack.back();
    clientStack.pop_back();
    if (saved.mask & GL_CLIENT_VERTEX_ARRAY_BIT) {
        client.vertex = saved.client.vertex;
        client.colour = saved.client.colour;
        client.normal = saved.client.normal;
        memcpy(client.texCoord, saved.client.texCoord, sizeof client.texCoord);
        client.activeUnit = saved.client.activeUnit;
    }
    if (saved.mask & GL_CLIENT_PIXEL_STORE_BIT) {
        client.unpackAlignment = saved.client.unpackAlignment;
        client.packAlignment = saved.client.packAlignment;
        es.glPixelStorei(GL_UNPACK_ALIGNMENT, client.unpackAlignment);
        es.glPixelStorei(GL_PACK_ALIGNMENT, client.packAlignment);
    }
}

// ---- light, material, fog ---------------------------------------------------------------

static float* lightVector(GLenum name)
{
    switch (name) {
    case GL_AMBIENT: return state.light.ambient;
    case GL_DIFFUSE: return state.light.diffuse;
    case GL_SPECULAR: return state.light.specular;
    case GL_POSITION: return state.light.position;
    }
    return nullptr;
}

static float* lightScalar(GLenum name)
{
    switch (name) {
    case GL_CONSTANT_ATTENUATION: return &state.light.constant;
    case GL_LINEAR_ATTENUATION: return &state.light.linear;
    case GL_QUADRATIC_ATTENUATION: return &state.light.quadratic;
    }
    return nullptr;
}

void glLightfv(GLenum light, GLenum name, const GLfloat* values)
{
    // Only the one light the engine uses is drawn; the others are refused rather than
    // silently dropped.
    if (light != GL_LIGHT0) {
        raise(GL_INVALID_ENUM);
        return;
    }
    if (float* scalar = lightScalar(name)) {
        *scalar = values[0];
    } else if (name == GL_POSITION) {
        // Kept in eye space, as the modelview of this moment takes it there.
        const float* m = modelview.m;
        for (int row = 0; row < 4; row++)
            state.light.position[row] = m[row] * values[0] + m[4 + row] * values[1] +
                                        m[8 + row] * values[2] + m[12 + row] * values[3];
    } else if (float* vector = lightVector(name)) {
        memcpy(vector, values, 4 * sizeof(float));
    } else {
        raise(GL_INVALID_ENUM);
        return;
    }
    uniformChanges++;
}

void glLightf(GLenum light, GLenum name, GLfloat value)
{
    if (light != GL_LIGHT0 || !lightScalar(name)) {
        raise(GL_INVALID_ENUM);
        return;
    }
    glLightfv(light, name, &value);
}

void glMaterialfv(GLenum face, GLenum name, const GLfloat* values)
{
    Material& material = state.material;
    switch (name) {
    case GL_AMBIENT: memcpy(material.ambient, values, 4 * sizeof(float)); break;
    case GL_DIFFUSE: memcpy(material.diffuse, values, 4 * sizeof(float)); break;
    case GL_AMBIENT_AND_DIFFUSE:
        memcpy(material.ambient, values, 4 * sizeof(float));
        memcpy(material.diffuse, values, 4 * sizeof(float));
        break;
    case GL_SPECULAR: memcpy(material.specular, values, 4 * sizeof(float)); break;
    case GL_EMISSION: memcpy(material.emission, values, 4 * sizeof(float)); break;
    case GL_SHININESS: material.shininess = values[0]; break;
    default: raise(GL_INVALID_ENUM); return;
    }
    uniformChanges++;
}

void glMaterialf(GLenum face, GLenum name, GLfloat value)
{
    if (name != GL_SHININESS) {
        raise(GL_INVALID_ENUM);
        return;
    }
    glMaterialfv(face, name, &value);
}

void glFogfv(GLenum name, const GLfloat* values)
{
    switch (name) {
    case GL_FOG_MODE: state.fogMode = GLenum(values[0]); break;
    case GL_FOG_DENSITY: state.fogDensity = values[0]; break;
    case GL_FOG_START: state.fogStart = values[0]; break;
    case GL_FOG_END: state.fogEnd = values[0]; break;
    case GL_FOG_COLOR: memcpy(state.fogColour, values, 4 * sizeof(float)); break;
    default: raise(GL_INVALID_ENUM); return;
    }
    uniformChanges++;
}

// The colour is four values: the one-value forms refuse it, as GL does.
void glFogf(GLenum name, GLfloat value)
{
    const GLfloat values[4] = {value, 0.0f, 0.0f, 0.0f};
    if (name == GL_FOG_COLOR)
        raise(GL_INVALID_ENUM);
    else
        glFogfv(name, values);
}

void glFogi(GLenum name, GLint value)
{
    glFogf(name, GLfloat(value));
}

void glGetLightfv(GLenum light, GLenum name, GLfloat* values)
{
    if (light != GL_LIGHT0) {
        raise(GL_INVALID_ENUM);
        return;
    }
    if (const float* scalar = lightScalar(name))
        values[0] = *scalar;
    else if (const float* vector = lightVector(name))
        memcpy(values, vector, 4 * sizeof(float));
    else
        raise(GL_INVALID_ENUM);
}

void glGetMaterialfv(GLenum face, GLenum name, GLfloat* values)
{
    const Material& material = state.material;
    switch (name) {
    case GL_AMBIENT: memcpy(values, material.ambient, 4 * sizeof(float)); return;
    case GL_DIFFUSE: memcpy(values, material.diffuse, 4 * sizeof(float)); return;
    case GL_SPECULAR: memcpy(values, material.specular, 4 * sizeof(float)); return;
    case GL_EMISSION: memcpy(values, material.emission, 4 * sizeof(float)); return;
    case GL_SHININESS: values[0] = material.shininess; return;
    }
    raise(GL_INVALID_ENUM);
}

// ---- the state ES keeps too -------------------------------------------------------------

void glShadeModel(GLenum mode)
{
    state.shadeModel = mode;
}

void glAlphaFunc(GLenum function, GLclampf reference)
{
    state.alphaFunction = function;
    state.alphaReference = reference < 0.0f ? 0.0f : reference > 1.0f ? 1.0f : reference;
    uniformChanges++;
}

void glBlendFunc(GLenum source, GLenum destination)
{
    state.blendSource = source;
    state.blendDestination = destination;
    es.glBlendFunc(source, destination);
}

void glColorMask(GLboolean r, GLboolean g, GLboolean b, GLboolean a)
{
    state.colourMask[0] = r, state.colourMask[1] = g, state.colourMask[2] = b;
    state.colourMask[3] = a;
    es.glColorMask(r, g, b, a);
}

void glDepthFunc(GLenum function)
{
    state.depthFunction = function;
    es.glDepthFunc(function);
}

void glDepthMask(GLboolean flag)
{
    state.depthMask = flag;
    es.glDepthMask(flag);
}

void glClearColor(GLclampf r, GLclampf g, GLclampf b, GLclampf a)
{
    set4(state.clearColour, r, g, b, a);
    es.glClearColor(r, g, b, a);
}

void glClearDepth(GLclampd depth)
{
    state.clearDepth = float(depth);
    es.glClearDepthf(float(depth));
}

void glClear(GLbitfield mask)
{
    es.glClear(mask);
}

// Kept for the queries; ES fills every polygon (the engine draws nothing else, and its
// sprites check the mode before their fast path).
void glPolygonMode(GLenum face, GLenum mode)
{
    if (mode != GL_FILL && mode != GL_LINE && mode != GL_POINT) {
        raise(GL_INVALID_ENUM);
        return;
    }
    state.polygonMode = mode;
}

void glLineWidth(GLfloat width)
{
    if (width <= 0.0f) {
        raise(GL_INVALID_VALUE);
        return;
    }
    es.glLineWidth(width);
}

void glCullFace(GLenum mode)
{
    state.cullFaceMode = mode;
    es.glCullFace(mode);
}

void glFrontFace(GLenum mode)
{
    state.frontFace = mode;
    es.glFrontFace(mode);
}

void glStencilFunc(GLenum function, GLint reference, GLuint mask)
{
    state.stencilFunction = function;
    state.stencilReference = reference;
    state.stencilMask = mask;
    es.glStencilFunc(function, reference, mask);
}

void glStencilOp(GLenum fail, GLenum depthFail, GLenum pass)
{
    state.stencilFail = fail;
    state.stencilDepthFail = depthFail;
    state.stencilPass = pass;
    es.glStencilOp(fail, depthFail, pass);
}

void glViewport(GLint x, GLint y, GLsizei width, GLsizei height)
{
    state.viewport[0] = x, state.viewport[1] = y;
    state.viewport[2] = width, state.viewport[3] = height;
    es.glViewport(x, y, width, height);
}

void glScissor(GLint x, GLint y, GLsizei width, GLsizei height)
{
    state.scissor[0] = x, state.scissor[1] = y;
    state.scissor[2] = width, state.scissor[3] = height;
    es.glScissor(x, y, width, height);
}

// Quality hints have no ES counterpart the fixed pipeline would heed; GL lets any be ignored.
void glHint(GLenum, GLenum) {}

void glFinish()
{
    es.glFinish();
}

void glFlush()
{
    es.glFlush();
}

void glReadBuffer(GLenum mode)
{
    es.glReadBuffer(mode);
}

void glPixelStorei(GLenum name, GLint value)
{
    if (name == GL_UNPACK_ALIGNMENT)
        client.unpackAlignment = value;
    else if (name == GL_PACK_ALIGNMENT)
        client.packAlignment = value;
    es.glPixelStorei(name, value);
}

void glReadPixels(GLint x, GLint y, GLsizei width, GLsizei height, GLenum format, GLenum type,
                  GLvoid* pixels)
{
    if (format == GL_RGBA || type != GL_UNSIGNED_BYTE || format != GL_RGB) {
        es.glReadPixels(x, y, width, height, format, type, pixels);
        return;
    }
    // ES reads RGBA bytes for sure, RGB only if the driver says so: read RGBA, keep RGB.
    std::vector<uint8_t> rgba(size_t(width) * height * 4);
    es.glPixelStorei(GL_PACK_ALIGNMENT, 4);
    es.glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    es.glPixelStorei(GL_PACK_ALIGNMENT, client.packAlignment);
    const size_t row = (size_t(width) * 3 + client.packAlignment - 1) /
                       client.packAlignment * client.packAlignment;
    for (GLsizei j = 0; j < height; j++)
        for (GLsizei i = 0; i < width; i++)
            memcpy(static_cast<uint8_t*>(pixels) + j * row + i * 3,
                   &rgba[(size_t(j) * width + i) * 4], 3);
}

// ---- queries ----------------------------------------------------------------------------

// What the layer answers itself, as floats; 0 values when ES is to be asked.
static int layerValues(GLenum name, float* out)
{
    auto copy = [out](const float* from, int count) {
        memcpy(out, from, count * sizeof(float));
        return count;
    };
    auto one = [out](float value) {
        out[0] = value;
        return 1;
    };
    const Unit& unit = state.units[state.activeUnit];
    switch (name) {
    case GL_MODELVIEW_MATRIX: return copy(modelview.m, 16);
    case GL_PROJECTION_MATRIX: return copy(projection.m, 16);
    case GL_TEXTURE_MATRIX: return copy(textureMatrix[state.activeUnit].m, 16);
    case GL_CURRENT_COLOR: return copy(state.colour, 4);
    case GL_CURRENT_NORMAL: return copy(state.normal, 3);
    case GL_CURRENT_TEXTURE_COORDS: return copy(state.texCoord[state.activeUnit], 4);
    case GL_COLOR_CLEAR_VALUE: return copy(state.clearColour, 4);
    case GL_FOG_COLOR: return copy(state.fogColour, 4);
    case GL_LIGHT_MODEL_AMBIENT: return copy(state.lightModelAmbient, 4);
    case GL_FOG_START: return one(state.fogStart);
    case GL_FOG_END: return one(state.fogEnd);
    case GL_FOG_DENSITY: return one(state.fogDensity);
    case GL_FOG_MODE: return one(float(state.fogMode));
    case GL_ALPHA_TEST_REF: return one(state.alphaReference);
    case GL_ALPHA_TEST_FUNC: return one(float(state.alphaFunction));
    case GL_SHADE_MODEL: return one(float(state.shadeModel));
    case GL_MATRIX_MODE: return one(float(state.matrixMode));
    case GL_BLEND_SRC: return one(float(state.blendSource));
    case GL_BLEND_DST: return one(float(state.blendDestination));
    case GL_DEPTH_FUNC: return one(float(state.depthFunction));
    case GL_CULL_FACE_MODE: return one(float(state.cullFaceMode));
    case GL_FRONT_FACE: return one(float(state.frontFace));
    case GL_DEPTH_CLEAR_VALUE: return one(state.clearDepth);
    case GL_ACTIVE_TEXTURE_ARB: return one(float(GL_TEXTURE0_ARB + state.activeUnit));
    case GL_CLIENT_ACTIVE_TEXTURE_ARB: return one(float(GL_TEXTURE0_ARB + client.activeUnit));
    case GL_TEXTURE_BINDING_2D: return one(float(unit.binding));
    case GL_MAX_TEXTURE_UNITS_ARB: return one(float(unitCount));
    case GL_MODELVIEW_STACK_DEPTH: return one(float(modelviewStack.size() + 1));
    case GL_PROJECTION_STACK_DEPTH: return one(float(projectionStack.size() + 1));
    case GL_TEXTURE_STACK_DEPTH: return one(float(textureStack[state.activeUnit].size() + 1));
    case GL_ATTRIB_STACK_DEPTH: return one(float(attribStack.size()));
    case GL_CLIENT_ATTRIB_STACK_DEPTH: return one(float(clientStack.size()));
    case GL_MAX_MODELVIEW_STACK_DEPTH: return one(float(modelviewDepth));
    case GL_MAX_PROJECTION_STACK_DEPTH: return one(float(projectionDepth));
    case GL_MAX_TEXTURE_STACK_DEPTH: return one(float(textureDepth));
    case GL_MAX_ATTRIB_STACK_DEPTH: return one(float(attribDepth));
    case GL_UNPACK_ALIGNMENT: return one(float(client.unpackAlignment));
    case GL_PACK_ALIGNMENT: return one(float(client.packAlignment));
    case GL_POLYGON_MODE: out[1] = float(state.polygonMode); return one(float(state.polygonMode)) + 1;
    case GL_VIEWPORT:
        for (int i = 0; i < 4; i++)
            out[i] = float(state.viewport[i]);
        return 4;
    case GL_SCISSOR_BOX:
        for (int i = 0; i < 4; i++)
            out[i] = float(state.scissor[i]);
        return 4;
    case GL_COLOR_WRITEMASK:
        for (int i = 0; i < 4; i++)
            out[i] = state.colourMask[i];
        return 4;
    case GL_DEPTH_WRITEMASK: return one(state.depthMask);
    }
    return 0;
}

void glGetFloatv(GLenum name, GLfloat* values)
{
    if (layerValues(name, values))
        return;
    GLint integers[4] = {0, 0, 0, 0};
    es.glGetIntegerv(name, integers);
    values[0] = float(integers[0]);
}

void glGetIntegerv(GLenum name, GLint* values)
{
    float floats[16];
    const int count = layerValues(name, floats);
    if (!count) {
        es.glGetIntegerv(name, values);
        return;
    }
    for (int i = 0; i < count; i++)
        values[i] = GLint(std::lround(floats[i]));
}

void glGetBooleanv(GLenum name, GLboolean* values)
{
    float floats[16];
    int count = layerValues(name, floats);
    if (!count) {
        GLint integers[4] = {0, 0, 0, 0};
        es.glGetIntegerv(name, integers);
        values[0] = integers[0] != 0;
        return;
    }
    for (int i = 0; i < count; i++)
        values[i] = floats[i] != 0.0f;
}

// What the engine's checks look for: the multitexturing it requires, GL_ARB_multisample
// because ES contexts can be multisampled. No occlusion query: WebGL 2 counts no samples.
static const char extensions[] =
    "GL_ARB_multitexture GL_ARB_texture_env_combine GL_ARB_texture_env_add "
    "GL_ARB_multisample";

const GLubyte* glGetString(GLenum name)
{
    if (name == GL_EXTENSIONS)
        return reinterpret_cast<const GLubyte*>(extensions);
    if (name == GL_VERSION) {
        // 1.5: what the layer offers. The engine then takes clamp-to-edge and the glow's
        // fixed-function taps, and asks no GLSL question.
        static std::string version;
        version = std::string("1.5 Grobulant GL layer on ") +
                  reinterpret_cast<const char*>(es.glGetString(GL_VERSION));
        return reinterpret_cast<const GLubyte*>(version.c_str());
    }
    if (name == GL_SHADING_LANGUAGE_VERSION) {
        raise(GL_INVALID_ENUM);
        return nullptr;
    }
    return es.glGetString(name);
}

GLenum glGetError()
{
    const GLenum error = pendingError;
    if (error != GL_NO_ERROR) {
        pendingError = GL_NO_ERROR;
        return error;
    }
    return es.glGetError();
}

} // namespace gles

void glesReport(FILE* out)
{
    const long frames = framesEnded > 0 ? framesEnded : 1;
    fprintf(out,
            "gl layer: %ld frames; per frame %.1f draws, %.1f program switches, %.1f uniform "
            "uploads, %.1f KiB uploaded, %.3f ms in the layer's draw path\n",
            framesEnded, double(counts.draws) / frames, double(counts.programSwitches) / frames,
            double(counts.uniformUploads) / frames, counts.bytesUploaded / 1024.0 / frames,
            counts.drawSeconds * 1000.0 / frames);
    reportPrograms(out);
}
