// Reference counts of what a device creates.
#include "GLDeviceObject.h"

#include "GLDevice9.h"

GLDeviceObject::GLDeviceObject(GLDevice9& device, ULONG initialReferences)
    : device(device), references(initialReferences)
{
    if (references > 0)
        device.AddRef();
}

ULONG GLDeviceObject::AddRefObject()
{
    if (references++ == 0)
        device.AddRef();
    return references;
}

ULONG GLDeviceObject::ReleaseObject()
{
    if (references == 0)
        return 0;
    if (--references > 0)
        return references;
    // The last application reference: give back the device's, which may end the
    // device and with it the device's holds, and so this object.
    GLDevice9& owner = device;
    if (holds == 0)
        delete this;
    owner.Release();
    return 0;
}

void GLDeviceObject::Hold()
{
    ++holds;
}

void GLDeviceObject::Unhold()
{
    if (--holds == 0 && references == 0)
        delete this;
}
