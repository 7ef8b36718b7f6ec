// The layer's generated programs: the fixed-function state a draw depends on is reduced to a
// key (lighting and colour material, the light's kind, fog, alpha test, shading model, and
// per unit its texture environment with the combiner's functions, sources and operands, and
// its coordinate generation); each key becomes a GLSL ES 3.00 program once, kept for the
// context's life; every draw makes its key's program current and sends the uniforms that
// changed since that program last drew. Each program's compile time and the frame it came in
// are kept for glesReport.
#include "platform/gl_es.h"
#include "platform/gl_es_layer.h"

#include <chrono>
#include <cstring>
#include <map>
#include <string>
#include <unordered_map>

namespace gles {

// ---- the key --------------------------------------------------------------------------------

enum Generation : uint8_t { GEN_OFF, GEN_OBJECT, GEN_EYE, GEN_SPHERE, GEN_NORMAL, GEN_REFLECTION };

// A unit that is off stays all zeros, whatever its other state, so changes to a disabled unit lead
// to no new program. The GL values the generator handles fit in 16 bits.
struct UnitKey {
    // alpha is filled in for GL_REPLACE alone, the one mode whose code depends on it; projective
    // selects a lookup that divides by q.
    uint8_t on, alpha, projective;
    uint8_t generation[4];
    uint16_t mode, combineRgb, combineAlpha;
    // Set only for GL_COMBINE_ARB; in the other modes they stay 0, so leftover combiner settings
    // do not split one program into several.
    uint16_t sourceRgb[3], sourceAlpha[3], operandRgb[3], operandAlpha[3];
};

// Only what the generated code depends on; everything else of the state is a uniform. Built
// zeroed, so that two equal states give equal bytes.
struct Key {
    // pointLight tells a light with a position from a directional one; it and colourMaterial stay
    // 0 without lighting.
    uint8_t lighting, colourMaterial, normalize, pointLight, flat;
    // 0 stands for no fog and for no alpha test; the GL values themselves are not 0, GL_NEVER
    // included.
    uint16_t fogMode, alphaFunction;
    UnitKey units[unitCount];
};

// A mode that is not listed counts as no generation, and the coordinate then comes from the
// vertex.
static Generation generationOf(GLenum mode)
{
    switch (mode) {
    case GL_OBJECT_LINEAR: return GEN_OBJECT;
    case GL_EYE_LINEAR: return GEN_EYE;
    case GL_SPHERE_MAP: return GEN_SPHERE;
    case GL_NORMAL_MAP: return GEN_NORMAL;
    case GL_REFLECTION_MAP: return GEN_REFLECTION;
    }
    return GEN_OFF;
}

// Whether any unit generates a coordinate from the eye-space reflection vector.
static bool needsReflection(const Key& key)
{
    for (const UnitKey& k : key.units)
        for (uint8_t g : k.generation)
            if (g == GEN_SPHERE || g == GEN_REFLECTION)
                return true;
    return false;
}

// Reflection counts because the vector is mirrored about the normal. vertexSource declares its
// normal under this same test, so whatever new code reads the normal there must be added here too.
static bool needsNormal(const Key& key)
{
    if (key.lighting || needsReflection(key))
        return true;
    for (const UnitKey& k : key.units)
        for (uint8_t g : k.generation)
            if (g == GEN_NORMAL)
                return true;
    return false;
}

// Reduces the current state to the bytes programs are looked up by. A field should be set only
// where the generated source depends on it: a needless one multiplies the programs, and a
// forgotten one makes two states share a program that fits only one of them.
static void makeKey(Key* key, unsigned fourComponentUnits)
{
    // Clears the padding between the fields along with them; memcmp and the map compare those
    // bytes too.
    memset(key, 0, sizeof *key);
    // Light 0 is the only light the programs know. With lighting on but that light off, the key
    // says unlit and the vertex colour is passed through.
    key->lighting = isOn(CAP_LIGHTING) && isOn(CAP_LIGHT0);
    if (key->lighting) {
        key->colourMaterial = isOn(CAP_COLOR_MATERIAL);
        key->pointLight = state.light.position[3] != 0.0f;
    }
    key->flat = state.shadeModel == GL_FLAT;
    key->fogMode = isOn(CAP_FOG) ? uint16_t(state.fogMode) : 0;
    // GL_ALWAYS discards nothing, so it shares the key of a disabled test.
    key->alphaFunction =
        isOn(CAP_ALPHA_TEST) && state.alphaFunction != GL_ALWAYS ? uint16_t(state.alphaFunction) : 0;
    for (int u = 0; u < unitCount; u++) {
        const Unit& unit = state.units[u];
        UnitKey& k = key->units[u];
        if (!(unit.enables & UNIT_TEXTURE_2D))
            continue;
        k.on = 1;
        // UNIT_GEN_S shifted by c gives the bits of S, T, R and Q in turn: 4, 8, 16 and 32.
        for (int c = 0; c < 4; c++)
            if (unit.enables & (UNIT_GEN_S << c))
                k.generation[c] = generationOf(unit.genMode[c]);
        // q is 1 unless the coordinates bring one, q is generated, or the matrix projects.
        const float* m = textureMatrix[u].m;
        // m[3], m[7], m[11] and m[15] are the matrix's bottom row, which makes the new q. At 0, 0,
        // 0, 1 it hands q through, so a q of 1 stays 1 and the plain lookup will do.
        k.projective = (fourComponentUnits >> u & 1) || k.generation[3] != GEN_OFF ||
                       m[3] != 0.0f || m[7] != 0.0f || m[11] != 0.0f || m[15] != 1.0f;
        const TexEnv& env = unit.env;
        k.mode = uint16_t(env.mode);
        // The texture's own alpha is part of the key here, so binding a texture of the other kind
        // can switch programs even though the environment is the same.
        if (env.mode == GL_REPLACE)
            k.alpha = textureHasAlpha(unit.binding);
        if (env.mode != GL_COMBINE_ARB)
            continue;
        k.combineRgb = uint16_t(env.combineRgb);
        k.combineAlpha = uint16_t(env.combineAlpha);
        for (int i = 0; i < 3; i++) {
            k.sourceRgb[i] = uint16_t(env.sourceRgb[i]);
            k.sourceAlpha[i] = uint16_t(env.sourceAlpha[i]);
            k.operandRgb[i] = uint16_t(env.operandRgb[i]);
            k.operandAlpha[i] = uint16_t(env.operandAlpha[i]);
        }
    }
    // Comes last because needsNormal reads the lighting and generation fields filled in above.
    // Without a use for the normal the flag stays 0, and the enable makes no second program.
    key->normalize = (isOn(CAP_NORMALIZE) || isOn(CAP_RESCALE_NORMAL)) && needsNormal(*key);
}

// ---- the generated source -------------------------------------------------------------------

static std::string unitName(const char* name, int u)
{
    return name + std::to_string(u);
}

// Writes the vertex shader of a key. The inputs are named as in attributeNames and the uniforms as
// build looks them up; a name changed on one side alone would simply not be found. The outputs
// have to match what fragmentSource declares under the same conditions, or the program does not
// link.
static std::string vertexSource(const Key& key)
{
    std::string s = "#version 300 es\nprecision highp float;\n"
                    "in vec4 aPosition;\nin vec4 aColour;\nin vec3 aNormal;\n"
                    "uniform mat4 uModelview;\nuniform mat4 uProjection;\n"
                    "uniform mat3 uNormalMatrix;\n";
    // The flat qualifier stands in both shaders: here and in fragmentSource, since GLSL ES wants
    // the interpolation of the two to agree.
    s += key.flat ? "flat out vec4 vColour;\n" : "out vec4 vColour;\n";
    if (key.fogMode)
        s += "out float vFogDistance;\n";
    if (key.lighting)
        s += "uniform vec4 uLightPosition, uLightAmbient, uLightDiffuse, uLightSpecular;\n"
             "uniform vec3 uAttenuation;\n"
             "uniform vec4 uMaterialAmbient, uMaterialDiffuse, uMaterialSpecular, "
             "uMaterialEmission, uSceneAmbient;\nuniform float uShininess;\n";
    for (int u = 0; u < unitCount; u++) {
        if (!key.units[u].on)
            continue;
        const std::string n = std::to_string(u);
        s += "in vec4 aTexCoord" + n + ";\nout vec4 vTexCoord" + n + ";\nuniform mat4 uTextureMatrix" +
             n + ";\nuniform vec4 uObjectPlane" + n + "[4];\nuniform vec4 uEyePlane" + n + "[4];\n";
    }
    s += "void main() {\n"
         "  vec4 eye = uModelview * aPosition;\n"
         "  gl_Position = uProjection * eye;\n";
    // The normal comes before lighting and reflection, which both use it. Without the normalizing
    // step its length is whatever the normal matrix leaves.
    if (needsNormal(key)) {
        s += "  vec3 normal = uNormalMatrix * aNormal;\n";
        if (key.normalize)
            s += "  normal = normalize(normal);\n";
    }
    if (key.lighting) {
        // With colour material the vertex colour replaces both the ambient and the diffuse
        // material; emission, specular and shininess still come from the uniforms.
        s += key.colourMaterial ? "  vec4 ambient = clamp(aColour, 0.0, 1.0), diffuse = ambient;\n"
                                : "  vec4 ambient = uMaterialAmbient, diffuse = uMaterialDiffuse;\n";
        // The positional light is compared with the vertex in eye space, each divided by its w.
        // Attenuation of 1, 0 and 0.25 at a distance of 2 gives 1 / (1 + 0 + 1), or 0.5. It scales
        // the light's own ambient as well, but neither the emission nor the scene's ambient.
        if (key.pointLight)
            s += "  vec3 toLight = uLightPosition.xyz / uLightPosition.w - eye.xyz / eye.w;\n"
                 "  float distance = length(toLight);\n"
                 "  toLight /= distance;\n"
                 "  float attenuation = 1.0 / (uAttenuation.x + uAttenuation.y * distance +\n"
                 "                             uAttenuation.z * distance * distance);\n";
        else
            s += "  vec3 toLight = normalize(uLightPosition.xyz);\n"
                 "  float attenuation = 1.0;\n";
        // GL 1.x's one light with an infinite viewer: the half vector leans towards +z, and a
        // shininess of 0 makes the highlight full wherever the light reaches.
        s += "  float nDotL = max(dot(normal, toLight), 0.0);\n"
             "  float nDotH = max(dot(normal, normalize(toLight + vec3(0.0, 0.0, 1.0))), 0.0);\n"
             "  float highlight = nDotL > 0.0 ? (uShininess == 0.0 ? 1.0 : pow(nDotH, uShininess)) : 0.0;\n"
             "  vec3 lit = uMaterialEmission.rgb + uSceneAmbient.rgb * ambient.rgb +\n"
             "    attenuation * (uLightAmbient.rgb * ambient.rgb + nDotL * uLightDiffuse.rgb * diffuse.rgb +\n"
             "                   highlight * uLightSpecular.rgb * uMaterialSpecular.rgb);\n"
             "  vColour = clamp(vec4(lit, diffuse.a), 0.0, 1.0);\n";
    } else {
        // GL clamps the colour a vertex brings to [0, 1] before it is interpolated.
        s += "  vColour = clamp(aColour, 0.0, 1.0);\n";
    }
    if (needsReflection(key))
        s += "  vec3 reflected = reflect(normalize(eye.xyz), normal);\n"
             "  vec2 sphere = reflected.xy / (2.0 * sqrt(reflected.x * reflected.x + reflected.y *\n"
             "    reflected.y + (reflected.z + 1.0) * (reflected.z + 1.0))) + 0.5;\n";
    // GLSL calls the third texture coordinate p, since r already names red; the index c is the
    // same as in UnitKey::generation.
    static const char* const components = "stpq";
    for (int u = 0; u < unitCount; u++) {
        const UnitKey& k = key.units[u];
        if (!k.on)
            continue;
        const std::string n = std::to_string(u);
        // Starts from the vertex's coordinates, so that the components without generation keep
        // their values when others are replaced.
        s += "  vec4 coordinates" + n + " = aTexCoord" + n + ";\n";
        for (int c = 0; c < 4; c++) {
            const std::string target = "  coordinates" + n + "." + components[c] + " = ";
            std::string plane = "[0]";
            // Writes the plane's index into the brackets: c = 2 turns "[0]" into "[2]", the R
            // plane.
            plane[1] = char('0' + c);
            if (k.generation[c] == GEN_OBJECT)
                s += target + "dot(uObjectPlane" + n + plane + ", aPosition);\n";
            else if (k.generation[c] == GEN_EYE)
                s += target + "dot(uEyePlane" + n + plane + ", eye);\n";
            else if (k.generation[c] == GEN_SPHERE)
                s += target + "sphere." + (c ? "y" : "x") + ";\n";
            else if (k.generation[c] == GEN_NORMAL)
                s += target + "normal." + "xyz"[c] + ";\n";
            else if (k.generation[c] == GEN_REFLECTION)
                s += target + "reflected." + "xyz"[c] + ";\n";
        }
        // The texture matrix applies after generation, to generated and supplied components alike.
        s += "  vTexCoord" + n + " = uTextureMatrix" + n + " * coordinates" + n + ";\n";
    }
    if (key.fogMode)
        s += "  vFogDistance = abs(eye.z);\n";
    return s + "}\n";
}

// The GLSL of a combiner source as one of the four operands takes it.
static std::string operand(GLenum source, GLenum op, int u, bool alpha)
{
    std::string x;
    switch (source) {
    case GL_TEXTURE: x = "texel"; break;
    case GL_CONSTANT_ARB: x = unitName("uEnvColour", u); break;
    case GL_PRIMARY_COLOR_ARB: x = "primary"; break;
    // GL_PREVIOUS_ARB arrives here. In the first enabled unit, previous still holds the primary
    // colour, as fragmentSource initializes it.
    default: x = "previous"; break;
    }
    // rgb operands come out as a vec3 and alpha operands as a float. Each difference is wrapped in
    // parentheses or in vec3(), so that combination can join operands with any operator.
    // GL_SRC_COLOR takes the return at the end.
    switch (op) {
    case GL_ONE_MINUS_SRC_COLOR: return alpha ? "(1.0 - " + x + ".a)" : "(1.0 - " + x + ".rgb)";
    case GL_SRC_ALPHA: return alpha ? x + ".a" : "vec3(" + x + ".a)";
    case GL_ONE_MINUS_SRC_ALPHA: return alpha ? "(1.0 - " + x + ".a)" : "vec3(1.0 - " + x + ".a)";
    }
    return alpha ? x + ".a" : x + ".rgb";
}

// Joins the operands into one GLSL expression. The result has no parentheses around it, so callers
// place it where precedence cannot split it, as an argument of vec4(). GL_MODULATE takes the
// product at the end.
static std::string combination(GLenum function, const std::string a[3], bool alpha)
{
    switch (function) {
    case GL_REPLACE: return a[0];
    case GL_ADD: return a[0] + " + " + a[1];
    case GL_ADD_SIGNED_ARB: return a[0] + " + " + a[1] + " - 0.5";
    // GL defines this as a0 * a2 + a1 * (1 - a2), while mix weights its second argument; hence
    // a[1] comes first. With a0 = 1, a1 = 0 and a2 = 0.25 the result is 0.25.
    case GL_INTERPOLATE_ARB: return "mix(" + a[1] + ", " + a[0] + ", " + a[2] + ")";
    case GL_SUBTRACT_ARB: return a[0] + " - " + a[1];
    case GL_DOT3_RGB_ARB:
    case GL_DOT3_RGBA_ARB: {
        // Operands hold signed components packed around 0.5: two of (1, 0.5, 0.5) give 4 * 0.25,
        // or 1. The alpha flag only chooses between the bare scalar and a vec3 of it.
        const std::string dot = "4.0 * dot(" + a[0] + " - 0.5, " + a[1] + " - 0.5)";
        return alpha ? dot : "vec3(" + dot + ")";
    }
    }
    return a[0] + " * " + a[1];
}

// Emits one unit's step: it samples into texel and folds that into previous, which carries the
// colour from unit to unit. The units must therefore be emitted in ascending order.
static std::string unitStage(const UnitKey& k, int u)
{
    const std::string n = std::to_string(u);
    // textureProj with a vec4 divides s and t by q; the plain lookup ignores q, which is right
    // only while it is 1.
    std::string s = k.projective
                        ? "  texel = textureProj(uTexture" + n + ", vTexCoord" + n + ");\n"
                        : "  texel = texture(uTexture" + n + ", vTexCoord" + n + ".st);\n";
    switch (k.mode) {
    case GL_REPLACE:
        return s + (k.alpha ? "  previous = texel;\n" : "  previous = vec4(texel.rgb, previous.a);\n");
    case GL_ADD:
        return s + "  previous = vec4(previous.rgb + texel.rgb, previous.a * texel.a);\n";
    case GL_DECAL:
        return s + "  previous = vec4(mix(previous.rgb, texel.rgb, texel.a), previous.a);\n";
    case GL_BLEND:
        return s + "  previous = vec4(mix(previous.rgb, uEnvColour" + n +
               ".rgb, texel.rgb), previous.a * texel.a);\n";
    case GL_COMBINE_ARB: {
        std::string rgb[3], alpha[3];
        for (int i = 0; i < 3; i++) {
            rgb[i] = operand(k.sourceRgb[i], k.operandRgb[i], u, false);
            alpha[i] = operand(k.sourceAlpha[i], k.operandAlpha[i], u, true);
        }
        // This function fills all four channels with the dot product, so the alpha combiner is
        // ignored. The true asks for the scalar, which vec4() spreads over them.
        if (k.combineRgb == GL_DOT3_RGBA_ARB)
            return s + "  previous = vec4(" + combination(k.combineRgb, rgb, true) + ");\n";
        return s + "  previous = vec4(" + combination(k.combineRgb, rgb, false) + ", " +
               combination(k.combineAlpha, alpha, true) + ");\n";
    }
    }
    // GL_MODULATE, and whatever mode has no case above.
    return s + "  previous *= texel;\n";
}

// Whether the unit's result lies within [0, 1] whenever its inputs do: then it needs no
// clamp. Sums and differences may leave it.
static bool staysInRange(const UnitKey& k)
{
    // Two colours of 0.75 already add up to 1.5.
    if (k.mode == GL_ADD)
        return false;
    if (k.mode != GL_COMBINE_ARB)
        return true;
    // Both functions have to pass, since one clamp covers rgb and alpha together. A product or a
    // mix of values in [0, 1] cannot leave it, while a dot product can reach 3 or -3.
    for (uint16_t function : {k.combineRgb, k.combineAlpha})
        if (function != GL_REPLACE && function != GL_MODULATE && function != GL_INTERPOLATE_ARB)
            return false;
    return true;
}

// Gives the condition under which a fragment is kept; fragmentSource negates it for the discard.
// GL_NEVER thus discards every fragment, and GL_ALWAYS does not get this far, as makeKey turns it
// into 0.
static const char* comparison(GLenum function)
{
    switch (function) {
    case GL_NEVER: return "false";
    case GL_LESS: return "alpha < uAlphaReference";
    case GL_EQUAL: return "alpha == uAlphaReference";
    case GL_LEQUAL: return "alpha <= uAlphaReference";
    case GL_GREATER: return "alpha > uAlphaReference";
    case GL_NOTEQUAL: return "alpha != uAlphaReference";
    case GL_GEQUAL: return "alpha >= uAlphaReference";
    }
    return "true";
}

// Writes the fragment shader in GL's order: the units from 0 up, then fog, then the alpha test,
// then the rounding to colour steps. In that rounding a value of 127.49 steps goes to 4080
// thirty-seconds, which is 127.5, and so to the even 128; 126.49 becomes 126.5 and then 126.
static std::string fragmentSource(const Key& key)
{
    std::string s = "#version 300 es\nprecision highp float;\n";
    s += key.flat ? "flat in vec4 vColour;\n" : "in vec4 vColour;\n";
    s += "out vec4 fragmentColour;\n";
    for (int u = 0; u < unitCount; u++) {
        if (!key.units[u].on)
            continue;
        const std::string n = std::to_string(u);
        s += "in vec4 vTexCoord" + n + ";\nuniform sampler2D uTexture" + n +
             ";\nuniform vec4 uEnvColour" + n + ";\n";
    }
    if (key.fogMode)
        s += "in float vFogDistance;\nuniform vec4 uFogColour;\nuniform vec4 uFog;\n";
    if (key.alphaFunction)
        s += "uniform float uAlphaReference;\n";
    s += "void main() {\n  vec4 primary = vColour, previous = primary, texel;\n";
    // The clamp follows each unit that needs it, not just the last, because GL limits the result
    // before the next unit reads it.
    for (int u = 0; u < unitCount; u++)
        if (key.units[u].on)
            s += unitStage(key.units[u], u) + (staysInRange(key.units[u]) ? "" : "  previous = clamp(previous, 0.0, 1.0);\n");
    if (key.fogMode) {
        // uFog: start, end, density, 1 / (end - start).
        if (key.fogMode == GL_LINEAR)
            s += "  float fog = (uFog.y - vFogDistance) * uFog.w;\n";
        else if (key.fogMode == GL_EXP)
            s += "  float fog = exp(-uFog.z * vFogDistance);\n";
        else
            s += "  float fog = exp(-(uFog.z * vFogDistance) * (uFog.z * vFogDistance));\n";
        // fog is the share of the fragment's own colour: 1 is clear and 0 is all fog. With linear
        // fog from 10 to 30, a distance of 15 gives (30 - 15) / 20, or 0.75. Alpha is left out, so
        // fog cannot change the alpha test.
        s += "  previous.rgb = mix(uFogColour.rgb, previous.rgb, clamp(fog, 0.0, 1.0));\n";
    }
    if (key.alphaFunction)
        s += std::string("  float alpha = previous.a;\n  if (!(") + comparison(key.alphaFunction) +
             ")) discard;\n";
    // The colour buffer's step is 1/255. Desktop llvmpipe rounds a fixed-function result that
    // lies halfway between two steps to the even one (a level of the glow is a sum of eight
    // eighths, where that happens at every eighth texel value); the same driver's texels reach
    // a program a hair off, so without this every halfway value would round down, and the
    // glow's finer levels would lose a step in eight. Within 1/64 of a step is halfway.
    return s + "  fragmentColour = roundEven(round(previous * (255.0 * 32.0)) / 32.0) / 255.0;\n}\n";
}

// ---- programs -------------------------------------------------------------------------------

struct Uniforms {
    // Each location is -1 where the program lacks the uniform, and sendUniforms reads that as a
    // sign that the feature is off.
    GLint modelview, projection, normalMatrix;
    GLint lightPosition, lightAmbient, lightDiffuse, lightSpecular, attenuation;
    GLint materialAmbient, materialDiffuse, materialSpecular, materialEmission, sceneAmbient,
        shininess;
    GLint fogColour, fog, alphaReference;
    GLint textureMatrix[unitCount], objectPlane[unitCount], eyePlane[unitCount],
        envColour[unitCount];
};

struct Program {
    GLuint name;
    Uniforms uniforms;
    // Kept per program because uniforms belong to the program: if A was sent at count 7 and a
    // change made it 8 while B drew, A still has to be sent when it comes back.
    uint32_t sentAt; // uniformChanges when its uniforms were last sent
    double compileSeconds;
    long frame;
    bool warmed; // built when the context was made, not by a draw
};

// Keyed by the raw bytes of a Key. current points into the map, which works because an
// unordered_map keeps its elements in place when it grows; a container that moves them would leave
// that pointer dangling.
static std::unordered_map<std::string, Program> programs;
static Program* current = nullptr; // the generated program ES has, or had before the engine's
GLuint engineProgram = 0;
static double warmSeconds = 0.0;
// Counts failed compiles and links, not programs: a shader that does not compile usually makes the
// link fail too, and both are counted.
static int failures = 0;
// The key current was chosen for; it means something only while current is not null.
static Key currentKey;
static double compileSeconds = 0.0;

void forgetPrograms()
{
    // The names belonged to the context that is gone.
    programs.clear();
    // The pointer led into the map just cleared, and a null one makes the next draw look its
    // program up again.
    current = nullptr;
    engineProgram = 0;
    failures = 0;
}

// Unbinding the engine's program gives ES back the generated one it had: the next draw of
// the same state then switches nothing.
void APIENTRY glUseProgram(GLuint program)
{
    // current is left alone while the engine's program is bound, so that passing 0 later can
    // restore it. With neither of them, ES gets 0.
    engineProgram = program;
    es.glUseProgram(program ? program : current ? current->name : 0);
}

// Returns the shader's name even when it does not compile: the failure goes to stderr with the
// source, and build carries on to the link, which reports again.
static GLuint compiled(GLenum type, const std::string& source)
{
    const GLuint shader = es.glCreateShader(type);
    const char* text = source.c_str();
    es.glShaderSource(shader, 1, &text, nullptr);
    es.glCompileShader(shader);
    GLint ok = 0;
    es.glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048] = "";
        es.glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        fprintf(stderr, "gl layer: a generated shader does not compile: %s\n%s", log, text);
        failures++;
    }
    return shader;
}

