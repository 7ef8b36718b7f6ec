// The layer's textures: units, bindings and uploads (the internal formats the engine asks for
// become ES 3 sized formats, its pixels converted where ES wants another layout), the
// parameters (GL_CLAMP as clamp-to-edge), the copies from the frame buffer, and the
// per-unit texture environment and coordinate generation that the generated programs read.
#include "platform/gl_es.h"
#include "platform/gl_es_layer.h"

#include <cstring>
#include <unordered_map>

namespace gles {

struct LevelInfo {
    GLsizei width, height;
    GLint internalFormat; // as the engine asked for it, which is what GL answers
};

struct TextureInfo {
    bool alpha;
    std::vector<LevelInfo> levels;
};
static std::unordered_map<GLuint, TextureInfo> textures;

void forgetTextures()
{
    textures.clear();
}

bool textureHasAlpha(GLuint texture)
{
    auto found = textures.find(texture);
    return found == textures.end() || found->second.alpha;
}

void APIENTRY glActiveTextureARB(GLenum unit)
{
    const int u = imageUnitOf(unit);
    if (u < 0)
        return;
    state.activeUnit = u;
    es.glActiveTexture(GL_TEXTURE0 + u);
}

void glGenTextures(GLsizei count, GLuint* names)
{
    es.glGenTextures(count, names);
}

void glDeleteTextures(GLsizei count, const GLuint* names)
{
    for (GLsizei i = 0; i < count; i++) {
        textures.erase(names[i]);
        // As in GL, a deleted texture is no longer bound anywhere.
        for (Unit& unit : state.units)
            if (unit.binding == names[i])
                unit.binding = 0;
    }
    es.glDeleteTextures(count, names);
}

GLboolean glIsTexture(GLuint name)
{
    return es.glIsTexture(name);
}

void glBindTexture(GLenum target, GLuint name)
{
    if (target != GL_TEXTURE_2D) {
        raise(GL_INVALID_ENUM);
        return;
    }
    state.units[state.activeUnit].binding = name;
    es.glBindTexture(GL_TEXTURE_2D, name);
}

// The ES sized format for a GL internal format, and the pixel format ES wants with it; 0 for
// one the layer does not offer.
static GLenum sizedFormat(GLint internalFormat, GLenum* format)
{
    switch (internalFormat) {
    case 4:
    case GL_RGBA:
    case GL_RGBA8:
        *format = GL_RGBA;
        return GL_RGBA8;
    case 3:
    case GL_RGB:
    case GL_RGB8:
        *format = GL_RGB;
        return GL_RGB8;
    case GL_ALPHA:
    case GL_ALPHA8:
        *format = GL_ALPHA;
        return GL_ALPHA;
    case 1:
    case GL_LUMINANCE:
    case GL_LUMINANCE8:
        *format = GL_LUMINANCE;
        return GL_LUMINANCE;
    case 2:
    case GL_LUMINANCE_ALPHA:
    case GL_LUMINANCE8_ALPHA8:
        *format = GL_LUMINANCE_ALPHA;
        return GL_LUMINANCE_ALPHA;
    }
    return 0;
}

// RGBA bytes as RGB or RGB as RGBA (alpha 255), rows as GL_UNPACK_ALIGNMENT lays them out in;
// the result is tightly packed.
static std::vector<uint8_t> convertPixels(const void* pixels, GLsizei width, GLsizei height,
                                          int from, int to)
{
    const size_t alignment = size_t(client.unpackAlignment);
    const size_t row = (size_t(width) * from + alignment - 1) / alignment * alignment;
    std::vector<uint8_t> out(size_t(width) * height * to, 255);
    for (GLsizei j = 0; j < height; j++)
        for (GLsizei i = 0; i < width; i++)
            memcpy(&out[(size_t(j) * width + i) * to],
                   static_cast<const uint8_t*>(pixels) + j * row + i * from, from < to ? from : to);
    return out;
}

static int bytesPerPixel(GLenum format)
{
    return format == GL_RGB ? 3 : format == GL_RGBA ? 4 : 0;
}

// Uploads through upload(format, pixels) with the pixels in the layout ES wants.
template <typename Upload>
static void uploadAs(GLenum wanted, GLenum format, GLenum type, GLsizei width, GLsizei height,
                     const GLvoid* pixels, Upload upload)
{
    if (!pixels || format == wanted) {
        upload(pixels && format == wanted ? format : wanted, pixels);
        return;
    }
    const int from = bytesPerPixel(format), to = bytesPerPixel(wanted);
    if (type != GL_UNSIGNED_BYTE || !from || !to) {
        raise(GL_INVALID_OPERATION);
        return;
    }
    const std::vector<uint8_t> converted = convertPixels(pixels, width, height, from, to);
    // The converted rows are tight: ES must not look for padding after them.
    es.glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    upload(wanted, converted.data());
    es.glPixelStorei(GL_UNPACK_ALIGNMENT, client.unpackAlignment);
}

void glTexImage2D(GLenum target, GLint level, GLint internalFormat, GLsizei width,
                  GLsizei height, GLint border, GLenum format, GLenum type, const GLvoid* pixels)
{
    GLenum wanted = 0;
    const GLenum sized = sizedFormat(internalFormat, &wanted);
    if (target != GL_TEXTURE_2D || !sized || border != 0) {
        raise(target != GL_TEXTURE_2D || !sized ? GL_INVALID_ENUM : GL_INVALID_VALUE);
        return;
    }
    const GLuint bound = state.units[state.activeUnit].binding;
    TextureInfo& info = textures[bound];
    if (level == 0)
        info.alpha = wanted == GL_RGBA || wanted == GL_ALPHA || wanted == GL_LUMINANCE_ALPHA;
    if (level >= 0 && size_t(level) >= info.levels.size())
        info.levels.resize(size_t(level) + 1, LevelInfo{0, 0, 0});
    if (level >= 0)
        info.levels[size_t(level)] = {width, height, internalFormat};
    uploadAs(wanted, format, type, width, height, pixels,
             [&](GLenum uploadFormat, const void* data) {
                 es.glTexImage2D(GL_TEXTURE_2D, level, GLint(sized), width, height, 0,
                                 uploadFormat, GL_UNSIGNED_BYTE, data);
             });
}

void glTexSubImage2D(GLenum target, GLint level, GLint x, GLint y, GLsizei width,
                     GLsizei height, GLenum format, GLenum type, const GLvoid* pixels)
{
    auto found = textures.find(state.units[state.activeUnit].binding);
    const GLenum wanted = found != textures.end() && !found->second.alpha ? GL_RGB : GL_RGBA;
    const GLenum target2 = target;
    uploadAs(bytesPerPixel(format) ? wanted : format, format, type, width, height, pixels,
             [&](GLenum uploadFormat, const void* data) {
                 es.glTexSubImage2D(target2, level, x, y, width, height, uploadFormat, type, data);
             });
}

void glCopyTexSubImage2D(GLenum target, GLint level, GLint xOffset, GLint yOffset, GLint x,
                         GLint y, GLsizei width, GLsizei height)
{
    es.glCopyTexSubImage2D(target, level, xOffset, yOffset, x, y, width, height);
}

void glTexParameteri(GLenum target, GLenum name, GLint value)
{
    // GL_CLAMP reaches half a texel into the border colour at the edge; ES has no border, and
    // clamping to the edge texel is what GL 1.2 and later drivers are asked for anyway.
    if ((name == GL_TEXTURE_WRAP_S || name == GL_TEXTURE_WRAP_T) && value == GL_CLAMP)
        value = GL_CLAMP_TO_EDGE;
    es.glTexParameteri(target, name, value);
}

// ---- the texture environment --------------------------------------------------------------

// The field of the active unit's environment that `name` sets, null for none.
static GLenum* envField(GLenum name)
{
    TexEnv& env = state.units[state.activeUnit].env;
    switch (name) {
    case GL_TEXTURE_ENV_MODE: return &env.mode;
    case GL_COMBINE_RGB_ARB: return &env.combineRgb;
    case GL_COMBINE_ALPHA_ARB: return &env.combineAlpha;
    case GL_SOURCE0_RGB_ARB:
    case GL_SOURCE1_RGB_ARB:
    case GL_SOURCE2_RGB_ARB: return &env.sourceRgb[name - GL_SOURCE0_RGB_ARB];
    case GL_SOURCE0_ALPHA_ARB:
    case GL_SOURCE1_ALPHA_ARB:
    case GL_SOURCE2_ALPHA_ARB: return &env.sourceAlpha[name - GL_SOURCE0_ALPHA_ARB];
    case GL_OPERAND0_RGB_ARB:
    case GL_OPERAND1_RGB_ARB:
    case GL_OPERAND2_RGB_ARB: return &env.operandRgb[name - GL_OPERAND0_RGB_ARB];
    case GL_OPERAND0_ALPHA_ARB:
    case GL_OPERAND1_ALPHA_ARB:
    case GL_OPERAND2_ALPHA_ARB: return &env.operandAlpha[name - GL_OPERAND0_ALPHA_ARB];
    }
    return nullptr;
}

void glTexEnvi(GLenum target, GLenum name, GLint value)
{
    GLenum* field = target == GL_TEXTURE_ENV ? envField(name) : nullptr;
    if (!field) {
        // A scale of 1 is GL's own; any other would need a key bit nobody uses.
        if (target == GL_TEXTURE_ENV && (name == GL_RGB_SCALE_ARB || name == GL_ALPHA_SCALE) &&
            value == 1)
            return;
        raise(GL_INVALID_ENUM);
        return;
    }
    *field = GLenum(value);
}

void glTexEnvf(GLenum target, GLenum name, GLfloat value)
{
    glTexEnvi(target, name, GLint(value));
}

void glTexEnvfv(GLenum target, GLenum name, const GLfloat* values)
{
    if (target == GL_TEXTURE_ENV && name == GL_TEXTURE_ENV_COLOR) {
        memcpy(state.units[state.activeUnit].env.colour, values, 4 * sizeof(float));
        uniformChanges++;
        return;
    }
    glTexEnvi(target, name, GLint(values[0]));
}

// ---- what the tests read back ------------------------------------------------------------

void glGetTexLevelParameteriv(GLenum target, GLint level, GLenum name, GLint* value)
{
    auto found = textures.find(state.units[state.activeUnit].binding);
    LevelInfo info = {0, 0, 1};
    if (found != textures.end() && level >= 0 && size_t(level) < found->second.levels.size())
        info = found->second.levels[size_t(level)];
    switch (name) {
    case GL_TEXTURE_WIDTH: *value = info.width; return;
    case GL_TEXTURE_HEIGHT: *value = info.height; return;
    case GL_TEXTURE_INTERNAL_FORMAT: *value = info.internalFormat; return;
    }
    raise(GL_INVALID_ENUM);
}

// ES reads textures only through a frame buffer they are attached to.
void glGetTexImage(GLenum target, GLint level, GLenum format, GLenum type, GLvoid* pixels)
{
    GLint size[2] = {0, 0};
    glGetTexLevelParameteriv(target, level, GL_TEXTURE_WIDTH, &size[0]);
    glGetTexLevelParameteriv(target, level, GL_TEXTURE_HEIGHT, &size[1]);
    if (format != GL_RGBA || type != GL_UNSIGNED_BYTE || !size[0] || !size[1]) {
        raise(GL_INVALID_OPERATION);
        return;
    }
    // The engine's own framebuffers are bound again afterwards; a framebuffer's read buffer is
    // its own, and a new one reads its first attachment.
    GLint drawn = 0, read = 0;
    es.glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawn);
    es.glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &read);
    GLuint framebuffer = 0;
    es.glGenFramebuffers(1, &framebuffer);
    es.glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    es.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D,
                              state.units[state.activeUnit].binding, level);
    es.glReadPixels(0, 0, size[0], size[1], GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    es.glBindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(drawn));
    es.glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(read));
    es.glDeleteFramebuffers(1, &framebuffer);
}

