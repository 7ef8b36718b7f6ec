// The layer's vertices: the current colour, normal and coordinates, glBegin/glEnd, the vertex
// arrays (which ES cannot read from client memory: they are copied into a buffer at each
// draw), display lists (recorded once into buffers of their own and replayed), and the one
// draw path all of them end in. Quads and polygons become triangles whose last vertex is the
// one GL's flat shading takes the colour from, since ES takes it from a triangle's last.
#include "platform/gl_es.h"
#include "platform/gl_es_layer.h"

#include <chrono>
#include <cstddef>
#include <cstring>
#include <unordered_map>

namespace gles {

// One vertex of glBegin/glEnd: every attribute, as current when glVertex was called.
struct Vertex {
    float position[4];
    float colour[4];
    float normal[3];
    float texCoord[unitCount][4];
};

// Where each attribute is in a buffer; `present` has a bit per attribute that has one (the
// others come from the current values at draw time).
struct Layout {
    unsigned present;
    GLint size[attributeCount];
    GLenum type[attributeCount];
    GLsizei stride[attributeCount];
    size_t offset[attributeCount];
    GLboolean normalized[attributeCount];
};

// A draw a list replays: its vertices and indices in buffers of its own.
struct ListDraw {
    GLuint vertices, indices;
    Layout layout;
    GLenum mode;
    GLsizei indexCount;
};

static GLuint streamVertices = 0, streamIndices = 0;
// Whether ES has each attribute array switched on now.
static bool arrayOn[attributeCount];

static bool inBegin = false;
static GLenum beginMode;
static std::vector<Vertex> begun;
// The attributes given between glBegin and glEnd (a list keeps only those).
static unsigned begunAttributes;

static std::unordered_map<GLuint, std::vector<ListDraw>> lists;
static GLuint nextList = 1;
static GLuint recording = 0; // the list being compiled, 0 when none
static bool executeWhileRecording = false;

static std::vector<uint32_t> triangleIndices;
static std::vector<uint8_t> packed;

void startVertices()
{
    // The buffers of the lists belonged to the context that is gone.
    lists.clear();
    nextList = 1;
    recording = 0;
    inBegin = false;
    es.glGenBuffers(1, &streamVertices);
    es.glGenBuffers(1, &streamIndices);
    for (bool& on : arrayOn)
        on = false;
}

// ---- current values ---------------------------------------------------------------------

void glColor4f(GLfloat r, GLfloat g, GLfloat b, GLfloat a)
{
    state.colour[0] = r, state.colour[1] = g, state.colour[2] = b, state.colour[3] = a;
    begunAttributes |= 1u << ATTRIB_COLOUR;
}

void glColor4fv(const GLfloat* v)
{
    glColor4f(v[0], v[1], v[2], v[3]);
}

void glColor3f(GLfloat r, GLfloat g, GLfloat b)
{
    glColor4f(r, g, b, 1.0f);
}

void glNormal3f(GLfloat x, GLfloat y, GLfloat z)
{
    state.normal[0] = x, state.normal[1] = y, state.normal[2] = z;
    begunAttributes |= 1u << ATTRIB_NORMAL;
}

void glNormal3fv(const GLfloat* v)
{
    glNormal3f(v[0], v[1], v[2]);
}

void APIENTRY glMultiTexCoord2fARB(GLenum unit, GLfloat s, GLfloat t)
{
    const int u = unitOf(unit);
    if (u < 0)
        return;
    float* coordinates = state.texCoord[u];
    coordinates[0] = s, coordinates[1] = t, coordinates[2] = 0.0f, coordinates[3] = 1.0f;
    begunAttributes |= 1u << (ATTRIB_TEXCOORD0 + u);
}

void glTexCoord2f(GLfloat s, GLfloat t)
{
    glMultiTexCoord2fARB(GL_TEXTURE0_ARB, s, t);
}

// ---- triangles from GL's primitives -------------------------------------------------------

// The indices of `mode`'s triangles over `count` vertices numbered through index(i), into
// triangleIndices; the ES mode that draws them.
template <typename IndexOf>
static GLenum triangulate(GLenum mode, GLsizei count, IndexOf index)
{
    triangleIndices.clear();
    auto triangle = [&](GLsizei a, GLsizei b, GLsizei c) {
        triangleIndices.push_back(index(a));
        triangleIndices.push_back(index(b));
        triangleIndices.push_back(index(c));
    };
    switch (mode) {
    case GL_TRIANGLES:
        for (GLsizei i = 0; i + 2 < count; i += 3)
            triangle(i, i + 1, i + 2);
        return GL_TRIANGLES;
    case GL_QUADS:
        // Both end on the quad's last vertex, which flat shading takes.
        for (GLsizei i = 0; i + 3 < count; i += 4) {
            triangle(i, i + 1, i + 3);
            triangle(i + 1, i + 2, i + 3);
        }
        return GL_TRIANGLES;
    case GL_QUAD_STRIP:
        for (GLsizei i = 0; i + 3 < count; i += 2) {
            triangle(i, i + 1, i + 3);
            triangle(i + 2, i, i + 3);
        }
        return GL_TRIANGLES;
    case GL_POLYGON:
        // A polygon is flat-shaded with its first vertex: every triangle ends on it.
        for (GLsizei i = 1; i + 1 < count; i++)
            triangle(i, i + 1, 0);
        return GL_TRIANGLES;
    case GL_TRIANGLE_FAN:
        for (GLsizei i = 1; i + 1 < count; i++)
            triangle(0, i, i + 1);
        return GL_TRIANGLES;
    case GL_TRIANGLE_STRIP:
        for (GLsizei i = 0; i + 2 < count; i++) {
            if (i % 2)
                triangle(i + 1, i, i + 2);
            else
                triangle(i, i + 1, i + 2);
        }
        return GL_TRIANGLES;
    case GL_POINTS:
    case GL_LINES:
    case GL_LINE_STRIP:
    case GL_LINE_LOOP:
        for (GLsizei i = 0; i < count; i++)
            triangleIndices.push_back(index(i));
        return mode;
    }
    raise(GL_INVALID_ENUM);
    return 0;
}

// ---- the draw path --------------------------------------------------------------------------

// The attributes the state's program reads: a unit's coordinates only while it textures.
static unsigned attributesRead()
{
    unsigned read = 1u << ATTRIB_POSITION | 1u << ATTRIB_COLOUR | 1u << ATTRIB_NORMAL;
    for (int u = 0; u < unitCount; u++)
        if (state.units[u].enables & UNIT_TEXTURE_2D)
            read |= 1u << (ATTRIB_TEXCOORD0 + u);
    return read;
}

static const float* currentValue(int attribute)
{
    static float normal[4];
    switch (attribute) {
    case ATTRIB_COLOUR: return state.colour;
    case ATTRIB_NORMAL:
        memcpy(normal, state.normal, sizeof state.normal);
        normal[3] = 1.0f;
        return normal;
    }
    return state.texCoord[attribute - ATTRIB_TEXCOORD0];
}

// Draws indexCount indices of the bound element buffer over the bound vertex buffer laid out
// as `layout`, with the program of the current state, or the engine's while it has one bound
// (which reads the position as attribute 0, as GL gives it to a program).
static void drawBound(const Layout& layout, GLenum mode, GLsizei indexCount)
{
    if (!engineProgram) {
        unsigned fourComponentUnits = 0;
        for (int u = 0; u < unitCount; u++)
            if (layout.present >> (ATTRIB_TEXCOORD0 + u) & 1 &&
                layout.size[ATTRIB_TEXCOORD0 + u] == 4)
                fourComponentUnits |= 1u << u;
        useProgramForState(fourComponentUnits);
    }
    for (int a = 0; a < attributeCount; a++) {
        const bool present = layout.present >> a & 1;
        if (present) {
            es.glVertexAttribPointer(a, layout.size[a], layout.type[a], layout.normalized[a],
                                     layout.stride[a],
                                     reinterpret_cast<const void*>(layout.offset[a]));
            if (!arrayOn[a])
                es.glEnableVertexAttribArray(a);
        } else {
            if (arrayOn[a])
                es.glDisableVertexAttribArray(a);
            es.glVertexAttrib4fv(a, currentValue(a));
        }
        arrayOn[a] = present;
    }
    es.glDrawElements(mode, indexCount, GL_UNSIGNED_INT, nullptr);
    counts.draws++;
}

// Puts bytes and triangleIndices into the two buffers (a list's own, or the stream's).
static void fill(GLuint vertices, GLuint indices, const void* bytes, size_t size, GLenum usage)
{
    es.glBindBuffer(GL_ARRAY_BUFFER, vertices);
    es.glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(size), bytes, usage);
    es.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indices);
    const size_t indexBytes = triangleIndices.size() * sizeof(uint32_t);
    es.glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indexBytes), triangleIndices.data(),
                    usage);
    counts.bytesUploaded += long(size + indexBytes);
}

