// The matrix functions against the formulas they are defined by, and against the
// row-vector convention the camera relies on.
#include "d3dx9math.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {

// Single-precision results of a few multiply-adds on values of order 1..500:
// a few ulps at that magnitude.
constexpr float Tolerance = 2e-5f;

void ExpectMatrixNear(const D3DXMATRIX& expected, const D3DXMATRIX& actual, float tolerance = Tolerance)
{
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            EXPECT_NEAR(expected.m[i][j], actual.m[i][j], tolerance * std::max(1.0f, std::fabs(expected.m[i][j])))
                << "element " << i + 1 << "," << j + 1;
}

D3DXVECTOR4 Transform(const D3DXVECTOR4& v, const D3DXMATRIX& m)
{
    return {v.x * m._11 + v.y * m._21 + v.z * m._31 + v.w * m._41,
            v.x * m._12 + v.y * m._22 + v.z * m._32 + v.w * m._42,
            v.x * m._13 + v.y * m._23 + v.z * m._33 + v.w * m._43,
            v.x * m._14 + v.y * m._24 + v.z * m._34 + v.w * m._44};
}

const D3DXMATRIX Identity(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);

TEST(D3DXMathTest, NamedElementsAndArrayShareStorageRowMajor)
{
    D3DXMATRIX m(11, 12, 13, 14, 21, 22, 23, 24, 31, 32, 33, 34, 41, 42, 43, 44);
    EXPECT_EQ(sizeof(D3DXMATRIX), 16 * sizeof(float));
    EXPECT_EQ(m.m[0][1], 12.0f);
    EXPECT_EQ(m.m[3][2], 43.0f);
    m.m[2][0] = -1.0f;
    EXPECT_EQ(m._31, -1.0f);
}

TEST(D3DXMathTest, RotationsMatchTheirRows)
{
    for (const float a : {0.0f, 0.2617994f, 1.0f, -2.5f, 7.0f}) {
        const float c = std::cos(a), s = std::sin(a);
        D3DXMATRIX m;
        EXPECT_EQ(D3DXMatrixRotationX(&m, a), &m);
        ExpectMatrixNear(D3DXMATRIX(1, 0, 0, 0, 0, c, s, 0, 0, -s, c, 0, 0, 0, 0, 1), m);
        EXPECT_EQ(D3DXMatrixRotationY(&m, a), &m);
        ExpectMatrixNear(D3DXMATRIX(c, 0, -s, 0, 0, 1, 0, 0, s, 0, c, 0, 0, 0, 0, 1), m);
    }
}

TEST(D3DXMathTest, MultiplyAppliesTheFirstMatrixFirst)
{
    const D3DXMATRIX a(1, 2, 0, 0, 0, 1, 0, 0, 3, 0, 1, 0, 0, 0, 0, 1);
    const D3DXMATRIX b(0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 2, 0, 5, 6, 7, 1);
    D3DXMATRIX ab;
    EXPECT_EQ(D3DXMatrixMultiply(&ab, &a, &b), &ab);
    // Row i of A·B is row i of A times B, worked out by hand.
    ExpectMatrixNear(D3DXMATRIX(-2, 1, 0, 0, -1, 0, 0, 0, 0, 3, 2, 0, 5, 6, 7, 1), ab);

    const D3DXVECTOR4 v(0.5f, -2.0f, 3.0f, 1.0f);
    const D3DXVECTOR4 once = Transform(v, ab);
    const D3DXVECTOR4 twice = Transform(Transform(v, a), b);
    EXPECT_NEAR(once.x, twice.x, Tolerance);
    EXPECT_NEAR(once.y, twice.y, Tolerance);
    EXPECT_NEAR(once.z, twice.z, Tolerance);
    EXPECT_NEAR(once.w, twice.w, Tolerance);

    // The output may be one of the inputs.
    D3DXMATRIX aliased = a;
    D3DXMatrixMultiply(&aliased, &aliased, &b);
    ExpectMatrixNear(ab, aliased);
}

TEST(D3DXMathTest, LookAtRhMatchesItsDefinition)
{
    const D3DXVECTOR3 eye(0, 0, 16), at(0, 2, 0), up(0, 1, 0);
    D3DXMATRIX view;
    EXPECT_EQ(D3DXMatrixLookAtRH(&view, &eye, &at, &up), &view);

    // Worked out by hand: zaxis = (eye − at) / n = (0, zy, zz), xaxis = up × zaxis
    // normalised = (1, 0, 0), yaxis = zaxis × xaxis = (0, zz, −zy).
    const float n = std::sqrt(4.0f + 256.0f);
    const float zy = -2.0f / n, zz = 16.0f / n;
    ExpectMatrixNear(D3DXMATRIX(1, 0,        0,        0,
                                0, zz,       zy,       0,
                                0, -zy,      zz,       0,
                                0, 16 * zy,  -16 * zz, 1),
                     view);

    // The eye goes to the origin, the point looked at straight ahead on −z.
    const D3DXVECTOR4 e = Transform({0, 0, 16, 1}, view);
    const D3DXVECTOR4 t = Transform({0, 2, 0, 1}, view);
    EXPECT_NEAR(e.x, 0, Tolerance);
    EXPECT_NEAR(e.y, 0, Tolerance);
    EXPECT_NEAR(e.z, 0, Tolerance);
    EXPECT_NEAR(t.x, 0, Tolerance);
    EXPECT_NEAR(t.y, 0, Tolerance);
    EXPECT_NEAR(t.z, -n, 1e-4f);
}

