// Checks on the real main dialog shared by the tests of GenICam cameras.
#pragma once

#include <gtest/gtest.h>

class CQuorvaneDlg;
class CExposureGainPropertyPage;

namespace genicam_test {

// The dialog's frame buffer holds the fake camera's ramp along its top row: each
// pixel one more than its left neighbour (modulo 255), in grey.
bool ShowsRamp(const CQuorvaneDlg& dlg);

// Drags the page's exposure slider to 20000 us and its gain slider to 200 and
// reads both back from the open camera.
::testing::AssertionResult SlidersReachTheCamera(CExposureGainPropertyPage& page);

}  // namespace genicam_test
