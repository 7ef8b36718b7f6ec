// The layer's answers: the pixels and state the engine reads back (read from ES where it
// has them, from the layer's copy where it does not), the strings it checks its capabilities
// by, its errors (the layer's own first, then ES's), and the figures of glesReport.
#include "platform/gl_es.h"
#include "platform/gl_es_layer.h"

#include <cmath>
#include <cstring>
#include <string>

namespace gles {

static GLenum pendingError = GL_NO_ERROR;

void raise(GLenum error)
{
    if (pendingError == GL_NO_ERROR)
        pendingError = error;
}

void forgetError()
{
    pendingError = GL_NO_ERROR;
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
    case GL_CURRENT_TEXTURE_COORDS:
        // A unit past the coordinate sets has none: GL refuses the question there.
        if (state.activeUnit >= unitCount) {
            raise(GL_INVALID_OPERATION);
            return copy(state.texCoord[0], 4);
        }
        return copy(state.texCoord[state.activeUnit], 4);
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
    case GL_MAX_TEXTURE_UNITS_ARB:
    case GL_MAX_TEXTURE_COORDS: return one(float(unitCount));
    case GL_MAX_TEXTURE_IMAGE_UNITS:
    case GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS: return one(float(imageUnitCount));
    case GL_MAX_VERTEX_ATTRIBS: return one(float(attributeCount));
    case GL_CURRENT_PROGRAM: return one(float(engineProgram));
    case GL_MODELVIEW_STACK_DEPTH: return one(float(matrixStackDepth(GL_MODELVIEW)));
    case GL_PROJECTION_STACK_DEPTH: return one(float(matrixStackDepth(GL_PROJECTION)));
    case GL_TEXTURE_STACK_DEPTH: return one(float(matrixStackDepth(GL_TEXTURE)));
    case GL_ATTRIB_STACK_DEPTH: return one(float(attribStackDepth()));
    case GL_CLIENT_ATTRIB_STACK_DEPTH: return one(float(clientStackDepth()));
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
// because ES contexts can be multisampled, the framebuffer objects ES has (the entry points
// of gl_es_procs.h). No occlusion query: WebGL 2 counts no samples.
static const char extensions[] =
    "GL_ARB_multitexture GL_ARB_texture_env_combine GL_ARB_texture_env_add "
    "GL_ARB_multisample GL_ARB_framebuffer_object";

const GLubyte* glGetString(GLenum name)
{
    if (name == GL_EXTENSIONS)
        return reinterpret_cast<const GLubyte*>(extensions);
    if (name == GL_VERSION) {
        // 2.0: the fixed function of 1.5 and the shader entry points of 2.0, whose programs
        // are ES's own: GL_SHADING_LANGUAGE_VERSION is ES's ("OpenGL ES GLSL ES 3.00"), which
        // the engine's programs are written for too.
        static std::string version;
        version = std::string("2.0 Grobulant GL layer on ") +
                  reinterpret_cast<const char*>(es.glGetString(GL_VERSION));
        return reinterpret_cast<const GLubyte*>(version.c_str());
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

using namespace gles;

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
