// The D3DX9 matrix types and functions the camera uses, with D3DX9's
// conventions: row vectors (a point v is transformed as v·M, and A·B applies A
// first) and right-handed look-at and perspective matrices with depth 0..1.
// Each function writes its result to pOut and returns pOut; pOut may alias an
// argument.
#pragma once

using FLOAT = float;

struct D3DXVECTOR3 {
    D3DXVECTOR3() = default;
    D3DXVECTOR3(FLOAT x, FLOAT y, FLOAT z) : x(x), y(y), z(z) {}
    FLOAT x, y, z;
};

struct D3DXVECTOR4 {
    D3DXVECTOR4() = default;
    D3DXVECTOR4(FLOAT x, FLOAT y, FLOAT z, FLOAT w) : x(x), y(y), z(z), w(w) {}
    FLOAT x, y, z, w;
};

// 4 × 4 single-precision matrix, row-major: _ij (m[i-1][j-1]) is row i, column j.
// The two views share storage, as in D3DX9; the anonymous struct is a GNU/Clang
// extension, hence the local pragma.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpedantic"
struct D3DXMATRIX {
    D3DXMATRIX() = default;
    D3DXMATRIX(FLOAT m11, FLOAT m12, FLOAT m13, FLOAT m14,
               FLOAT m21, FLOAT m22, FLOAT m23, FLOAT m24,
               FLOAT m31, FLOAT m32, FLOAT m33, FLOAT m34,
               FLOAT m41, FLOAT m42, FLOAT m43, FLOAT m44)
        : _11(m11), _12(m12), _13(m13), _14(m14),
          _21(m21), _22(m22), _23(m23), _24(m24),
          _31(m31), _32(m32), _33(m33), _34(m34),
          _41(m41), _42(m42), _43(m43), _44(m44) {}
    union {
        struct {
            FLOAT _11, _12, _13, _14;
            FLOAT _21, _22, _23, _24;
            FLOAT _31, _32, _33, _34;
            FLOAT _41, _42, _43, _44;
        };
        FLOAT m[4][4];
    };
};
#pragma GCC diagnostic pop

// Rows (1, 0, 0, 0), (0, c, s, 0), (0, −s, c, 0), (0, 0, 0, 1); angle in radians.
D3DXMATRIX* D3DXMatrixRotationX(D3DXMATRIX* pOut, FLOAT Angle);
// Rows (c, 0, −s, 0), (0, 1, 0, 0), (s, 0, c, 0), (0, 0, 0, 1); angle in radians.
D3DXMATRIX* D3DXMatrixRotationY(D3DXMATRIX* pOut, FLOAT Angle);
// pM1·pM2: the transform of pM1 first, then that of pM2.
D3DXMATRIX* D3DXMatrixMultiply(D3DXMATRIX* pOut, const D3DXMATRIX* pM1, const D3DXMATRIX* pM2);
// View matrix for an eye at pEye looking at pAt. A zero-length axis (eye on the
// point looked at, or up parallel to the line of sight) gives zero rows rather
// than NaNs.
D3DXMATRIX* D3DXMatrixLookAtRH(D3DXMATRIX* pOut, const D3DXVECTOR3* pEye, const D3DXVECTOR3* pAt,
                               const D3DXVECTOR3* pUp);
// Projection for vertical field of view fovy (radians), aspect ratio width ÷
// height, near plane zn and far plane zf; maps view depth −zn..−zf to 0..1.
D3DXMATRIX* D3DXMatrixPerspectiveFovRH(D3DXMATRIX* pOut, FLOAT fovy, FLOAT Aspect, FLOAT zn, FLOAT zf);
// The inverse of pM, and its determinant through pDeterminant unless that is
// null. Returns null, leaving pOut untouched, when pM is singular.
D3DXMATRIX* D3DXMatrixInverse(D3DXMATRIX* pOut, FLOAT* pDeterminant, const D3DXMATRIX* pM);