// Draws the vertices now, or adds them to the list being compiled (and draws them too when it
// is compiled and executed).
static void submit(const void* bytes, size_t size, const Layout& layout, GLenum mode)
{
    if (triangleIndices.empty())
        return;
    const auto start = std::chrono::steady_clock::now();
    const GLsizei indexCount = GLsizei(triangleIndices.size());
    if (recording) {
        ListDraw draw = {0, 0, layout, mode, indexCount};
        es.glGenBuffers(1, &draw.vertices);
        es.glGenBuffers(1, &draw.indices);
        fill(draw.vertices, draw.indices, bytes, size, GL_STATIC_DRAW);
        lists[recording].push_back(draw);
        if (executeWhileRecording)
            drawBound(layout, mode, indexCount);
    } else {
        fill(streamVertices, streamIndices, bytes, size, GL_STREAM_DRAW);
        drawBound(layout, mode, indexCount);
    }
    counts.drawSeconds +=
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// ---- glBegin / glEnd ------------------------------------------------------------------------

void glBegin(GLenum mode)
{
    if (inBegin) {
        raise(GL_INVALID_OPERATION);
        return;
    }
    inBegin = true;
    beginMode = mode;
    begun.clear();
    begunAttributes = 0;
}

static void vertex(float x, float y, float z)
{
    if (!inBegin)
        return;
    Vertex v;
    v.position[0] = x, v.position[1] = y, v.position[2] = z, v.position[3] = 1.0f;
    memcpy(v.colour, state.colour, sizeof v.colour);
    memcpy(v.normal, state.normal, sizeof v.normal);
    memcpy(v.texCoord, state.texCoord, sizeof v.texCoord);
    begun.push_back(v);
}

void glVertex2f(GLfloat x, GLfloat y)
{
    vertex(x, y, 0.0f);
}

void glVertex3f(GLfloat x, GLfloat y, GLfloat z)
{
    vertex(x, y, z);
}

void glVertex3fv(const GLfloat* v)
{
    vertex(v[0], v[1], v[2]);
}

void glRectf(GLfloat x1, GLfloat y1, GLfloat x2, GLfloat y2)
{
    glBegin(GL_POLYGON);
    glVertex2f(x1, y1);
    glVertex2f(x2, y1);
    glVertex2f(x2, y2);
    glVertex2f(x1, y2);
    glEnd();
}

void glEnd()
{
    if (!inBegin) {
        raise(GL_INVALID_OPERATION);
        return;
    }
    inBegin = false;
    const GLenum mode = triangulate(beginMode, GLsizei(begun.size()),
                                    [](GLsizei i) { return uint32_t(i); });
    Layout layout = {};
    // Drawn now, every vertex carries every attribute; in a list only the ones it gave, the
    // rest being the current values whenever the list is called.
    layout.present = recording ? begunAttributes | 1u << ATTRIB_POSITION
                               : (1u << attributeCount) - 1;
    const size_t offsets[3] = {offsetof(Vertex, position), offsetof(Vertex, colour),
                               offsetof(Vertex, normal)};
    for (int a = 0; a < attributeCount; a++) {
        // Coordinates come only from the two-value setters: r 0 and q 1, ES's defaults.
        layout.size[a] = a == ATTRIB_NORMAL ? 3 : a >= ATTRIB_TEXCOORD0 ? 2 : 4;
        layout.type[a] = GL_FLOAT;
        layout.normalized[a] = GL_FALSE;
        layout.stride[a] = sizeof(Vertex);
        layout.offset[a] = a < ATTRIB_TEXCOORD0
                               ? offsets[a]
                               : offsetof(Vertex, texCoord) + (a - ATTRIB_TEXCOORD0) * 4 * sizeof(float);
    }
    submit(begun.data(), begun.size() * sizeof(Vertex), layout, mode);
}

// ---- vertex arrays ----------------------------------------------------------------------------

static ClientArray* clientArray(GLenum array)
{
    switch (array) {
    case GL_VERTEX_ARRAY: return &client.vertex;
    case GL_COLOR_ARRAY: return &client.colour;
    case GL_NORMAL_ARRAY: return &client.normal;
    case GL_TEXTURE_COORD_ARRAY: return &client.texCoord[client.activeUnit];
    }
    return nullptr;
}

void glEnableClientState(GLenum array)
{
    if (ClientArray* a = clientArray(array))
        a->enabled = true;
    else
        raise(GL_INVALID_ENUM);
}

void glDisableClientState(GLenum array)
{
    if (ClientArray* a = clientArray(array))
        a->enabled = false;
    else
        raise(GL_INVALID_ENUM);
}

void APIENTRY glClientActiveTextureARB(GLenum unit)
{
    const int u = unitOf(unit);
    if (u < 0)
        return;
    client.activeUnit = u;
}

static void pointTo(ClientArray* array, GLint size, GLenum type, GLsizei stride,
                    const GLvoid* pointer)
{
    array->size = size;
    array->type = type;
    array->stride = stride;
    array->pointer = pointer;
    // GL normalizes integer colours, normals and coordinates of the fixed arrays.
    array->normalized = type != GL_FLOAT;
}

// The generic array `index`, null after raising GL_INVALID_VALUE past the ones the layer has
// (it answers GL_MAX_VERTEX_ATTRIBS with their number).
static ClientArray* genericArray(GLuint index)
{
    if (index < GLuint(attributeCount))
        return &client.generic[index];
    raise(GL_INVALID_VALUE);
    return nullptr;
}

void APIENTRY glVertexAttribPointer(GLuint index, GLint size, GLenum type, GLboolean normalized,
                                    GLsizei stride, const void* pointer)
{
    if (ClientArray* array = genericArray(index)) {
        pointTo(array, size, type, stride, pointer);
        array->normalized = normalized;
    }
}

void APIENTRY glEnableVertexAttribArray(GLuint index)
{
    if (ClientArray* array = genericArray(index))
        array->enabled = true;
}

void APIENTRY glDisableVertexAttribArray(GLuint index)
{
    if (ClientArray* array = genericArray(index))
        array->enabled = false;
}

void glVertexPointer(GLint size, GLenum type, GLsizei stride, const GLvoid* pointer)
{
    pointTo(&client.vertex, size, type, stride, pointer);
}

void glColorPointer(GLint size, GLenum type, GLsizei stride, const GLvoid* pointer)
{
    pointTo(&client.colour, size, type, stride, pointer);
}

void glNormalPointer(GLenum type, GLsizei stride, const GLvoid* pointer)
{
    pointTo(&client.normal, 3, type, stride, pointer);
}

void glTexCoordPointer(GLint size, GLenum type, GLsizei stride, const GLvoid* pointer)
{
    pointTo(&client.texCoord[client.activeUnit], size, type, stride, pointer);
}

static size_t typeBytes(GLenum type)
{
    switch (type) {
    case GL_UNSIGNED_BYTE:
    case GL_BYTE: return 1;
    case GL_SHORT:
    case GL_UNSIGNED_SHORT: return 2;
    }
    return 4;
}

// Copies vertices first .. first+count-1 of every enabled array the draw reads (all of them
// for a list; the generic ones for the engine's program) into `packed`, one array after the
// other; their layout.
static Layout packArrays(GLsizei first, GLsizei count)
{
    const ClientArray* arrays[attributeCount] = {&client.vertex, &client.colour, &client.normal};
    for (int u = 0; u < unitCount; u++)
        arrays[ATTRIB_TEXCOORD0 + u] = &client.texCoord[u];
    if (engineProgram)
        for (int a = 0; a < attributeCount; a++)
            arrays[a] = &client.generic[a];
    const unsigned read = recording || engineProgram ? ~0u : attributesRead();
    Layout layout = {};
    packed.clear();
    for (int a = 0; a < attributeCount; a++) {
        const ClientArray* array = arrays[a];
        if (!array->enabled || !(read >> a & 1) || !array->pointer)
            continue;
        const size_t element = size_t(array->size) * typeBytes(array->type);
        const size_t stride = array->stride ? size_t(array->stride) : element;
        // Each array starts on a multiple of four bytes, as ES wants its attributes aligned.
        const size_t offset = (packed.size() + 3) & ~size_t(3);
        packed.resize(offset + element * size_t(count));
        const uint8_t* from = static_cast<const uint8_t*>(array->pointer) + stride * first;
        if (stride == element)
            memcpy(&packed[offset], from, element * count);
        else
            for (GLsizei i = 0; i < count; i++)
                memcpy(&packed[offset + element * i], from + stride * i, element);
        layout.present |= 1u << a;
        layout.size[a] = array->size;
        layout.type[a] = array->type;
        layout.stride[a] = GLsizei(element);
        layout.offset[a] = offset;
        layout.normalized[a] = array->normalized;
    }
    if (!arrays[ATTRIB_POSITION]->enabled)
        layout.present = 0;
    return layout;
}

// The arrays from vertex `first` on, numbered through triangleIndices (already rebased).
static void drawArraysFrom(GLsizei first, GLsizei count, GLenum mode)
{
    const Layout layout = packArrays(first, count);
    if (!(layout.present & 1u << ATTRIB_POSITION))
        return;
    submit(packed.data(), packed.size(), layout, mode);
}

void glDrawElements(GLenum mode, GLsizei count, GLenum type, const GLvoid* indices)
{
    if (count <= 0 || !indices)
        return;
    auto read = [type, indices](GLsizei i) -> uint32_t {
        if (type == GL_UNSIGNED_BYTE)
            return static_cast<const uint8_t*>(indices)[i];
        if (type == GL_UNSIGNED_SHORT)
            return static_cast<const uint16_t*>(indices)[i];
        return static_cast<const uint32_t*>(indices)[i];
    };
    const GLenum esMode = triangulate(mode, count, read);
    if (triangleIndices.empty())
        return;
    uint32_t lowest = triangleIndices[0], highest = triangleIndices[0];
    for (uint32_t i : triangleIndices) {
        lowest = i < lowest ? i : lowest;
        highest = i > highest ? i : highest;
    }
    // Only the vertices the indices reach are copied, numbered from the lowest.
    if (lowest)
        for (uint32_t& i : triangleIndices)
            i -= lowest;
    drawArraysFrom(GLsizei(lowest), GLsizei(highest - lowest + 1), esMode);
}

void glDrawArrays(GLenum mode, GLint first, GLsizei count)
{
    if (count <= 0)
        return;
    const GLenum esMode = triangulate(mode, count, [](GLsizei i) { return uint32_t(i); });
    drawArraysFrom(first, count, esMode);
}

// ---- display lists ----------------------------------------------------------------------------

GLuint glGenLists(GLsizei range)
{
    if (range <= 0)
        return 0;
    const GLuint first = nextList;
    nextList += GLuint(range);
    return first;
}

static void deleteList(GLuint list)
{
    auto found = lists.find(list);
    if (found == lists.end())
        return;
    for (ListDraw& draw : found->second) {
        es.glDeleteBuffers(1, &draw.vertices);
        es.glDeleteBuffers(1, &draw.indices);
    }
    lists.erase(found);
}

void glNewList(GLuint list, GLenum mode)
{
    if (recording || list == 0) {
        raise(recording ? GL_INVALID_OPERATION : GL_INVALID_VALUE);
        return;
    }
    deleteList(list);
    lists[list];
    recording = list;
    executeWhileRecording = mode == GL_COMPILE_AND_EXECUTE;
}

// Only draws are recorded: the engine's lists hold nothing else. Any other call made while
// one is compiled takes effect at once.
void glEndList()
{
    if (!recording) {
        raise(GL_INVALID_OPERATION);
        return;
    }
    recording = 0;
}

void glCallList(GLuint list)
{
    auto found = lists.find(list);
    if (found == lists.end())
        return;
    const auto start = std::chrono::steady_clock::now();
    for (const ListDraw& draw : found->second) {
        es.glBindBuffer(GL_ARRAY_BUFFER, draw.vertices);
        es.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, draw.indices);
        drawBound(draw.layout, draw.mode, draw.indexCount);
    }
    counts.drawSeconds +=
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void glDeleteLists(GLuint list, GLsizei range)
{
    for (GLsizei i = 0; i < range; i++)
        deleteList(list + GLuint(i));
}

} // namespace gles
