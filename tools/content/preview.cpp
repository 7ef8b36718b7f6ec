// Previews: flat-shaded triangles under one white light, read back and written as PNG. The
// arena pictures use the arena scene's own placements: from inside, where the camera flies
// most of the time, and from 25 units away, where the structure slides in.
#include "preview.h"

#include <SDL2/SDL.h>
#include <GL/gl.h>
#include <GL/glu.h>
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

constexpr int PREVIEW_W = 800;
constexpr int PREVIEW_H = 600;

static bool writePng(const std::string& path)
{
    std::vector<unsigned char> pixels(PREVIEW_W * PREVIEW_H * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, PREVIEW_W, PREVIEW_H, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    FILE* out = std::fopen(path.c_str(), "wb");
    if (!out) {
        std::fprintf(stderr, "grobulant-content: cannot write %s\n", path.c_str());
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(out);
        std::fprintf(stderr, "grobulant-content: writing %s failed\n", path.c_str());
        return false;
    }
    png_init_io(png, out);
    png_set_IHDR(png, info, PREVIEW_W, PREVIEW_H, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // GL's rows run bottom-up.
    for (int y = PREVIEW_H - 1; y >= 0; y--)
        png_write_row(png, pixels.data() + y * PREVIEW_W * 3);
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return std::fclose(out) == 0;
}

// Each model in its own tint, so that the parts of the arena can be told apart.
static const float tints[MODEL_COUNT][3] = {
    {0.9f, 0.9f, 0.95f}, {0.85f, 0.55f, 0.3f}, {0.5f, 0.75f, 0.45f}, {1.0f, 0.9f, 0.4f},
    {0.6f, 0.65f, 0.85f}, {0.8f, 0.45f, 0.6f}, {0.95f, 0.95f, 0.95f}, {0.55f, 0.55f, 0.6f},
    {0.75f, 0.7f, 0.6f}, {0.4f, 0.9f, 1.0f}, {0.7f, 0.5f, 0.4f}, {0.9f, 0.8f, 0.7f},
};

static void drawModel(const Model& m, const float* tint)
{
    glColor3fv(tint);
    glBegin(GL_TRIANGLES);
    for (size_t i = 0; i < m.f.size(); i += 3) {
        P3 a = m.v[m.f[i]], b = m.v[m.f[i + 1]], c = m.v[m.f[i + 2]];
        P3 n = cross(sub(b, a), sub(c, a));
        n = mul(n, 1 / std::sqrt(dot(n, n)));
        glNormal3d(n.x, n.y, n.z);
        for (P3 p : {a, b, c})
            glVertex3d(p.x, p.y, p.z);
    }
    glEnd();
}

static void beginFrame(double fov, double nearPlane, double farPlane)
{
    glViewport(0, 0, PREVIEW_W, PREVIEW_H);
    glClearColor(0.08f, 0.08f, 0.12f, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(fov, double(PREVIEW_W) / PREVIEW_H, nearPlane, farPlane);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // A light fixed to the viewer, up and to the left.
    const float light[4] = {-0.5f, 0.8f, 1.0f, 0};
    glLightfv(GL_LIGHT0, GL_POSITION, light);
}

// One model alone, seen from a corner above it at a distance that frames its bounding box.
static void drawAlone(const Model& m, const float* tint)
{
    P3 lo = m.v[0], hi = m.v[0];
    for (P3 p : m.v) {
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
    }
    P3 centre = mul(add(lo, hi), 0.5);
    double radius = 0.5 * std::sqrt(dot(sub(hi, lo), sub(hi, lo)));
    beginFrame(40, radius * 0.1, radius * 10);
    P3 eye = add(centre, mul(P3{0.55, -0.7, 0.45}, 2.9 * radius));
    gluLookAt(eye.x, eye.y, eye.z, centre.x, centre.y, centre.z, 0, 0, 1);
    drawModel(m, tint);
}

static void drawArena(const Content& c)
{
    for (int i = 1; i < MODEL_COUNT; i++)
        drawModel(c.models[i], tints[i]);
    glDisable(GL_LIGHTING);
    glPointSize(4);
    glBegin(GL_POINTS);
    glColor3f(1, 0.3f, 0.9f);
    for (P3 p : c.pointsA)
        glVertex3d(p.x, p.y, p.z + 0.55);
    glColor3f(1, 1, 0.5f);
    for (P3 p : c.pointsB)
        glVertex3d(p.x, p.y, p.z);
    glEnd();
    glEnable(GL_LIGHTING);
}

bool writePreviews(const Content& c, const char* dir)
{
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "grobulant-content: no video (%s); try SDL_VIDEODRIVER=offscreen\n", SDL_GetError());
        return false;
    }
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_Window* window = SDL_CreateWindow("grobulant-content", 0, 0, PREVIEW_W, PREVIEW_H,
                                          SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    SDL_GLContext context = window ? SDL_GL_CreateContext(window) : nullptr;
    if (!context) {
        std::fprintf(stderr, "grobulant-content: no GL context (%s)\n", SDL_GetError());
        SDL_Quit();
        return false;
    }
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);  // back faces culled, so a face wound the wrong way shows as a hole
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    glEnable(GL_COLOR_MATERIAL);
    glEnable(GL_NORMALIZE);
    const float ambient[4] = {0.25f, 0.25f, 0.25f, 1};
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient);

    bool ok = true;
    char file[32];
    for (int i = 0; i < MODEL_COUNT && ok; i++) {
        drawAlone(c.models[i], tints[i]);
        std::snprintf(file, sizeof file, "/model%02d.png", i + 1);
        ok = writePng(dir + std::string(file));
    }
    if (ok) {
        // Inside: the camera 6.2 units off the axis and 2.25 above the floor level, looking
        // along the floor, as the arena scene places it between its special windows.
        beginFrame(90, 0.1, 200);
        glTranslated(6.2, -2.25, 0);
        glRotated(90, -1, 0, 0);
        glRotated(-30, 0, 0, 1);
        drawArena(c);
        ok = writePng(dir + std::string("/arena_inside.png"));
    }
    if (ok) {
        // Outside: 25 units away at three quarters scale, as when it slides in; tilted so
        // that the inside shows.
        beginFrame(90, 0.1, 200);
        glTranslated(0, 0, -25);
        glRotated(30, 1, 0, 0);
        glScaled(0.75, 0.75, 0.75);
        glRotated(90, -1, 0, 0);
        drawArena(c);
        ok = writePng(dir + std::string("/arena_outside.png"));
    }
    if (glGetError() != GL_NO_ERROR) {
        std::fprintf(stderr, "grobulant-content: GL error while drawing the previews\n");
        ok = false;
    }
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return ok;
}
