/* Test preload library: puts a weaker driver in front of the real one. It wraps the driver's
 * glGetString and glGetIntegerv (found with dlsym(RTLD_NEXT)) and glClear, configured by the
 * environment:
 *   GLTAMPER_HIDE=NAME[,NAME...]   drop these whole tokens from GL_EXTENSIONS
 *   GLTAMPER_GL_VERSION=TEXT       report TEXT for GL_VERSION (an older driver's)
 *   GLTAMPER_TEXTURE_UNITS=N       report N for GL_MAX_TEXTURE_UNITS_ARB
 *   GLTAMPER_ERROR_AFTER_CLEARS=N  after the Nth glClear, provoke a real GL_INVALID_OPERATION
 *                                  (glEnd outside glBegin), so a frame leaves it pending
 * Mesa refuses to switch these extensions off by its own override, hence this. */
#define _GNU_SOURCE
#include <GL/gl.h>
#include <GL/glext.h>
#include <dlfcn.h>
#include <stdlib.h>
#include <string.h>

static void* realSymbol(const char* name)
{
    return dlsym(RTLD_NEXT, name);
}

/* Is token (of length n) one of the comma-separated names of list? */
static int listed(const char* list, const char* token, size_t n)
{
    for (const char* p = list; *p;) {
        size_t len = strcspn(p, ",");
        if (len == n && strncmp(p, token, n) == 0)
            return 1;
        p += len;
        if (*p == ',')
            p++;
    }
    return 0;
}

static char* withoutHidden(const char* extensions, const char* hide)
{
    char* out = malloc(strlen(extensions) + 1);
    if (!out)
        return NULL;
    char* end = out;
    for (const char* p = extensions; *p;) {
        size_t len = strcspn(p, " ");
        if (len > 0 && !listed(hide, p, len)) {
            if (end != out)
                *end++ = ' ';
            memcpy(end, p, len);
            end += len;
        }
        p += len;
        while (*p == ' ')
            p++;
    }
    *end = '\0';
    return out;
}

const GLubyte* glGetString(GLenum name)
{
    static const GLubyte* (*real)(GLenum);
    static char* filtered;
    if (!real)
        real = (const GLubyte* (*)(GLenum))realSymbol("glGetString");
    const GLubyte* result = real(name);
    const char* version = getenv("GLTAMPER_GL_VERSION");
    if (name == GL_VERSION && version)
        return (const GLubyte*)version;
    const char* hide = getenv("GLTAMPER_HIDE");
    if (name != GL_EXTENSIONS || !result || !hide)
        return result;
    free(filtered);
    filtered = withoutHidden((const char*)result, hide);
    return filtered ? (const GLubyte*)filtered : result;
}

void glGetIntegerv(GLenum name, GLint* value)
{
    static void (*real)(GLenum, GLint*);
    if (!real)
        real = (void (*)(GLenum, GLint*))realSymbol("glGetIntegerv");
    real(name, value);
    const char* units = getenv("GLTAMPER_TEXTURE_UNITS");
    if (name == GL_MAX_TEXTURE_UNITS_ARB && units)
        *value = atoi(units);
}

void glClear(GLbitfield mask)
{
    static void (*real)(GLbitfield);
    static long clears;
    if (!real)
        real = (void (*)(GLbitfield))realSymbol("glClear");
    real(mask);
    const char* after = getenv("GLTAMPER_ERROR_AFTER_CLEARS");
    if (after && ++clears == atol(after)) {
        void (*end)(void) = (void (*)(void))realSymbol("glEnd");
        end();
    }
}