// The index is the attribute location, in the order of the ATTRIB_ values. Raising unitCount needs
// more names here, or the added entries would be null.
static const char* const attributeNames[attributeCount] = {
    "aPosition", "aColour", "aNormal", "aTexCoord0", "aTexCoord1", "aTexCoord2", "aTexCoord3"};

// Generates, compiles and links the program of a key and looks up its uniforms. A failure is
// reported and counted, but the Program is returned all the same and kept by the callers, so a bad
// key is not compiled again at every draw.
static Program build(const Key& key)
{
    const auto start = std::chrono::steady_clock::now();
    Program p = {};
    p.name = es.glCreateProgram();
    const GLuint vertex = compiled(GL_VERTEX_SHADER, vertexSource(key));
    const GLuint fragment = compiled(GL_FRAGMENT_SHADER, fragmentSource(key));
    es.glAttachShader(p.name, vertex);
    es.glAttachShader(p.name, fragment);
    // Has to come before the link, which is when locations take effect. Fixed ones let the same
    // arrays feed every generated program; names a shader does not declare are ignored.
    for (int a = 0; a < attributeCount; a++)
        es.glBindAttribLocation(p.name, a, attributeNames[a]);
    es.glLinkProgram(p.name);
    GLint linked = 0;
    es.glGetProgramiv(p.name, GL_LINK_STATUS, &linked);
    if (!linked) {
        char log[2048] = "";
        es.glGetProgramInfoLog(p.name, sizeof log, nullptr, log);
        fprintf(stderr, "gl layer: a generated program does not link: %s\n", log);
        failures++;
    }
    // The shaders are still attached, so ES only marks them and frees them together with the
    // program.
    es.glDeleteShader(vertex);
    es.glDeleteShader(fragment);
    auto at = [&p](const std::string& name) { return es.glGetUniformLocation(p.name, name.c_str()); };
    Uniforms& u = p.uniforms;
    u.modelview = at("uModelview");
    u.projection = at("uProjection");
    u.normalMatrix = at("uNormalMatrix");
    u.lightPosition = at("uLightPosition");
    u.lightAmbient = at("uLightAmbient");
    u.lightDiffuse = at("uLightDiffuse");
    u.lightSpecular = at("uLightSpecular");
    u.attenuation = at("uAttenuation");
    u.materialAmbient = at("uMaterialAmbient");
    u.materialDiffuse = at("uMaterialDiffuse");
    u.materialSpecular = at("uMaterialSpecular");
    u.materialEmission = at("uMaterialEmission");
    u.sceneAmbient = at("uSceneAmbient");
    u.shininess = at("uShininess");
    u.fogColour = at("uFogColour");
    u.fog = at("uFog");
    u.alphaReference = at("uAlphaReference");
    // glUniform1i writes to the program in use, so this one has to be bound before the samplers
    // are set. It stays bound on return, and the callers bind what they want afterwards.
    es.glUseProgram(p.name);
    for (int t = 0; t < unitCount; t++) {
        u.textureMatrix[t] = at(unitName("uTextureMatrix", t));
        u.objectPlane[t] = at(unitName("uObjectPlane", t));
        u.eyePlane[t] = at(unitName("uEyePlane", t));
        u.envColour[t] = at(unitName("uEnvColour", t));
        const GLint sampler = at(unitName("uTexture", t));
        // Sampler t reads unit t for the program's whole life, so it is set once here and is no
        // part of sendUniforms.
        if (sampler >= 0)
            es.glUniform1i(sampler, t);
    }
    // Any count other than the present one makes the first use send everything. The type is
    // unsigned, so at 0 this wraps round and still differs.
    p.sentAt = uniformChanges - 1;
    p.compileSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    p.frame = framesEnded;
    compileSeconds += p.compileSeconds;
    return p;
}

