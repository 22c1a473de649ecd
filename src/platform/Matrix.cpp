/*
 * Builds the 4x4 row-vector transforms declared in Matrix.h: scaling, translation, axis rotations,
 * a left-handed look-at view, left-handed perspective and orthographic projections, the product
 * and the point transform. Most builders start from the identity that RMatrix's member initializer
 * gives and write only the cells that differ. The perspective builders start from Zero instead,
 * because their bottom-right cell must be 0. The vector helpers in the unnamed namespace serve
 * RotationAxis and LookAtLH.
 */
#include "platform/Matrix.h"

#include <cmath>

namespace platform {

namespace {
RVector3 Sub(RVector3 a, RVector3 b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
float Dot(RVector3 a, RVector3 b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
RVector3 Cross(RVector3 a, RVector3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
// A zero vector comes back unchanged instead of being divided by zero. RotationAxis with a zero
// axis then yields cos(a) on the diagonal and zeros off it.
RVector3 Normalize(RVector3 a) {
    const float len = std::sqrt(Dot(a, a));
    return len > 0 ? RVector3{a.x / len, a.y / len, a.z / len} : a;
}
// Needed because a default RMatrix is the identity, not zero.
RMatrix Zero() {
    RMatrix r;
    for (auto& row : r.m)
        for (float& v : row) v = 0;
    return r;
}
}  // namespace

RMatrix RMatrix::Scaling(float sx, float sy, float sz) {
    RMatrix r;
    r.m[0][0] = sx;
    r.m[1][1] = sy;
    r.m[2][2] = sz;
    return r;
}

RMatrix RMatrix::Translation(float x, float y, float z) {
    RMatrix r;
    r.m[3][0] = x;
    r.m[3][1] = y;
    r.m[3][2] = z;
    return r;
}

// The sine sits in row 1, column 2, so a row vector is turned from y towards z. At a = pi/2, the
// point (0,1,0) goes to (0,0,1).
RMatrix RMatrix::RotationX(float a) {
    RMatrix r;
    const float c = std::cos(a), s = std::sin(a);
    r.m[1][1] = c;
    r.m[1][2] = s;
    r.m[2][1] = -s;
    r.m[2][2] = c;
    return r;
}

RMatrix RMatrix::RotationY(float a) {
    RMatrix r;
    const float c = std::cos(a), s = std::sin(a);
    r.m[0][0] = c;
    r.m[0][2] = -s;
    r.m[2][0] = s;
    r.m[2][2] = c;
    return r;
}

RMatrix RMatrix::RotationZ(float a) {
    RMatrix r;
    const float c = std::cos(a), s = std::sin(a);
    r.m[0][0] = c;
    r.m[0][1] = s;
    r.m[1][0] = -s;
    r.m[1][1] = c;
    return r;
}

RMatrix RMatrix::RotationAxis(RVector3 v, float a) {
    v = Normalize(v);
    const float c = std::cos(a), s = std::sin(a), t = 1 - c;
    RMatrix r;
    r.m[0][0] = t * v.x * v.x + c;
    r.m[0][1] = t * v.x * v.y + s * v.z;
    r.m[0][2] = t * v.x * v.z - s * v.y;
    r.m[1][0] = t * v.x * v.y - s * v.z;
    r.m[1][1] = t * v.y * v.y + c;
    r.m[1][2] = t * v.y * v.z + s * v.x;
    r.m[2][0] = t * v.x * v.z + s * v.y;
    r.m[2][1] = t * v.y * v.z - s * v.x;
    r.m[2][2] = t * v.z * v.z + c;
    return r;
}

// The camera axes fill the columns, so p * M projects p onto them. The bottom row moves the eye to
// the origin. With eye (0,0,-5), at (0,0,0) and up (0,1,0): x = (1,0,0), y = (0,1,0), z = (0,0,1),
// and the bottom row is (0,0,5).
RMatrix RMatrix::LookAtLH(RVector3 eye, RVector3 at, RVector3 up) {
    const RVector3 z = Normalize(Sub(at, eye));
    const RVector3 x = Normalize(Cross(up, z));
    const RVector3 y = Cross(z, x);
    RMatrix r;
    r.m[0][0] = x.x, r.m[0][1] = y.x, r.m[0][2] = z.x;
    r.m[1][0] = x.y, r.m[1][1] = y.y, r.m[1][2] = z.y;
    r.m[2][0] = x.z, r.m[2][1] = y.z, r.m[2][2] = z.z;
    r.m[3][0] = -Dot(x, eye), r.m[3][1] = -Dot(y, eye), r.m[3][2] = -Dot(z, eye);
    return r;
}

// m[2][3] = 1 copies view z into w for the divide. Depth comes out as zf(z - zn) / ((zf - zn) z),
// which is 0 at zn and 1 at zf. With zn = 1 and zf = 101, m[2][2] = 1.01 and m[3][2] = -1.01.
RMatrix RMatrix::PerspectiveFovLH(float fovy, float aspect, float zn, float zf) {
    RMatrix r = Zero();
    const float ys = 1.0f / std::tan(fovy / 2);
    r.m[0][0] = ys / aspect;
    r.m[1][1] = ys;
    r.m[2][2] = zf / (zf - zn);
    r.m[2][3] = 1;
    r.m[3][2] = -zn * zf / (zf - zn);
    return r;
}

// Same depth mapping as PerspectiveFovLH, with the scale taken from the view volume's width and
// height at the near plane. zn*zf/(zn-zf) equals -zn*zf/(zf-zn).
RMatrix RMatrix::PerspectiveLH(float w, float h, float zn, float zf) {
    RMatrix r = Zero();
    r.m[0][0] = 2 * zn / w;
    r.m[1][1] = 2 * zn / h;
    r.m[2][2] = zf / (zf - zn);
    r.m[2][3] = 1;
    r.m[3][2] = zn * zf / (zn - zf);
    return r;
}

// No divide here, so depth is (z - zn) / (zf - zn). With zn = 0 and zf = 10, z = 5 gives 0.5.
RMatrix RMatrix::OrthoLH(float w, float h, float zn, float zf) {
    RMatrix r;
    r.m[0][0] = 2 / w;
    r.m[1][1] = 2 / h;
    r.m[2][2] = 1 / (zf - zn);
    r.m[3][2] = zn / (zn - zf);
    return r;
}

// r[i][j] is row i of this times column j of b. Since p * (A * B) = (p * A) * B, the left operand
// acts first.
RMatrix RMatrix::operator*(const RMatrix& b) const {
    RMatrix r = Zero();
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            for (int k = 0; k < 4; ++k) r.m[i][j] += m[i][k] * b.m[k][j];
    return r;
}

// p is taken as (x, y, z, 1). A w of exactly 0 is treated as 1, so such a point comes back
// undivided rather than as infinity.
RVector3 RMatrix::Transform(RVector3 p) const {
    float out[4];
    for (int j = 0; j < 4; ++j) out[j] = p.x * m[0][j] + p.y * m[1][j] + p.z * m[2][j] + m[3][j];
    const float w = out[3] != 0 ? out[3] : 1;
    return {out[0] / w, out[1] / w, out[2] / w};
}

}  // namespace platform
