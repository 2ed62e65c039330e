// Reference counts of what a device creates. The application's references
// (AddRef/Release) keep the device alive, as in Direct3D 9; the device's own holds
// on what it has bound (textures, render target, declaration, shaders) keep the
// object alive without keeping the device alive, so nothing forms a cycle. An
// object is deleted when both counts are zero, always while its device exists.
#pragma once

#include "d3d9.h"

class GLDevice9;

class GLDeviceObject {
public:
    GLDeviceObject(const GLDeviceObject&) = delete;
    GLDeviceObject& operator=(const GLDeviceObject&) = delete;

    ULONG AddRefObject();
    ULONG ReleaseObject();
    void Hold();
    void Unhold();

protected:
    // initialReferences: 1 for what the application creates, 0 for what the
    // device creates for itself and holds (the back buffer).
    GLDeviceObject(GLDevice9& device, ULONG initialReferences);
    virtual ~GLDeviceObject() = default;

    GLDevice9& device;

private:
    ULONG references;
    ULONG holds = 0;
};
