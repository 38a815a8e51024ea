// What a test or bench tool may watch of the library, whichever source the camera
// comes from: the events it posts and the regions of interest cameras accept.
// Installed through nimbrel/sim/simulation.h.
#pragma once

#include <functional>

#include "nimbrel/nimbrel.h"

namespace nimbrel {

// Called for every event the library posts, after PostMessageW: camera events with
// their handle, window, message and code; device changes with a null handle and
// window, WM_DEVICECHANGE and DBT_DEVNODES_CHANGED. Runs on the library's threads;
// it must not wait on the thread that calls the library. Empty removes it.
using EventObserver = std::function<void(HNimbrel camera, HWND window, UINT message, WPARAM code)>;

// Called for every region of interest a camera accepted (Nimbrel_put_Roi, the clearing
// 0, 0, 0, 0 included), in order, on the calling thread. Empty removes it.
using RoiObserver =
    std::function<void(HNimbrel camera, unsigned x, unsigned y, unsigned width, unsigned height)>;

}  // namespace nimbrel
