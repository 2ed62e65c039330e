// The D3DX9 matrix functions, written out from their published definitions.
#include "d3dx9math.h"

#include <cmath>

namespace {

D3DXVECTOR3 Subtract(const D3DXVECTOR3& a, const D3DXVECTOR3& b)
{
    // Component-wise a − b; LookAtRH uses it to point the z axis from the target back to the eye.
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

D3DXVECTOR3 Cross(const D3DXVECTOR3& a, const D3DXVECTOR3& b)
{
    // Right-handed cross product: Cross((1,0,0), (0,1,0)) gives x = 0·0 − 0·1 = 0, y = 0·0 − 1·0 =
    // 0, z = 1·1 − 0·0 = 1, so (0,0,1).
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

FLOAT Dot(const D3DXVECTOR3& a, const D3DXVECTOR3& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// A zero vector stays zero, as D3DX9's normalisation leaves it.
D3DXVECTOR3 Normalise(const D3DXVECTOR3& v)
{
    const FLOAT length = std::sqrt(Dot(v, v));
    // The length is exactly zero only for a zero vector or one whose squared length underflows, so
    // dividing by it below cannot divide by zero.
    if (length == 0.0f)
        return {0.0f, 0.0f, 0.0f};
    return {v.x / length, v.y / length, v.z / length};
}

} // namespace

D3DXMATRIX* D3DXMatrixRotationX(D3DXMATRIX* pOut, FLOAT Angle)
{
    // Rows are the images of the basis axes for row vectors (v · M), so with Angle = π/2 the point
    // (0,1,0) goes to (0·c + 1·(−s)·0, 1·c, 1·s) = (0,0,1).
    const FLOAT c = std::cos(Angle);
    const FLOAT s = std::sin(Angle);
    *pOut = D3DXMATRIX(1.0f, 0.0f, 0.0f, 0.0f,
                       0.0f, c,    s,    0.0f,
                       0.0f, -s,   c,    0.0f,
                       0.0f, 0.0f, 0.0f, 1.0f);
    return pOut;
}

D3DXMATRIX* D3DXMatrixRotationY(D3DXMATRIX* pOut, FLOAT Angle)
{
    // Row-vector convention as in RotationX: with Angle = π/2 the row (1,0,0) picks row 0, (c, 0,
    // −s), and maps to (0,0,−1), while (0,0,1) maps to (1,0,0).
    const FLOAT c = std::cos(Angle);
    const FLOAT s = std::sin(Angle);
    *pOut = D3DXMATRIX(c,    0.0f, -s,   0.0f,
                       0.0f, 1.0f, 0.0f, 0.0f,
                       s,    0.0f, c,    0.0f,
                       0.0f, 0.0f, 0.0f, 1.0f);
    return pOut;
}

D3DXMATRIX* D3DXMatrixMultiply(D3DXMATRIX* pOut, const D3DXMATRIX* pM1, const D3DXMATRIX* pM2)
{
    // The product is built in a temporary and copied out at the end, so pOut may be the same
    // matrix as pM1 or pM2 without overwriting entries still to be read; entry (i,j) is row i of
    // M1 dotted with column j of M2, so v · (M1·M2) applies M1 first.
    D3DXMATRIX product;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            product.m[i][j] = pM1->m[i][0] * pM2->m[0][j] + pM1->m[i][1] * pM2->m[1][j] +
                              pM1->m[i][2] * pM2->m[2][j] + pM1->m[i][3] * pM2->m[3][j];
    *pOut = product;
    return pOut;
}

D3DXMATRIX* D3DXMatrixLookAtRH(D3DXMATRIX* pOut, const D3DXVECTOR3* pEye, const D3DXVECTOR3* pAt,
                               const D3DXVECTOR3* pUp)
{
    // zaxis runs from the target to the eye, so the camera looks down −z; if pUp is parallel to
    // that line the cross product is zero and Normalise leaves xaxis zero.
    const D3DXVECTOR3 zaxis = Normalise(Subtract(*pEye, *pAt));
    const D3DXVECTOR3 xaxis = Normalise(Cross(*pUp, zaxis));
    // Unit z and x axes that are orthogonal give a unit yaxis without normalising; the three axes
    // go into the columns, and the last row holds minus the eye's projection on each axis so that
    // the eye itself maps to the origin.
    const D3DXVECTOR3 yaxis = Cross(zaxis, xaxis);
    *pOut = D3DXMATRIX(xaxis.x,             yaxis.x,             zaxis.x,             0.0f,
                       xaxis.y,             yaxis.y,             zaxis.y,             0.0f,
                       xaxis.z,             yaxis.z,             zaxis.z,             0.0f,
                       -Dot(xaxis, *pEye),  -Dot(yaxis, *pEye),  -Dot(zaxis, *pEye),  1.0f);
    return pOut;
}

D3DXMATRIX* D3DXMatrixPerspectiveFovRH(D3DXMATRIX* pOut, FLOAT fovy, FLOAT Aspect, FLOAT zn, FLOAT zf)
{
    // ys is the cotangent of half the vertical field of view: fovy = π/2 gives ys = 1, and Aspect
    // = 2 then gives xs = 0.5. With w = −z, depth maps z = −zn to 0 and z = −zf to zf(zn − zf)/(zn
    // − zf)/zf = 1.
    const FLOAT ys = 1.0f / std::tan(fovy / 2.0f);
    const FLOAT xs = ys / Aspect;
    *pOut = D3DXMATRIX(xs,   0.0f, 0.0f,                 0.0f,
                       0.0f, ys,   0.0f,                 0.0f,
                       0.0f, 0.0f, zf / (zn - zf),       -1.0f,
                       0.0f, 0.0f, zn * zf / (zn - zf),  0.0f);
    return pOut;
}

// Cofactor expansion through the 2 × 2 minors of the top and bottom row pairs
// (Laplace expansion), in double precision so that the single-precision result
// carries no extra cancellation error.
D3DXMATRIX* D3DXMatrixInverse(D3DXMATRIX* pOut, FLOAT* pDeterminant, const D3DXMATRIX* pM)
{
    double a[4][4];
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            a[i][j] = pM->m[i][j];

    // s0..s5 are the 2 × 2 minors of rows 0–1 over the column pairs (0,1), (0,2), (0,3), (1,2),
    // (1,3), (2,3); c5..c0 are the minors of rows 2–3 over the complementary pairs, so each s
    // pairs with its c below.
    const double s0 = a[0][0] * a[1][1] - a[1][0] * a[0][1];
    const double s1 = a[0][0] * a[1][2] - a[1][0] * a[0][2];
    const double s2 = a[0][0] * a[1][3] - a[1][0] * a[0][3];
    const double s3 = a[0][1] * a[1][2] - a[1][1] * a[0][2];
    const double s4 = a[0][1] * a[1][3] - a[1][1] * a[0][3];
    const double s5 = a[0][2] * a[1][3] - a[1][2] * a[0][3];
    const double c5 = a[2][2] * a[3][3] - a[3][2] * a[2][3];
    const double c4 = a[2][1] * a[3][3] - a[3][1] * a[2][3];
    const double c3 = a[2][1] * a[3][2] - a[3][1] * a[2][2];
    const double c2 = a[2][0] * a[3][3] - a[3][0] * a[2][3];
    const double c1 = a[2][0] * a[3][2] - a[3][0] * a[2][2];
    const double c0 = a[2][0] * a[3][1] - a[3][0] * a[2][1];

    // For the identity s0 = c5 = 1 and every other product is 0, so the determinant is 1.
    const double determinant = s0 * c5 - s1 * c4 + s2 * c3 + s3 * c2 - s4 * c1 + s5 * c0;
    // A singular matrix, or an overflowed or NaN determinant, returns null and writes neither pOut
    // nor pDeterminant.
    if (determinant == 0.0 || !std::isfinite(determinant))
        return nullptr;
    const double k = 1.0 / determinant;

    // The adjugate scaled by 1/determinant: row i of the inverse holds the cofactors of column i
    // of the input, each written through the same six s and c minors.
    const double inverse[4][4] = {
        {( a[1][1] * c5 - a[1][2] * c4 + a[1][3] * c3) * k,
         (-a[0][1] * c5 + a[0][2] * c4 - a[0][3] * c3) * k,
         ( a[3][1] * s5 - a[3][2] * s4 + a[3][3] * s3) * k,
         (-a[2][1] * s5 + a[2][2] * s4 - a[2][3] * s3) * k},
        {(-a[1][0] * c5 + a[1][2] * c2 - a[1][3] * c1) * k,
         ( a[0][0] * c5 - a[0][2] * c2 + a[0][3] * c1) * k,
         (-a[3][0] * s5 + a[3][2] * s2 - a[3][3] * s1) * k,
         ( a[2][0] * s5 - a[2][2] * s2 + a[2][3] * s1) * k},
        {( a[1][0] * c4 - a[1][1] * c2 + a[1][3] * c0) * k,
         (-a[0][0] * c4 + a[0][1] * c2 - a[0][3] * c0) * k,
         ( a[3][0] * s4 - a[3][1] * s2 + a[3][3] * s0) * k,
         (-a[2][0] * s4 + a[2][1] * s2 - a[2][3] * s0) * k},
        {(-a[1][0] * c3 + a[1][1] * c1 - a[1][2] * c0) * k,
         ( a[0][0] * c3 - a[0][1] * c1 + a[0][2] * c0) * k,
         (-a[3][0] * s3 + a[3][1] * s1 - a[3][2] * s0) * k,
         ( a[2][0] * s3 - a[2][1] * s1 + a[2][2] * s0) * k},
    };
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            pOut->m[i][j] = static_cast<FLOAT>(inverse[i][j]);
    // The determinant is optional and is written only when the inverse is.
    if (pDeterminant)
        *pDeterminant = static_cast<FLOAT>(determinant);
    return pOut;
}