static void send4(GLint location, const float* v)
{
    if (location >= 0)
        es.glUniform4fv(location, 1, v);
}

// Sends to the program ES has in use, so the one these locations belong to has to be bound first.
// It sends all the program's uniforms, not just the changed ones, because uniformChanges does not
// tell which they were.
static void sendUniforms(const Uniforms& u)
{
    es.glUniformMatrix4fv(u.modelview, 1, GL_FALSE, modelview.m);
    es.glUniformMatrix4fv(u.projection, 1, GL_FALSE, projection.m);
    // Spares programs without normals the inverse.
    if (u.normalMatrix >= 0) {
        // The inverse transpose of the modelview's upper 3x3 takes normals to eye space.
        const Matrix inv = inverse(modelview);
        float normal[9];
        for (int column = 0; column < 3; column++)
            for (int row = 0; row < 3; row++)
                normal[column * 3 + row] = inv.m[row * 4 + column];
        es.glUniformMatrix3fv(u.normalMatrix, 1, GL_FALSE, normal);
    }
    // Every lit program reads uLightPosition, with a point light or a directional one, so its
    // location stands for lighting as a whole. The attenuation and the ambient and diffuse
    // material may still be missing and are tested one by one.
    if (u.lightPosition >= 0) {
        const Light& light = state.light;
        const Material& material = state.material;
        send4(u.lightPosition, light.position);
        send4(u.lightAmbient, light.ambient);
        send4(u.lightDiffuse, light.diffuse);
        send4(u.lightSpecular, light.specular);
        const float attenuation[3] = {light.constant, light.linear, light.quadratic};
        if (u.attenuation >= 0)
            es.glUniform3fv(u.attenuation, 1, attenuation);
        send4(u.materialAmbient, material.ambient);
        send4(u.materialDiffuse, material.diffuse);
        send4(u.materialSpecular, material.specular);
        send4(u.materialEmission, material.emission);
        send4(u.sceneAmbient, state.lightModelAmbient);
        if (u.shininess >= 0)
            es.glUniform1f(u.shininess, material.shininess);
    }
    if (u.fog >= 0) {
        const float range = state.fogEnd - state.fogStart;
        // In the order the shader's uFog reads them. An empty range sends 0 as its reciprocal
        // instead of dividing by zero; linear fog is then 0 everywhere, which means the plain fog
        // colour.
        const float fog[4] = {state.fogStart, state.fogEnd, state.fogDensity,
                              range != 0.0f ? 1.0f / range : 0.0f};
        es.glUniform4fv(u.fog, 1, fog);
        send4(u.fogColour, state.fogColour);
    }
    if (u.alphaReference >= 0)
        es.glUniform1f(u.alphaReference, state.alphaReference);
    for (int t = 0; t < unitCount; t++) {
        if (u.textureMatrix[t] >= 0)
            es.glUniformMatrix4fv(u.textureMatrix[t], 1, GL_FALSE, textureMatrix[t].m);
        // The location is that of element 0, and the four planes lie one after another in the
        // state. ES ignores the elements past the last one the shader uses.
        if (u.objectPlane[t] >= 0)
            es.glUniform4fv(u.objectPlane[t], 4, &state.units[t].objectPlane[0][0]);
        if (u.eyePlane[t] >= 0)
            es.glUniform4fv(u.eyePlane[t], 4, &state.units[t].eyePlane[0][0]);
        send4(u.envColour[t], state.units[t].env.colour);
    }
    // Counts one whole sending, not the single glUniform calls.
    counts.uniformUploads++;
}