void glGetTexParameteriv(GLenum target, GLenum name, GLint* value)
{
    es.glGetTexParameteriv(target, name, value);
}

void glGetTexEnviv(GLenum target, GLenum name, GLint* value)
{
    const TexEnv& env = state.units[state.activeUnit].env;
    if (target == GL_TEXTURE_ENV && name == GL_TEXTURE_ENV_COLOR) {
        for (int i = 0; i < 4; i++)
            value[i] = GLint(env.colour[i] * 2147483647.0f);
        return;
    }
    GLenum* field = target == GL_TEXTURE_ENV ? envField(name) : nullptr;
    if (!field) {
        raise(GL_INVALID_ENUM);
        return;
    }
    *value = GLint(*field);
}

void glGetTexGenfv(GLenum coordinate, GLenum name, GLfloat* values)
{
    const int c = coordinateOf(coordinate);
    if (c < 0)
        return;
    const Unit& unit = state.units[state.activeUnit];
    switch (name) {
    case GL_TEXTURE_GEN_MODE: values[0] = float(unit.genMode[c]); return;
    case GL_OBJECT_PLANE: memcpy(values, unit.objectPlane[c], 4 * sizeof(float)); return;
    case GL_EYE_PLANE: memcpy(values, unit.eyePlane[c], 4 * sizeof(float)); return;
    }
    raise(GL_INVALID_ENUM);
}

