// The GLU functions the engine calls, written from their definitions: each builds its matrix
// and multiplies the current one by it, as GLU does through glMultMatrix.
#include "platform/gl_es.h"
#include "platform/gl_es_layer.h"

#include <cmath>

namespace gles {

// Half the angle is used because the frustum is symmetric about the view axis: a fovy of 90 and an
// aspect of 2 give a cotangent of 1, so m[5] is 1 and m[0] is 0.5.
void gluPerspective(GLdouble fovy, GLdouble aspect, GLdouble zNear, GLdouble zFar)
{
    const double radians = fovy / 2.0 * M_PI / 180.0;
    const double depth = zFar - zNear;
    const double sine = std::sin(radians);
    // GLU leaves the matrix alone for a degenerate frustum.
    if (depth == 0.0 || sine == 0.0 || aspect == 0.0)
        return;
    const double cotangent = std::cos(radians) / sine;
    Matrix m = {};
    m.m[0] = float(cotangent / aspect);
    m.m[5] = float(cotangent);
    m.m[10] = float(-(zFar + zNear) / depth);
    // Puts the eye-space -z into clip w, so that the perspective division shrinks what is farther
    // away.
    m.m[11] = -1.0f;
    m.m[14] = float(-2.0 * zNear * zFar / depth);
    multiplyCurrent(m);
}

// A zero vector is left as it is; dividing by its length would fill it with NaNs.
static void normalize(double v[3])
{
    const double length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (length == 0.0)
        return;
    for (int i = 0; i < 3; i++)
        v[i] /= length;
}

static void cross(const double a[3], const double b[3], double out[3])
{
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
}

void gluLookAt(GLdouble eyeX, GLdouble eyeY, GLdouble eyeZ, GLdouble centerX, GLdouble centerY,
               GLdouble centerZ, GLdouble upX, GLdouble upY, GLdouble upZ)
{
    double forward[3] = {centerX - eyeX, centerY - eyeY, centerZ - eyeZ};
    const double up[3] = {upX, upY, upZ};
    normalize(forward);
    double side[3], newUp[3];
    cross(forward, up, side);
    // up need be neither of unit length nor perpendicular to forward, so side is normalized here;
    // newUp, the product of two perpendicular unit vectors, needs none.
    normalize(side);
    cross(side, forward, newUp);
    Matrix m = {};
    for (int i = 0; i < 3; i++) {
        m.m[i * 4] = float(side[i]);
        m.m[i * 4 + 1] = float(newUp[i]);
        m.m[i * 4 + 2] = float(-forward[i]);
    }
    m.m[15] = 1.0f;
    multiplyCurrent(m);
    // Multiplied on after the rotation, so it reaches a vertex first: the eye moves to the origin,
    // then the axes turn.
    glTranslatef(float(-eyeX), float(-eyeY), float(-eyeZ));
}

void gluOrtho2D(GLdouble left, GLdouble right, GLdouble bottom, GLdouble top)
{
    glOrtho(left, right, bottom, top, -1.0, 1.0);
}

} // namespace gles