// Call it only while engineProgram is 0: when the key has not changed it binds nothing and relies
// on ES still having current in use, so with the engine's program bound the uniforms would go
// there.
void useProgramForState(unsigned fourComponentUnits)
{
    Key key;
    makeKey(&key, fourComponentUnits);
    // Consecutive draws of one state stop at this comparison and skip the map.
    if (!current || memcmp(&key, &currentKey, sizeof key) != 0) {
        // The length is given because the key is full of zero bytes, at the first of which a plain
        // C string would end.
        const std::string bytes(reinterpret_cast<const char*>(&key), sizeof key);
        auto found = programs.find(bytes);
        // A key met for the first time is compiled within the draw that needs it, which then
        // waits; reportPrograms names such keys.
        if (found == programs.end())
            found = programs.emplace(bytes, build(key)).first;
        current = &found->second;
        currentKey = key;
        // Also needed after a build, which leaves the new program bound, and before the uniforms
        // below, which go to the bound program.
        es.glUseProgram(current->name);
        counts.programSwitches++;
    }
    // Checked after a switch as well as without one, since the state may have changed while other
    // programs were drawing.
    if (current->sentAt != uniformChanges) {
        sendUniforms(current->uniforms);
        current->sentAt = uniformChanges;
    }
}

// ---- built when the context is made ---------------------------------------------------------

