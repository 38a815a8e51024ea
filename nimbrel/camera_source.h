// A source of cameras behind the C interface: the simulated bench or the GenICam
// cameras found through Aravis. The hub (camera_hub.h) lists and opens cameras
// through it and keeps the handles; a source keeps its own cameras and at most
// one open session per camera.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "nimbrel/camera_description.h"
#include "nimbrel/open_camera.h"

namespace nimbrel {

// A camera as its source lists it: what the list says of it, and what the
// library's enumeration passes on.
struct ListedCamera : CameraDescription {
    const void* model = nullptr;  // what CameraEntry::model carries
};

class CameraSource {
public:
    virtual ~CameraSource() = default;

    // Appends the cameras that can be opened now, in the source's order.
    virtual void List(std::vector<ListedCamera>& out) = 0;
    // Whether the camera belongs to this source (listed or away for a replug).
    virtual bool Knows(std::u16string_view id) = 0;
    // Opens the camera for the given handle, which its events will carry; null when
    // it is not listed, already open or fails to open.
    virtual std::shared_ptr<OpenCamera> Open(std::u16string_view id, HNimbrel handle) = 0;
    // As Nimbrel_Replug; E_INVALIDARG for a camera that is not listed.
    virtual HRESULT Replug(std::u16string_view id) = 0;
};

}  // namespace nimbrel
