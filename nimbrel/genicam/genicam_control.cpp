/*
 * Reaches an open camera's session through the hub, for the calls that the C interface does not
 * have.
 */
#include "nimbrel/genicam/genicam_control.h"

#include "nimbrel/camera_hub.h"
#include "nimbrel/genicam/genicam_session.h"

namespace nimbrel::genicam {

namespace {

// A camera of another kind gives null too, so callers need one test. The returned pointer keeps
// the session alive through the call.
std::shared_ptr<GenicamSession> FindSession(HNimbrel camera) {
    return std::dynamic_pointer_cast<GenicamSession>(CameraHub::Instance().Find(camera));
}

}  // namespace

bool UsePixelFormat(HNimbrel camera, const char* name) {
    const auto session = FindSession(camera);
    return session && session->UsePixelFormat(name);
}

bool RaiseControlLost(HNimbrel camera) {
    const auto session = FindSession(camera);
    if (!session) return false;
    session->RaiseControlLost();
    return true;
}

}  // namespace nimbrel::genicam
