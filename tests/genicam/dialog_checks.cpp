#include "dialog_checks.h"

#include "app/quorvane_dlg.h"
#include "camera/camera_globals.h"
#include "platform/testing/ui_driver.h"
#include "resources/resource.h"
#include "settings/exposure_gain_property_page.h"

namespace genicam_test {

bool ShowsRamp(const CQuorvaneDlg& dlg) {
    const std::uint8_t* bits = dlg.FrameBuffer();
    const BITMAPINFOHEADER& header = dlg.FrameHeader();
    if (!bits || header.biWidth < 16) return false;
    const std::uint8_t* top = bits + (header.biHeight - 1) * DibStride(header.biWidth);
    for (int x = 1; x < 16; ++x) {
        const std::uint8_t* p = top + 3 * x;
        if (p[0] != p[1] || p[1] != p[2] || p[0] != (top[3 * (x - 1)] + 1) % 255) return false;
    }
    return true;
}

::testing::AssertionResult SlidersReachTheCamera(CExposureGainPropertyPage& page) {
    constexpr unsigned kExposureUs = 20000;
    constexpr unsigned short kGain = 200;
    for (auto [slider, value] : {std::pair{IDC_EXPOSURE_SLIDER, int(kExposureUs)},
                                 std::pair{IDC_GAIN_SLIDER, int(kGain)}}) {
        if (!ui::DragSlider(page, slider, value) || !ui::ReleaseSlider(page, slider)) {
            return ::testing::AssertionFailure() << "slider " << slider << " did not move";
        }
    }
    unsigned us = 0;
    unsigned short gain = 0;
    if (Nimbrel_get_ExpoTime(CurrentCamera(), &us) < 0 ||
        Nimbrel_get_ExpoAGain(CurrentCamera(), &gain) < 0) {
        return ::testing::AssertionFailure() << "the camera did not answer";
    }
    if (us != kExposureUs || gain != kGain) {
        return ::testing::AssertionFailure() << "the camera has " << us << " us, gain " << gain;
    }
    return ::testing::AssertionSuccess();
}

}  // namespace genicam_test
