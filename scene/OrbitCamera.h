// The orbit camera: the eye stays put while the scene turns in front of it, by a
// yaw about the vertical axis and a pitch about the horizontal one. A left-button
// drag moves the target angles; the shown angles follow a fifth of the way per
// frame; 180 frames after the last drag the scene starts turning by itself.
// Everything is counted in frames: no clock is read.
#pragma once

#include <cstdint>

#include "Win32.h"
#include "d3dx9.h"

struct OrbitCamera {
    float cameraYaw = 0.0f;              // radians, shown this frame
    float cameraPitch = 0.2617994f;      // radians (15°), shown this frame
    float targetYaw = 0.0f;              // what cameraYaw follows; never wrapped
    float targetPitch = 0.2617994f;      // what cameraPitch follows
    float spinSpeed = 64.0f;             // radians per frame of the auto-orbit; above its limit, so the first frame turns at full speed
    std::int32_t idleFrames = 0;         // frames still to wait before the auto-orbit resumes
    bool dragging = false;               // the left button is held over the window
    std::int32_t lastMouseX = 0;         // client pixels, at the last press or drag move
    std::int32_t lastMouseY = 0;
};

extern OrbitCamera orbitCamera;

// The matrices the angles give, in D3DX's row-vector convention.
struct CameraMatrices {
    D3DXMATRIX world;              // RotationY(yaw) · RotationX(pitch)
    D3DXMATRIX view;               // eye (0, 0, 16) looking at (0, 2, 0), y up
    D3DXMATRIX projection;         // 60° vertically, near 2, far 512
    D3DXMATRIX worldView;
    D3DXMATRIX viewProjection;
    D3DXMATRIX worldViewProjection;
    D3DXMATRIX inverseWorldView;
};

CameraMatrices ComputeCameraMatrices(float yaw, float pitch, float aspectRatio);

// The window procedure: the left-button drag, WM_DESTROY, and DefWindowProcA for
// everything else.
LRESULT CALLBACK WindowProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
// Advances the auto-orbit and the smoothing by one frame.
void UpdateCamera();
// Sets the five matrices and eyePosition on the renderer's effect.
void SetCameraMatrices();