// The keys a whole render of the production makes (glesReport prints any other a draw needed,
// in this form): built with the context, so that no frame waits for a compile.
// The table names only the fields a key sets; the others are zero, as GL's defaults make them.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
static const Key knownKeys[] = {
#include "platform/gl_es_known_keys.h"
};
#pragma GCC diagnostic pop

// Needs a current context, and fills the same map the draws search. Its time covers the whole
// loop, lookups included.
void warmPrograms()
{
    const auto start = std::chrono::steady_clock::now();
    for (const Key& known : knownKeys) {
        // Copied whole, so that the bytes between the fields are the table's zeros, as
        // makeKey's are.
        Key key;
        memcpy(&key, &known, sizeof key);
        const std::string bytes(reinterpret_cast<const char*>(&key), sizeof key);
        // A key listed twice in the table, or built already, is not compiled again.
        if (programs.count(bytes))
            continue;
        Program& p = programs.emplace(bytes, build(key)).first->second;
        p.warmed = true;
    }
    // Each build left its program bound. With ES at 0 and current null, the first draw has to go
    // through the full switch in useProgramForState.
    es.glUseProgram(0);
    current = nullptr;
    warmSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace gles

GlesProgramCounts glesProgramCounts()
{
    GlesProgramCounts counts = {int(gles::programs.size()), 0, gles::failures};
    // warmed is a bool, so adding it counts the programs that were built ahead.
    for (const auto& entry : gles::programs)
        counts.warmed += entry.second.warmed;
    return counts;
}

namespace gles {

// GL's names for the values a key holds, for the report's lines.
static const struct {
    unsigned value;
    const char* name;
} keyValueNames[] = {
    {GL_MODULATE, "GL_MODULATE"}, {GL_REPLACE, "GL_REPLACE"}, {GL_ADD, "GL_ADD"},
    {GL_DECAL, "GL_DECAL"}, {GL_BLEND, "GL_BLEND"}, {GL_COMBINE_ARB, "GL_COMBINE_ARB"},
    {GL_INTERPOLATE_ARB, "GL_INTERPOLATE_ARB"}, {GL_ADD_SIGNED_ARB, "GL_ADD_SIGNED_ARB"},
    {GL_SUBTRACT_ARB, "GL_SUBTRACT_ARB"}, {GL_DOT3_RGB_ARB, "GL_DOT3_RGB_ARB"},
    {GL_DOT3_RGBA_ARB, "GL_DOT3_RGBA_ARB"}, {GL_TEXTURE, "GL_TEXTURE"},
    {GL_PREVIOUS_ARB, "GL_PREVIOUS_ARB"}, {GL_CONSTANT_ARB, "GL_CONSTANT_ARB"},
    {GL_PRIMARY_COLOR_ARB, "GL_PRIMARY_COLOR_ARB"}, {GL_SRC_COLOR, "GL_SRC_COLOR"},
    {GL_ONE_MINUS_SRC_COLOR, "GL_ONE_MINUS_SRC_COLOR"}, {GL_SRC_ALPHA, "GL_SRC_ALPHA"},
    {GL_ONE_MINUS_SRC_ALPHA, "GL_ONE_MINUS_SRC_ALPHA"}, {GL_LINEAR, "GL_LINEAR"},
    {GL_EXP, "GL_EXP"}, {GL_EXP2, "GL_EXP2"}, {GL_NEVER, "GL_NEVER"}, {GL_LESS, "GL_LESS"},
    {GL_EQUAL, "GL_EQUAL"}, {GL_LEQUAL, "GL_LEQUAL"}, {GL_GREATER, "GL_GREATER"},
    {GL_NOTEQUAL, "GL_NOTEQUAL"}, {GL_GEQUAL, "GL_GEQUAL"},
};

// PLAIN prints a decimal number, GL_NAME looks the value up in keyValueNames, and GENERATION takes
// it as an index into the Generation names.
enum ValueKind { PLAIN, GL_NAME, GENERATION };

static std::string valueText(unsigned value, ValueKind kind)
{
    // In the order of the Generation enum, whose values index it; a new one has to be added at the
    // same place in both.
    static const char* const generations[] = {"GEN_OFF",    "GEN_OBJECT", "GEN_EYE",
                                              "GEN_SPHERE", "GEN_NORMAL", "GEN_REFLECTION"};
    if (kind == GENERATION && value < sizeof generations / sizeof *generations)
        return generations[value];
    // A value without a name falls through to hexadecimal, which is still a valid initializer; an
    // unused entry of 0 thus prints as 0x0.
    if (kind == GL_NAME)
        for (const auto& entry : keyValueNames)
            if (entry.value == value)
                return entry.name;
    // Room enough for any 32-bit value: ten characters in either format, and the terminator.
    char text[16];
    snprintf(text, sizeof text, kind == GL_NAME ? "0x%x" : "%u", value);
    return text;
}

// A key as the initializer of gl_es_known_keys.h holds it: the fields that are not 0.
static std::string keyText(const Key& key)
{
    auto add = [](std::string& to, const std::string& piece) {
        // An empty target means that this is the first piece, so no comma goes before it.
        to += (to.empty() ? "" : ", ") + piece;
    };
    auto field = [&add](std::string& to, const char* name, unsigned value, ValueKind kind) {
        // Zero fields can be left out because an initializer zeroes what it does not name.
        if (value)
            add(to, std::string(".") + name + " = " + valueText(value, kind));
    };
    // An array's entries go by position, so once one of them is set all are written, zeros too; an
    // array of nothing but zeros is dropped.
    auto list = [&add](std::string& to, const char* name, const auto& values, ValueKind kind) {
        bool any = false;
        std::string items;
        for (unsigned value : values) {
            any = any || value;
            add(items, valueText(value, kind));
        }
        if (any)
            add(to, std::string(".") + name + " = {" + items + "}");
    };
    std::string fields;
    // The calls follow the order in which Key and UnitKey declare their fields, as C++ asks of
    // designated initializers; a new field belongs at its declared place here too.
    field(fields, "lighting", key.lighting, PLAIN);
    field(fields, "colourMaterial", key.colourMaterial, PLAIN);
    field(fields, "normalize", key.normalize, PLAIN);
    field(fields, "pointLight", key.pointLight, PLAIN);
    field(fields, "flat", key.flat, PLAIN);
    field(fields, "fogMode", key.fogMode, GL_NAME);
    field(fields, "alphaFunction", key.alphaFunction, GL_NAME);
    int lastOn = -1;
    for (int u = 0; u < unitCount; u++)
        if (key.units[u].on)
            lastOn = u;
    std::string units;
    // Units before the last enabled one are written even when off, to hold their position: with
    // only unit 1 on, the text is .units = {{}, {.on = 1, ...}}.
    for (int u = 0; u <= lastOn; u++) {
        const UnitKey& k = key.units[u];
        std::string unit;
        field(unit, "on", k.on, PLAIN);
        field(unit, "alpha", k.alpha, PLAIN);
        field(unit, "projective", k.projective, PLAIN);
        list(unit, "generation", k.generation, GENERATION);
        field(unit, "mode", k.mode, GL_NAME);
        field(unit, "combineRgb", k.combineRgb, GL_NAME);
        field(unit, "combineAlpha", k.combineAlpha, GL_NAME);
        list(unit, "sourceRgb", k.sourceRgb, GL_NAME);
        list(unit, "sourceAlpha", k.sourceAlpha, GL_NAME);
        list(unit, "operandRgb", k.operandRgb, GL_NAME);
        list(unit, "operandAlpha", k.operandAlpha, GL_NAME);
        add(units, "{" + unit + "}");
    }
    if (lastOn >= 0)
        add(fields, ".units = {" + units + "}");
    // The comma at the end lets the line go into the table as it is.
    return "{" + fields + "},";
}

void reportPrograms(FILE* out)
{
    // How many came in at each frame, in frame order: a program is built when the context is
    // made or the first time a draw needs it, and never again.
    std::map<long, int> byFrame;
    double slowest = 0.0;
    int warmed = 0;
    for (const auto& entry : programs) {
        warmed += entry.second.warmed;
        // Programs built ahead carry a frame number as well, but no draw waited for them, so they
        // are kept out of the list of frames.
        if (!entry.second.warmed)
            byFrame[entry.second.frame]++;
        slowest = entry.second.compileSeconds > slowest ? entry.second.compileSeconds : slowest;
    }
    fprintf(out,
            "gl layer: %zu programs generated, %.1f ms compiling them (the slowest %.1f ms); %d "
            "built with the context in %.1f ms, %zu by draws",
            programs.size(), compileSeconds * 1000.0, slowest * 1000.0, warmed,
            warmSeconds * 1000.0, programs.size() - size_t(warmed));
    if (!byFrame.empty())
        fprintf(out, ", first needed at frame:");
    for (const auto& frame : byFrame)
        fprintf(out, " %ld%s", frame.first,
                frame.second > 1 ? (" (" + std::to_string(frame.second) + ")").c_str() : "");
    fprintf(out, "\n");
    // Prints in the map's own order, which is not that of the frames; each line names its frame
    // for that reason.
    for (const auto& entry : programs)
        if (!entry.second.warmed) {
            Key key;
            // The map's key is the Key's bytes, so copying them back restores every field, and
            // into an object that is properly aligned.
            memcpy(&key, entry.first.data(), sizeof key);
            fprintf(out, "gl layer: built by a draw at frame %ld: %s\n", entry.second.frame,
                    keyText(key).c_str());
        }
}

} // namespace gles
