// The layer's matrices: the modelview, projection and per-unit texture matrices with their
// stacks (kept here: ES has none), the operations that build them, and the products and
// inverse the generated programs' uniforms are made from.
#include "platform/gl_es.h"
#include "platform/gl_es_layer.h"

#include <cmath>
#include <cstring>
#include <utility>

namespace gles {

// Only the saved matrices are here; the current one of each stack lives in modelview, projection
// or textureMatrix, which is why the depth is the size plus one.
static std::vector<Matrix> modelviewStack, projectionStack, textureStack[imageUnitCount];

Matrix identity()
{
    Matrix m = {};
    m.m[0] = m.m[5] = m.m[10] = m.m[15] = 1.0f;
    return m;
}

void resetMatrices()
{
    modelview = projection = identity();
    for (Matrix& m : textureMatrix)
        m = identity();
    modelviewStack.clear();
    projectionStack.clear();
    for (auto& stack : textureStack)
        stack.clear();
}

// A mode other than GL_PROJECTION and GL_TEXTURE is answered with the modelview's depth; no error
// is raised.
int matrixStackDepth(GLenum mode)
{
    const std::vector<Matrix>& stack = mode == GL_PROJECTION ? projectionStack
                                       : mode == GL_TEXTURE  ? textureStack[state.activeUnit]
                                                             : modelviewStack;
    // The depth counts the current matrix too.
    return int(stack.size()) + 1;
}


// Returns a * b for column vectors, so b acts on a vertex first. The product is built in a matrix
// of its own, which lets a caller assign it over one of the operands, as multiplyCurrent does.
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
            // The left half takes a, turned from column-major to rows, and the right half starts
            // as identity; the steps that reduce the left half to identity turn the right one into
            // the inverse.
            work[row][column] = a.m[column * 4 + row];
            work[row][column + 4] = row == column;
        }
    for (int column = 0; column < 4; column++) {
        // The largest remaining entry of the column becomes the pivot, which avoids dividing by a
        // small one. If even that is 0 the matrix is singular.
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
            // Kept in a variable because the loop below overwrites work[row][column] when k
            // reaches column.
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

// Resolved on each call from the matrix mode and, for textures, the active unit, so the reference
// should not be held across a change of either.
static Matrix& currentMatrix()
{
    if (state.matrixMode == GL_PROJECTION)
        return projection;
    if (state.matrixMode == GL_TEXTURE)
        return textureMatrix[state.activeUnit];
    return modelview;
}

// Must choose by the same mode and unit as currentMatrix, since push and pop pair the two. depth
// receives the limit, current matrix included.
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

// Whatever changes a current matrix has to bump uniformChanges as well, or programs would go on
// drawing with the matrices sent earlier.
void multiplyCurrent(const Matrix& m)
{
    Matrix& current = currentMatrix();
    current = multiply(current, m);
    uniformChanges++;
}

void glMatrixMode(GLenum mode)
{
    // Refusing other modes here lets currentMatrix and currentStack take whatever is neither
    // projection nor texture as the modelview.
    if (mode != GL_MODELVIEW && mode != GL_PROJECTION && mode != GL_TEXTURE) {
        raise(GL_INVALID_ENUM);
        return;
    }
    state.matrixMode = mode;
}

// The current matrix keeps its value, so uniformChanges stays as it is. With a depth of 32, 31
// matrices can be saved; the next push raises the error and saves nothing.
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
    // back() on an empty vector is undefined, so the underflow has to be caught before it; the
    // current matrix then stays unchanged.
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

// Builds the rotation about the unit axis (ux, uy, uz), counterclockwise for a positive angle in
// degrees. For 90 about z, c is 0 and s is 1, so m[1] is 1 and m[4] is -1: x turns into y. A zero
// axis has no direction and leaves the current matrix alone.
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
    // Each of these differences is a divisor below, so an empty range is refused before the
    // current matrix is touched.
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

} // namespace gles
