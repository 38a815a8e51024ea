// Control of open GenICam cameras beyond the C interface, for tests and bench
// tools. May be called from any thread.
#pragma once

#include "nimbrel/nimbrel.h"

namespace nimbrel::genicam {

// Streams the open, stopped GenICam camera in this 8-bit pixel format (its GenICam
// name, e.g. "BayerRG8"), with the deepest format of the same kind for option 6
// (which goes back to 0). False for a handle that is not an open GenICam camera, a
// streaming camera, or a format the camera does not offer or the library cannot
// convert.
bool UsePixelFormat(HNimbrel camera, const char* name);

// Raises the camera's control-lost signal, as Aravis does when the connection to a
// camera breaks (Aravis' in-process fake camera never loses it). False for a handle
// that is not an open GenICam camera.
bool RaiseControlLost(HNimbrel camera);

}  // namespace nimbrel::genicam
