// The orbit camera: mouse handling, the per-frame update and the matrices.
#include "OrbitCamera.h"

#include "Render.h"

OrbitCamera orbitCamera;

namespace {

constexpr float MouseSensitivity = 0.01f;   // radians per pixel, both axes
constexpr float MinDragPitch = 0.17453294f; // 10°
constexpr float MaxDragPitch = 1.5533431f;  // 89°
constexpr std::int32_t AutoOrbitDelay = 180;  // frames after the last drag
constexpr float SpinAcceleration = 0.00003f;  // radians per frame, per frame
constexpr float SpinLimit = 0.003f;           // radians per frame
constexpr float RestPitch = 0.5235988f;       // 30°, where the auto-orbit's elevation drifts to
constexpr float DriftGain = 0.01f;            // of the distance to the rest elevation, per frame
constexpr float DriftLimit = 0.001f;          // radians per frame, either way
constexpr float Smoothing = 0.2f;             // of the distance to the target, per frame

const D3DXVECTOR3 Eye{0.0f, 0.0f, 16.0f};
const D3DXVECTOR3 LookAt{0.0f, 2.0f, 0.0f};
const D3DXVECTOR3 Up{0.0f, 1.0f, 0.0f};
constexpr float FieldOfView = 1.0471976f;  // 60°, vertical
constexpr float NearPlane = 2.0f;
constexpr float FarPlane = 512.0f;

// The cursor of a mouse message, sign-extended so that positions left of or above
// the client area (while captured) come out negative.
std::int32_t CursorX(LPARAM lParam) { return static_cast<std::int16_t>(lParam & 0xFFFF); }
std::int32_t CursorY(LPARAM lParam) { return static_cast<std::int16_t>((lParam >> 16) & 0xFFFF); }

void DragTo(std::int32_t x, std::int32_t y)
{
    OrbitCamera& c = orbitCamera;
    const float dx = static_cast<float>(x - c.lastMouseX);
    const float dy = static_cast<float>(y - c.lastMouseY);
    c.targetYaw += dx * MouseSensitivity;
    float pitch = c.targetPitch + dy * MouseSensitivity;  // moving down raises the elevation
    if (pitch >= MaxDragPitch)
        pitch = MaxDragPitch;
    else if (pitch <= MinDragPitch)
        pitch = MinDragPitch;
    c.targetPitch = pitch;
    c.lastMouseX = x;
    c.lastMouseY = y;
}

}  // namespace

LRESULT CALLBACK WindowProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    OrbitCamera& c = orbitCamera;
    switch (message) {
    case WM_LBUTTONDOWN:
        SetCapture(hWnd);
        c.lastMouseY = CursorY(lParam);
        c.dragging = true;
        c.lastMouseX = CursorX(lParam);
        return 0;
    case WM_MOUSEMOVE:
        if (c.dragging)
            DragTo(CursorX(lParam), CursorY(lParam));
        return 0;
    case WM_LBUTTONUP:
        c.dragging = false;
        ReleaseCapture();
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    default:
        return DefWindowProcA(hWnd, message, wParam, lParam);
    }
}

void UpdateCamera()
{
    OrbitCamera& c = orbitCamera;
    if (c.idleFrames != 0) {
        --c.idleFrames;
    } else {
        c.spinSpeed += SpinAcceleration;
        if (SpinLimit < c.spinSpeed)
            c.spinSpeed = SpinLimit;
        float drift = (RestPitch - c.targetPitch) * DriftGain;
        if (drift < -DriftLimit)
            drift = -DriftLimit;
        else if (drift > DriftLimit)
            drift = DriftLimit;
        c.targetYaw += c.spinSpeed;
        c.targetPitch += drift;
    }
    if (c.dragging) {
        c.spinSpeed = 0.0f;
        c.idleFrames = AutoOrbitDelay;
    }
    c.cameraPitch += (c.targetPitch - c.cameraPitch) * Smoothing;
    c.cameraYaw += (c.targetYaw - c.cameraYaw) * Smoothing;
}

CameraMatrices ComputeCameraMatrices(float yaw, float pitch, float aspectRatio)
{
    CameraMatrices m;
    D3DXMATRIX yawRotation;
    D3DXMATRIX pitchRotation;
    D3DXMatrixRotationY(&yawRotation, yaw);
    D3DXMatrixRotationX(&pitchRotation, pitch);
    D3DXMatrixMultiply(&m.world, &yawRotation, &pitchRotation);
    D3DXMatrixLookAtRH(&m.view, &Eye, &LookAt, &Up);
    D3DXMatrixPerspectiveFovRH(&m.projection, FieldOfView, aspectRatio, NearPlane, FarPlane);
    D3DXMatrixMultiply(&m.worldView, &m.world, &m.view);
    D3DXMatrixMultiply(&m.viewProjection, &m.view, &m.projection);
    D3DXMatrixMultiply(&m.worldViewProjection, &m.world, &m.viewProjection);
    // World-view is a rotation and a translation, never singular.
    D3DXMatrixInverse(&m.inverseWorldView, nullptr, &m.worldView);
    return m;
}

void SetCameraMatrices()
{
    const float aspectRatio = static_cast<float>(render.width) / static_cast<float>(render.height);
    const CameraMatrices m = ComputeCameraMatrices(orbitCamera.cameraYaw, orbitCamera.cameraPitch, aspectRatio);

    ID3DXEffect* effect = render.effect;
    effect->SetMatrix(effect->GetParameterByName(nullptr, "matWorldViewProj"), &m.worldViewProjection);
    effect->SetMatrix(effect->GetParameterByName(nullptr, "matWorldView"), &m.worldView);
    effect->SetMatrix(effect->GetParameterByName(nullptr, "matWorld"), &m.world);
    effect->SetMatrix(effect->GetParameterByName(nullptr, "matViewProj"), &m.viewProjection);
    effect->SetMatrix(effect->GetParameterByName(nullptr, "matInvWorldView"), &m.inverseWorldView);
    // The eye in scene coordinates: the fourth row of the inverse world-view.
    // Its w is left at 1, a value the effect does not read.
    const D3DXVECTOR4 eye{m.inverseWorldView._41, m.inverseWorldView._42, m.inverseWorldView._43, 1.0f};
    effect->SetVector(effect->GetParameterByName(nullptr, "eyePosition"), &eye);
}