TEST(D3DXMathTest, LookAtRhWithTheEyeOnTheTargetGivesNoNaN)
{
    const D3DXVECTOR3 eye(1, 2, 3), up(0, 1, 0);
    D3DXMATRIX view;
    D3DXMatrixLookAtRH(&view, &eye, &eye, &up);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            EXPECT_FALSE(std::isnan(view.m[i][j]));
}

TEST(D3DXMathTest, PerspectiveFovRhMatchesItsDefinitionAndDepthRange)
{
    const float fov = 1.0471976f, aspect = 640.0f / 480.0f, zn = 2.0f, zf = 512.0f;
    D3DXMATRIX projection;
    EXPECT_EQ(D3DXMatrixPerspectiveFovRH(&projection, fov, aspect, zn, zf), &projection);
    const float ys = 1.0f / std::tan(fov / 2), xs = ys / aspect;
    ExpectMatrixNear(D3DXMATRIX(xs, 0, 0, 0,
                                0, ys, 0, 0,
                                0, 0, zf / (zn - zf), -1,
                                0, 0, zn * zf / (zn - zf), 0),
                     projection);

    // View depth −zn lands on 0, −zf on 1; the top of the field of view on y = 1.
    const D3DXVECTOR4 nearTop = Transform({0, zn * std::tan(fov / 2), -zn, 1}, projection);
    const D3DXVECTOR4 far = Transform({0, 0, -zf, 1}, projection);
    EXPECT_NEAR(nearTop.z / nearTop.w, 0.0f, 1e-6f);
    EXPECT_NEAR(nearTop.y / nearTop.w, 1.0f, 1e-6f);
    EXPECT_NEAR(far.z / far.w, 1.0f, 1e-6f);
}

TEST(D3DXMathTest, InverseOfTheCameraMatrixGivesTheIdentityAndTheEye)
{
    D3DXMATRIX yaw, pitch, world, view, worldView, inverse, product;
    D3DXMatrixRotationY(&yaw, 0.7f);
    D3DXMatrixRotationX(&pitch, 0.2617994f);
    D3DXMatrixMultiply(&world, &yaw, &pitch);
    const D3DXVECTOR3 eye(0, 0, 16), at(0, 2, 0), up(0, 1, 0);
    D3DXMatrixLookAtRH(&view, &eye, &at, &up);
    D3DXMatrixMultiply(&worldView, &world, &view);

    float determinant = 0;
    ASSERT_EQ(D3DXMatrixInverse(&inverse, &determinant, &worldView), &inverse);
    EXPECT_NEAR(determinant, 1.0f, 1e-5f); // rotations and a translation
    D3DXMatrixMultiply(&product, &worldView, &inverse);
    ExpectMatrixNear(Identity, product);

    // The fourth row of the inverse is the eye point in scene coordinates: the
    // eye (0, 0, 16) turned back by the world rotation.
    D3DXMATRIX worldInverse;
    ASSERT_NE(D3DXMatrixInverse(&worldInverse, nullptr, &world), nullptr);
    const D3DXVECTOR4 sceneEye = Transform({0, 0, 16, 1}, worldInverse);
    EXPECT_NEAR(inverse._41, sceneEye.x, 1e-4f);
    EXPECT_NEAR(inverse._42, sceneEye.y, 1e-4f);
    EXPECT_NEAR(inverse._43, sceneEye.z, 1e-4f);
}

TEST(D3DXMathTest, InverseOfASingularMatrixIsNullAndLeavesTheOutputAlone)
{
    const D3DXMATRIX singular(1, 2, 3, 4, 2, 4, 6, 8, 0, 1, 0, 0, 0, 0, 1, 0); // row 2 = 2 × row 1
    D3DXMATRIX out = Identity;
    float determinant = 42.0f;
    EXPECT_EQ(D3DXMatrixInverse(&out, &determinant, &singular), nullptr);
    ExpectMatrixNear(Identity, out, 0.0f);
    EXPECT_EQ(determinant, 42.0f);

    const D3DXMATRIX scale(2, 0, 0, 0, 0, 4, 0, 0, 0, 0, 8, 0, 1, 2, 3, 1);
    ASSERT_NE(D3DXMatrixInverse(&out, &determinant, &scale), nullptr);
    EXPECT_FLOAT_EQ(determinant, 64.0f);
    ExpectMatrixNear(D3DXMATRIX(0.5f, 0, 0, 0, 0, 0.25f, 0, 0, 0, 0, 0.125f, 0, -0.5f, -0.5f, -0.375f, 1), out);
}

} // namespace
