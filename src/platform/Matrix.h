// Matrix: 4x4 transforms in the row-vector convention the renderer's formulas
// use (a point is a row, p' = p * M; translation in the bottom row). Left-handed
// helpers with the device depth range 0..1; the device converts for OpenGL.
#pragma once

namespace platform {

struct RVector3 {
    float x = 0, y = 0, z = 0;
};

struct RMatrix {
    float m[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};

    static RMatrix Identity() { return {}; }
    static RMatrix Scaling(float sx, float sy, float sz);
    static RMatrix Translation(float x, float y, float z);
    static RMatrix RotationX(float radians);
    static RMatrix RotationY(float radians);
    static RMatrix RotationZ(float radians);
    static RMatrix RotationAxis(RVector3 axis, float radians);
    static RMatrix LookAtLH(RVector3 eye, RVector3 at, RVector3 up);
    static RMatrix PerspectiveFovLH(float fovy, float aspect, float zn, float zf);
    static RMatrix PerspectiveLH(float w, float h, float zn, float zf);
    static RMatrix OrthoLH(float w, float h, float zn, float zf);

    // this * b: apply this first, then b.
    RMatrix operator*(const RMatrix& b) const;
    RVector3 Transform(RVector3 p) const;  // with the perspective divide
};

}  // namespace platform
