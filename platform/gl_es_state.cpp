// The layer's GL state: taking over glEntry when an ES context is made, GL 1.x's initial
// state, the enables, the attribute stacks (the layer keeps every stack: ES has none), light,
// material and fog, and the state ES has too, mirrored to it as it changes and sent again
// after a pop.
#include "platform/gl_es.h"
#include "platform/gl_es_layer.h"

#include "platform/window.h"

#include <cstring>

// The desktop GL's functions until the first context takes the table over; in the browser,
// which has no desktop GL, the layer's from the start (nothing draws before that context).
GlEntryPoints glEntry = {
#ifdef __EMSCRIPTEN__
#define GL_ENTRY(name) &gles::name,
#else
#define GL_ENTRY(name) &::name,
#endif
#include "platform/gl_es_entries.h"
#undef GL_ENTRY
};
int glesLayer = 0;

namespace gles {

// Every pointer is filled by fetchEsCalls when a context is made. They are the driver's own for
// that context, so each new context must fetch them again before any of them is called.
EsCalls es;
// The layer's copy answers the attribute stacks, so a setter that forwards a value to ES must
// store it here too. Otherwise the next pop would send ES a stale one.
State state;
Client client;
Matrix modelview, projection, textureMatrix[imageUnitCount];
// Goes up after a change to light, material, fog or alpha test, after a pop, and after a fresh
// initial state. It tells that something may have changed, not how much: one pop adds one however
// many groups it restores.
uint32_t uniformChanges = 0;
Counts counts;
long framesEnded = 0;


// The whole state is copied whatever the mask says. The mask is only consulted at the pop, to
// choose which groups go back.
struct SavedState {
    GLbitfield mask;
    State state;
};
static std::vector<SavedState> attribStack;
// The client-side counterpart of SavedState: a full copy, with the mask applied at the pop.
struct SavedClient {
    GLbitfield mask;
    Client client;
};
static std::vector<SavedClient> clientStack;

// The index of GL_TEXTUREi_ARB below `count`, or -1 after raising GL_INVALID_ENUM.
static int unitBelow(GLenum unit, int count)
{
    // Signed arithmetic, so that a name below GL_TEXTURE0_ARB becomes negative and fails the range
    // test instead of wrapping to a large index. GL_TEXTURE2_ARB gives 2, which passes when count
    // is at least 3.
    const int u = int(unit) - GL_TEXTURE0_ARB;
    if (u >= 0 && u < count)
        return u;
    raise(GL_INVALID_ENUM);
    return -1;
}

// On -1 the error is already raised, so the caller has only to return, and must do so before using
// the result as an index.
int unitOf(GLenum unit)
{
    return unitBelow(unit, unitCount);
}

// The same check as unitOf against the other limit. Arrays sized by imageUnitCount need this one,
// since unitOf tests against unitCount.
int imageUnitOf(GLenum unit)
{
    return unitBelow(unit, imageUnitCount);
}

int coordinateOf(GLenum coordinate)
{
    // GL_S, GL_T, GL_R and GL_Q are consecutive values, so GL_R becomes 2, the place of that
    // coordinate in a plane or mode array.
    const int c = int(coordinate) - GL_S;
    if (c >= 0 && c < 4)
        return c;
    raise(GL_INVALID_ENUM);
    return -1;
}

// ---- capabilities -----------------------------------------------------------------------

static const struct {
    GLenum name;
    // A bit position, not a mask: setCapability and isOn do the shifting. Entries are found by
    // name, so their order is free, but the lights after GL_LIGHT1 and the clip planes need
    // consecutive positions in Capability.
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
    // The shift binds tighter than the &, so this moves the capability's bit down to bit 0 and
    // keeps only that.
    return state.enables >> capability & 1;
}

// The per-unit enable bit of a capability, 0 when it is not one.
static unsigned unitBit(GLenum capability)
{
    switch (capability) {
    case GL_TEXTURE_1D: return UNIT_TEXTURE_1D;
    case GL_TEXTURE_2D: return UNIT_TEXTURE_2D;
    case GL_TEXTURE_GEN_S: return UNIT_GEN_S;
    // The four generation bits lie side by side from UNIT_GEN_S in the order S, T, R, Q, so a
    // coordinate index c corresponds to UNIT_GEN_S << c.
    case GL_TEXTURE_GEN_T: return UNIT_GEN_S << 1;
    case GL_TEXTURE_GEN_R: return UNIT_GEN_S << 2;
    case GL_TEXTURE_GEN_Q: return UNIT_GEN_S << 3;
    }
    return 0;
}

// An unknown name gives -1, not the 0 unitBit uses, because the result here is a position rather
// than a mask. It raises nothing, so that glIsEnabled can still try the client arrays.
static int capabilityBit(GLenum capability)
{
    for (const auto& entry : capabilityNames)
        if (entry.name == capability)
            return entry.bit;
    return -1;
}

static void setCapability(GLenum capability, bool on)
{
    // The texture enables belong to the active unit and have no ES counterpart, so they are
    // recorded and nothing is sent. They must be tried first, since capabilityNames does not list
    // them and the lookup below would refuse them.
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
    // The 1 has to be 64 bits wide: the table names 36 capabilities, more than a 32-bit shift can
    // reach.
    const uint64_t mask = uint64_t(1) << bit;
    // A repeated enable costs no driver call. This relies on ES already agreeing with
    // state.enables, which applyToEs brings about when a context is made and after each pop.
    if (bool(state.enables & mask) == on)
        return;
    state.enables = on ? state.enables | mask : state.enables & ~mask;
    // The ES capabilities occupy one run of bit positions, and esCapabilities must list them in
    // that same order. The position firstEsCapability + 2 picks GL_CULL_FACE, so reordering one
    // list without the other would switch the wrong thing in ES.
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
        // The client arrays can be asked about here but not switched by setCapability, which
        // raises an error for these names.
        switch (capability) {
        case GL_VERTEX_ARRAY: return client.vertex.enabled;
        case GL_COLOR_ARRAY: return client.colour.enabled;
        case GL_NORMAL_ARRAY: return client.normal.enabled;
        // The client side has its own active unit, separate from the state.activeUnit used for the
        // texture enables above.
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

// The zeroed start covers the fields not set below. The sources are, in order, the unit's texture,
// the previous unit's result and the constant colour.
static TexEnv initialEnv()
{
    TexEnv env = {};
    env.mode = GL_MODULATE;
    env.combineRgb = env.combineAlpha = GL_MODULATE;
    const GLenum sources[3] = {GL_TEXTURE, GL_PREVIOUS_ARB, GL_CONSTANT_ARB};
    for (int i = 0; i < 3; i++) {
        env.sourceRgb[i] = env.sourceAlpha[i] = sources[i];
        // The third RGB argument defaults to alpha because GL_INTERPOLATE uses it as the blend
        // factor. The first two are colours.
        env.operandRgb[i] = i < 2 ? GL_SRC_COLOR : GL_SRC_ALPHA;
        env.operandAlpha[i] = GL_SRC_ALPHA;
    }
    return env;
}

// GL's initial state, as the specification's state tables give it.
static void initialState(int width, int height)
{
    // Fields not set below, such as fogStart, alphaReference and clearColour, keep what State{}
    // gives them.
    state = State{};
    // Dithering and multisampling are the two capabilities GL starts with switched on.
    state.enables = uint64_t(1) << CAP_DITHER | uint64_t(1) << CAP_MULTISAMPLE;
    set4(state.colour, 1, 1, 1, 1);
    state.normal[2] = 1.0f;
    for (auto& coordinates : state.texCoord)
        set4(coordinates, 0, 0, 0, 1);
    state.shadeModel = GL_SMOOTH;
    set4(state.light.ambient, 0, 0, 0, 1);
    set4(state.light.diffuse, 1, 1, 1, 1);
    set4(state.light.specular, 1, 1, 1, 1);
    // Already in eye space, so it is written straight in without the modelview step of glLightfv.
    // With w at 0 it is a direction, along +z.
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
    // Elements 2 and 3 are width and height. Both boxes start out covering the size the caller
    // read from the context.
    state.viewport[2] = state.scissor[2] = width;
    state.viewport[3] = state.scissor[3] = height;
    state.matrixMode = GL_MODELVIEW;
    for (Unit& unit : state.units) {
        for (GLenum& mode : unit.genMode)
            mode = GL_EYE_LINEAR;
        // The S plane becomes (1, 0, 0, 0) and the T plane (0, 1, 0, 0). The R and Q planes get no
        // values, as GL starts them at zero.
        unit.objectPlane[0][0] = unit.objectPlane[1][1] = 1.0f;
        unit.eyePlane[0][0] = unit.eyePlane[1][1] = 1.0f;
        unit.env = initialEnv();
    }
    client = Client{};
    // ES also starts with both alignments at 4, so they need no sending; applyToEs leaves them
    // out.
    client.unpackAlignment = client.packAlignment = 4;
    resetMatrices();
    // Entries pushed under an earlier context hold texture names from it, which a later pop would
    // bind in the new one.
    attribStack.clear();
    clientStack.clear();
    forgetError();
    // Raised rather than reset, so that code remembering an earlier value sees a difference even
    // across a new context.
    uniformChanges++;
}

// Sends ES every piece of state it keeps itself, from the layer's copy (after a pop).
static void applyToEs()
{
    // Sent without comparing, unlike setCapability: after a pop the layer's copy has changed while
    // ES still has the old setting, so an early return would be wrong.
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
    for (int u = 0; u < imageUnitCount; u++) {
        // glBindTexture acts on the active unit, so each unit is selected before its binding is
        // sent.
        es.glActiveTexture(GL_TEXTURE0 + u);
        es.glBindTexture(GL_TEXTURE_2D, state.units[u].binding);
    }
    // Has to follow the loop, which leaves the last image unit selected.
    es.glActiveTexture(GL_TEXTURE0 + state.activeUnit);
}

} // namespace gles

using namespace gles;

// ---- taking over ------------------------------------------------------------------------

// Fetches every function of gl_es_calls.h; 0 if the driver lacks one.
static int fetchEsCalls()
{
    // A missing function does not end the fetch: each pointer is overwritten regardless, so none
    // from an earlier context stays behind.
    int complete = 1;
#define ES_CALL(name)                                                                      \
    es.name = reinterpret_cast<decltype(es.name)>(platformGetProc(#name));                \
    complete &= es.name != nullptr;
#include "platform/gl_es_calls.h"
#undef ES_CALL
    return complete;
}

// Needs the new context to be current, as it queries it at once. The steps run from the pointers,
// through the version check and the layer's records, to the state sent to ES. On 0, glEntry is
// left as it was.
int glesContextMade()
{
    // The production's own message for a context that could not be made follows; this says
    // what the layer missed.
    if (!fetchEsCalls()) {
        fprintf(stderr, "gl layer: the context's driver lacks an OpenGL ES 3.0 function\n");
        return 0;
    }
    const char* version = reinterpret_cast<const char*>(es.glGetString(GL_VERSION));
    // Compares the first 11 characters only: "OpenGL ES 3.2 Mesa" passes, while "OpenGL ES 2.0"
    // and a desktop "4.6.0" do not.
    if (!version || strncmp(version, "OpenGL ES 3", 11) != 0) {
        fprintf(stderr, "gl layer: the context is %s, not OpenGL ES 3\n",
                version ? version : "of no version");
        return 0;
    }
    // A fresh context's viewport has the size of its window, which is how the layer learns the
    // starting viewport and scissor size.
    GLint viewport[4] = {0, 0, 0, 0};
    es.glGetIntegerv(GL_VIEWPORT, viewport);
    initialState(viewport[2], viewport[3]);
    forgetPrograms();
    forgetTextures();
    startVertices();
    warmPrograms();
    // Comes after the other set-up calls, so that ES ends up agreeing with the layer's copy before
    // the first drawing.
    applyToEs();
    // The table is switched last, once nothing can fail any more, so callers never reach the
    // layer's functions with es half fetched.
    glEntry = GlEntryPoints{
#define GL_ENTRY(name) &gles::name,
#include "platform/gl_es_entries.h"
#undef GL_ENTRY
    };
    return 1;
}

// Names marked GL_OWN give the layer's function, those marked GL_PASSED the driver's own pointer.
// The latter belongs to the current context, so it must be asked for again after a new one is
// made. An unlisted name gives null and raises no GL error.
void* glesGetProc(const char* name)
{
    // ES's functions are looked up at each call: a new context fetches them anew.
    const struct {
        const char* name;
        void* entry;
    } entries[] = {
#define GL_OWN(proc) {#proc, reinterpret_cast<void*>(&gles::proc)},
#define GL_PASSED(proc) {#proc, reinterpret_cast<void*>(es.proc)},
#include "platform/gl_es_procs.h"
#undef GL_OWN
#undef GL_PASSED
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

// ---- attribute stacks -------------------------------------------------------------------

int attribStackDepth()
{
    return int(attribStack.size());
}

int clientStackDepth()
{
    return int(clientStack.size());
}

void glPushAttrib(GLbitfield mask)
{
    // An overflowing push stores nothing, so the pop meant to match it takes the entry below
    // instead.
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
    // A copy, not a reference: pop_back destroys the element, and the fields are read after it.
    const SavedState saved = attribStack.back();
    attribStack.pop_back();
    // The array members are copied with memcpy because RESTORE assigns, which C arrays do not
    // allow.
    if (saved.mask & GL_CURRENT_BIT) {
        memcpy(state.colour, saved.state.colour, sizeof state.colour);
        memcpy(state.normal, saved.state.normal, sizeof state.normal);
        memcpy(state.texCoord, saved.state.texCoord, sizeof state.texCoord);
    }
    if (saved.mask & GL_ENABLE_BIT) {
        state.enables = saved.state.enables;
        for (int u = 0; u < imageUnitCount; u++)
            state.units[u].enables = saved.state.units[u].enables;
    }
    RESTORE(GL_POLYGON_BIT, cullFaceMode);
    RESTORE(GL_POLYGON_BIT, frontFace);
    RESTORE(GL_POLYGON_BIT, polygonMode);
    RESTORE(GL_LIGHTING_BIT, shadeModel);
    // The position inside comes back as the eye-space value that was saved. It is not transformed
    // again, whatever the modelview is now.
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
        for (int u = 0; u < imageUnitCount; u++) {
            // Set aside because the next line replaces the whole unit. If only GL_TEXTURE_BIT was
            // pushed and GL_TEXTURE_2D was switched on afterwards, it stays on after the pop.
            const unsigned enables = state.units[u].enables;
            state.units[u] = saved.state.units[u];
            // The unit's enables belong to the enable group: only it restores them.
            if (!(saved.mask & GL_ENABLE_BIT))
                state.units[u].enables = enables;
        }
    }
    uniformChanges++;
    // Sends the full set whatever the mask held, which is simpler than tracking groups but makes
    // each pop cost a long run of driver calls.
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
    // Only the layer's record of the arrays goes back here; no ES call is made for them.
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
        // The alignments are sent here because applyToEs does not cover them, and later uploads
        // and reads would otherwise use the wrong row padding.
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

// Returns a pointer into state, so the setter and the getter share one lookup. Null means the name
// is not a one-value parameter, which glLightf uses as its test.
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
    // The order of the tests matters: lightVector knows GL_POSITION too, for the getter, and would
    // store it untransformed if it were asked first.
    if (float* scalar = lightScalar(name)) {
        *scalar = values[0];
    } else if (name == GL_POSITION) {
        // Kept in eye space, as the modelview of this moment takes it there.
        const float* m = modelview.m;
        // The matrix is stored by columns, so m[12] to m[14] hold the translation. With a
        // modelview that moves by (0, 0, -5), the point (1, 2, 3, 1) is kept as (1, 2, -2, 1),
        // while the direction (1, 2, 3, 0) stays unchanged.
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
    // A vector name has to stop here: glLightfv would read four floats from the address of a
    // single one.
    if (light != GL_LIGHT0 || !lightScalar(name)) {
        raise(GL_INVALID_ENUM);
        return;
    }
    glLightfv(light, name, &value);
}

// There is one material for both sides, so face does not affect what is stored. A refused name
// returns before uniformChanges is raised.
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
    // Shininess is the only one-value parameter; for the others glMaterialfv would read past the
    // single value.
    if (name != GL_SHININESS) {
        raise(GL_INVALID_ENUM);
        return;
    }
    glMaterialfv(face, name, &value);
}

void glFogfv(GLenum name, const GLfloat* values)
{
    switch (name) {
    // The mode arrives as a float. GL's enum values are small enough to be exact in one:
    // GL_LINEAR, 0x2601, travels as 9729.0 and converts back unchanged.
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

// Serves the mode as well as the numbers, passing through glFogf and so sharing its refusal of the
// colour.
void glFogi(GLenum name, GLint value)
{
    glFogf(name, GLfloat(value));
}

// GL_POSITION returns the stored eye-space position, not the numbers the caller once gave. Vectors
// need room for four floats, scalars for one.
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

// GL_AMBIENT_AND_DIFFUSE is accepted when setting but not here, as the two colours may differ by
// now.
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
    // ES has no shade model, so the value is only kept, for the lighting group of the stacks.
    state.shadeModel = mode;
}

void glAlphaFunc(GLenum function, GLclampf reference)
{
    state.alphaFunction = function;
    // Clamped to 0 to 1 as GL does: 1.5 is stored as 1 and -0.2 as 0. ES has no alpha test, so
    // nothing is sent.
    state.alphaReference = reference < 0.0f ? 0.0f : reference > 1.0f ? 1.0f : reference;
    uniformChanges++;
}

void glBlendFunc(GLenum source, GLenum destination)
{
    // Like the setters below that mirror a value, this one stores and sends each time, without the
    // comparison setCapability makes.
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
    // ES takes the depth as a float. The same narrowing is used for the copy, so a pop sends
    // exactly the value set here.
    state.clearDepth = float(depth);
    es.glClearDepthf(float(depth));
}

void glClear(GLbitfield mask)
{
    // Needs no values from the layer: ES clears with the colour, depth, masks and scissor already
    // mirrored to it.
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
    // Refused with the layer's own error before ES sees it. Zero is refused along with negative
    // widths.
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
    // This is the mask applied to both sides of the comparison, not the one that guards stencil
    // writes.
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
    // The order x, y, width, height is shared with initialState, which sets only the last two, and
    // with applyToEs.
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
    // Only the two alignments are recorded, since glPopClientAttrib restores just those. Any other
    // name goes to ES unrecorded, for ES to accept or refuse.
    if (name == GL_UNPACK_ALIGNMENT)
        client.unpackAlignment = value;
    else if (name == GL_PACK_ALIGNMENT)
        client.packAlignment = value;
    es.glPixelStorei(name, value);
}

} // namespace gles