void glGetTexGeniv(GLenum coordinate, GLenum name, GLint* values)
{
    float floats[4] = {0, 0, 0, 0};
    glGetTexGenfv(coordinate, name, floats);
    for (int i = 0; i < (name == GL_TEXTURE_GEN_MODE ? 1 : 4); i++)
        values[i] = GLint(floats[i]);
}

// ---- coordinate generation -------------------------------------------------------------------

void glTexGeni(GLenum coordinate, GLenum name, GLint mode)
{
    const int c = int(coordinate) - GL_S;
    const bool valid = mode == GL_OBJECT_LINEAR || mode == GL_EYE_LINEAR ||
                       (mode == GL_SPHERE_MAP && c < 2) ||
                       ((mode == GL_NORMAL_MAP || mode == GL_REFLECTION_MAP) && c < 3);
    if (c < 0 || c > 3 || name != GL_TEXTURE_GEN_MODE || !valid) {
        raise(GL_INVALID_ENUM);
        return;
    }
    state.units[state.activeUnit].genMode[c] = GLenum(mode);
}

void glTexGenfv(GLenum coordinate, GLenum name, const GLfloat* values)
{
    const int c = coordinateOf(coordinate);
    if (c < 0)
        return;
    Unit& unit = state.units[state.activeUnit];
    if (name == GL_TEXTURE_GEN_MODE) {
        glTexGeni(coordinate, name, GLint(values[0]));
        return;
    }
    if (name == GL_OBJECT_PLANE) {
        memcpy(unit.objectPlane[c], values, 4 * sizeof(float));
    } else if (name == GL_EYE_PLANE) {
        // Taken into eye space by the inverse of this moment's modelview: p' = p M^-1.
        const Matrix inv = inverse(modelview);
        for (int j = 0; j < 4; j++)
            unit.eyePlane[c][j] = values[0] * inv.m[j * 4] + values[1] * inv.m[j * 4 + 1] +
                                  values[2] * inv.m[j * 4 + 2] + values[3] * inv.m[j * 4 + 3];
    } else {
        raise(GL_INVALID_ENUM);
        return;
    }
    uniformChanges++;
}

} // namespace gles
