// The settings calls of GenicamSession. Each maps to the camera's standard
// feature; what the camera lacks answers E_NOTIMPL, a value out of range
// E_INVALIDARG, a value the camera refuses E_FAIL.
#include <algorithm>
#include <cmath>
#include <limits>

#include "nimbrel/camera_options.h"
#include "nimbrel/genicam/genicam_session.h"
#include "nimbrel/status.h"

namespace nimbrel {

namespace {

// Both lower limits are above zero because ApplyBalanceLocked divides by these values. The
// temperature range gives red ratios from about 0.31 (2000 / 6500) to 2.31 (15000 / 6500).
constexpr int kMinTemperature = 2000, kMaxTemperature = 15000;
constexpr int kMinTint = 200, kMaxTint = 2500;
constexpr double kNeutralTemperature = 6500, kNeutralTint = 1000;

// The library's gain is the camera's Gain in hundredths of its unit (dB by the
// naming convention), at least 0.
unsigned short ToGainUnits(double gain) {
    // 12.34 becomes 1234. Negative gains become 0 and anything above 655.35 becomes 65535, the
    // largest value the type holds.
    return static_cast<unsigned short>(std::lround(std::clamp(gain * 100, 0.0, 65535.0)));
}

// The caller picks the direction so that a limit stays inside the camera's own range: a minimum of
// 10.3 rounded up is 11, a maximum of 99.7 rounded down is 99. The result is at least 1.
unsigned ToMicroseconds(double us, bool up) {
    const double bounded = std::clamp(us, 1.0, double(std::numeric_limits<unsigned>::max()));
    return static_cast<unsigned>(up ? std::ceil(bounded) : std::floor(bounded));
}

}  // namespace

HRESULT GenicamSession::ResolutionCount() const {
    // The count travels in the HRESULT itself, where values of 0 and above mean success. It is at
    // least 1, since a camera without sizes is not opened.
    return Locked([&] { return HRESULT(m_caps.sizes.size()); });
}

HRESULT GenicamSession::StillResolutionCount() const {
    return ResolutionCount();  // a still is taken at one of the live sizes
}

HRESULT GenicamSession::GetResolution(unsigned index, int* width, int* height) const {
    if (!width || !height) return E_POINTER;
    return Locked([&] {
        if (index >= m_caps.sizes.size()) return E_INVALIDARG;
        *width = int(m_caps.sizes[index].width);
        *height = int(m_caps.sizes[index].height);
        return S_OK;
    });
}

HRESULT GenicamSession::GetStillResolution(unsigned index, int* width, int* height) const {
    return GetResolution(index, width, height);
}

HRESULT GenicamSession::GetLiveIndex(unsigned* index) const {
    if (!index) return E_POINTER;
    return Locked([&] {
        *index = m_liveIndex;
        return S_OK;
    });
}

// Unlike PutRoi() this does not restart a running stream but refuses with kWrongState, so the
// caller has to stop first.
HRESULT GenicamSession::PutLiveIndex(unsigned index) {
    return Locked([&] {
        if (m_stream) return kWrongState;
        if (index >= m_caps.sizes.size()) return E_INVALIDARG;
        m_liveIndex = index;
        m_roi = {};  // a region of the old size may not fit the new one
        ArvError error;
        ApplyGeometryLocked(error);
        return error.Failed() ? E_FAIL : S_OK;
    });
}

// Answers the full live size even while a region is set; GetRoi() tells what the region is.
HRESULT GenicamSession::GetSize(int* width, int* height) const {
    if (!width || !height) return E_POINTER;
    return Locked([&] {
        *width = int(m_caps.sizes[m_liveIndex].width);
        *height = int(m_caps.sizes[m_liveIndex].height);
        return S_OK;
    });
}

HRESULT GenicamSession::PutRoi(unsigned x, unsigned y, unsigned width, unsigned height) {
    return Locked([&] {
        // Four zeros leave the region empty, which stands for the whole live size.
        Region region;
        if (width != 0 || height != 0 || x != 0 || y != 0) {
            // Taken down to the camera's steps; it must fit the live size.
            const LiveSize& live = m_caps.sizes[m_liveIndex];
            // With steps of 8, a request for x 10 and width 645 becomes x 8 and width 640.
            region = {AlignDown(x, m_caps.xStep), AlignDown(y, m_caps.yStep),
                      AlignDown(width, m_caps.widthStep), AlignDown(height, m_caps.heightStep)};
            // The widths and heights are compared first, so the unsigned subtractions in the last
            // two tests cannot wrap below zero. Because minWidth is at least 1, a width of 0 with
            // another value set is refused here, which keeps width 0 free to mean the whole size.
            if (region.width < m_caps.minWidth || region.height < m_caps.minHeight ||
                region.width > live.width || region.height > live.height ||
                region.x > live.width - region.width || region.y > live.height - region.height) {
                return E_INVALIDARG;
            }
        }
        return ReconfigureLocked([&] {
            const Region before = m_roi;
            m_roi = region;
            ArvError error;
            ApplyGeometryLocked(error);
            if (!error.Failed()) return S_OK;
            // The old region is put back in the member and in the camera before
            // ReconfigureLocked() restarts the stream, so streaming goes on as before although the
            // call fails.
            m_roi = before;
            ApplyGeometryLocked(error);
            return E_FAIL;
        });
    });
}

HRESULT GenicamSession::GetRoi(unsigned* x, unsigned* y, unsigned* width, unsigned* height) const {
    if (!x || !y || !width || !height) return E_POINTER;
    return Locked([&] {
        // An unset region is stored as zeros and reported as the whole live size. Width alone
        // decides this, for the height as well.
        const LiveSize& live = m_caps.sizes[m_liveIndex];
        *x = m_roi.x;
        *y = m_roi.y;
        *width = m_roi.width ? m_roi.width : live.width;
        *height = m_roi.width ? m_roi.height : live.height;
        return S_OK;
    });
}

HRESULT GenicamSession::GetAutoExposure(int* enabled) const {
    if (!enabled) return E_POINTER;
    return Locked([&] {
        if (!m_caps.autoExposure) return E_NOTIMPL;
        ArvError error;
        // A camera set to adjust once also counts as enabled; just the off mode gives 0.
        const ArvAuto mode = arv_camera_get_exposure_time_auto(m_camera.get(), error.Out());
        if (error.Failed()) return E_FAIL;
        *enabled = mode == ARV_AUTO_OFF ? 0 : 1;
        return S_OK;
    });
}

HRESULT GenicamSession::PutAutoExposure(int enabled) {
    return Locked([&] {
        if (!m_caps.autoExposure) return E_NOTIMPL;
        if (!IsFlag(enabled)) return E_INVALIDARG;
        ArvError error;
        arv_camera_set_exposure_time_auto(
            m_camera.get(), enabled ? ARV_AUTO_CONTINUOUS : ARV_AUTO_OFF, error.Out());
        return error.Failed() ? E_FAIL : S_OK;
    });
}

HRESULT GenicamSession::GetAutoExposureTarget(unsigned short* target) const {
    if (!target) return E_POINTER;
    return Locked([] { return E_NOTIMPL; });  // no standard feature
}

HRESULT GenicamSession::PutAutoExposureTarget(unsigned short) {
    return Locked([] { return E_NOTIMPL; });
}

HRESULT GenicamSession::GetExposureTime(unsigned* us) const {
    if (!us) return E_POINTER;
    return Locked([&] {
        if (!m_caps.exposure) return E_NOTIMPL;
        ArvError error;
        // Asked of the camera and not remembered here, so the answer follows what auto exposure
        // has chosen.
        const double value = arv_camera_get_exposure_time(m_camera.get(), error.Out());
        if (error.Failed()) return E_FAIL;
        *us = static_cast<unsigned>(std::lround(std::clamp(value, 0.0, 4294967295.0)));
        return S_OK;
    });
}

HRESULT GenicamSession::PutExposureTime(unsigned us) {
    return Locked([&] {
        if (!m_caps.exposure) return E_NOTIMPL;
        // The same rounding as in GetExposureTimeRange(), so both ends of the range it reports are
        // accepted here.
        if (us < ToMicroseconds(m_caps.exposureMin, true) ||
            us > ToMicroseconds(m_caps.exposureMax, false)) {
            return E_INVALIDARG;
        }
        ArvError error;
        arv_camera_set_exposure_time(m_camera.get(), us, error.Out());
        return error.Failed() ? E_FAIL : S_OK;
    });
}

// The default is clamped because rounding can push it out of the range: with a minimum of 10.3 and
// a default of 10.4, the minimum becomes 11 and the default 10, which is then raised to 11.
HRESULT GenicamSession::GetExposureTimeRange(unsigned* minimum, unsigned* maximum,
                                             unsigned* def) const {
    if (!minimum || !maximum || !def) return E_POINTER;
    return Locked([&] {
        if (!m_caps.exposure) return E_NOTIMPL;
        *minimum = ToMicroseconds(m_caps.exposureMin, true);
        *maximum = ToMicroseconds(m_caps.exposureMax, false);
        *def = std::clamp(ToMicroseconds(m_caps.exposureDefault, false), *minimum, *maximum);
        return S_OK;
    });
}

HRESULT GenicamSession::GetGain(unsigned short* gain) const {
    if (!gain) return E_POINTER;
    return Locked([&] {
        if (!m_caps.gain) return E_NOTIMPL;
        ArvError error;
        const double value = arv_camera_get_gain(m_camera.get(), error.Out());
        if (error.Failed()) return E_FAIL;
        *gain = ToGainUnits(value);
        return S_OK;
    });
}

HRESULT GenicamSession::PutGain(unsigned short gain) {
    return Locked([&] {
        if (!m_caps.gain) return E_NOTIMPL;
        // Compared in library units, so the limits GetGainRange() reports are valid values. Where
        // the camera's minimum is negative, 0 is the lowest gain that can be set.
        if (gain < ToGainUnits(m_caps.gainMin) || gain > ToGainUnits(m_caps.gainMax)) {
            return E_INVALIDARG;
        }
        ArvError error;
        // Rounding to hundredths can step past the camera's limit: a maximum of 23.996 is reported
        // as 2400, and 24.00 has to come back down to 23.996 or the camera may refuse it.
        const double value = std::clamp(gain / 100.0, m_caps.gainMin, m_caps.gainMax);
        arv_camera_set_gain(m_camera.get(), value, error.Out());
        return error.Failed() ? E_FAIL : S_OK;
    });
}

HRESULT GenicamSession::GetGainRange(unsigned short* minimum, unsigned short* maximum,
                                     unsigned short* def) const {
    if (!minimum || !maximum || !def) return E_POINTER;
    return Locked([&] {
        if (!m_caps.gain) return E_NOTIMPL;
        *minimum = ToGainUnits(m_caps.gainMin);
        *maximum = ToGainUnits(m_caps.gainMax);
        *def = ToGainUnits(m_caps.gainDefault);
        return S_OK;
    });
}

// Returns the values last given to PutTempTint(), or the initial ones, and does not ask the
// camera. A balance the camera found for itself does not show here.
HRESULT GenicamSession::GetTempTint(int* temperature, int* tint) const {
    if (!temperature || !tint) return E_POINTER;
    return Locked([&] {
        if (!m_caps.balance) return E_NOTIMPL;
        *temperature = m_temperature;
        *tint = m_tint;
        return S_OK;
    });
}

HRESULT GenicamSession::PutTempTint(int temperature, int tint) {
    return Locked([&] {
        if (!m_caps.balance) return E_NOTIMPL;
        if (temperature < kMinTemperature || temperature > kMaxTemperature || tint < kMinTint ||
            tint > kMaxTint) {
            return E_INVALIDARG;
        }
        // Stored before the call below, because ApplyBalanceLocked() takes its values from the
        // members.
        m_temperature = temperature;
        m_tint = tint;
        ArvError error;
        ApplyBalanceLocked(error);
        return error.Failed() ? E_FAIL : S_OK;
    });
}

// A temperature of 3250 gives red 3250 / 6500 = 0.5 and blue 6500 / 3250 = 2; a tint of 2000 gives
// green 0.5. At 6500 and 1000 the three ratios are 1. The constants are doubles, so no division is
// cut to whole numbers.
void GenicamSession::ApplyBalanceLocked(ArvError& error) {
    // Warm light (a low temperature) is corrected by less red and more blue; the
    // tint moves green against both.
    ArvCamera* camera = m_camera.get();
    const struct {
        const char* channel;
        double ratio;
    } ratios[] = {{"Red", m_temperature / kNeutralTemperature},
                  {"Blue", kNeutralTemperature / m_temperature},
                  {"Green", kNeutralTint / m_tint}};
    for (const auto& r : ratios) {
        // A separate error, so that a channel the camera does not have does not make the whole
        // call fail.
        ArvError selectError;
        arv_camera_set_string(camera, "BalanceRatioSelector", r.channel, selectError.Out());
        if (selectError.Failed()) continue;  // a camera without this channel keeps it
        double minimum = 0, maximum = 0;
        // BalanceRatio refers to the channel selected just before, so its bounds are read again
        // for each channel.
        arv_camera_get_float_bounds(camera, "BalanceRatio", &minimum, &maximum, error.Out());
        if (error.Failed()) return;
        // A ratio beyond the bounds is set to the nearest one and still counts as success: blue
        // 3.25 on a camera that allows up to 2 becomes 2.
        arv_camera_set_float(camera, "BalanceRatio", std::clamp(r.ratio, minimum, maximum),
                             error.Out());
        if (error.Failed()) return;
    }
}

HRESULT GenicamSession::GetMode(int* skip) const {
    if (!skip) return E_POINTER;
    return Locked([] { return E_NOTIMPL; });  // sizes come from binning only
}

HRESULT GenicamSession::PutMode(int) {
    return Locked([] { return E_NOTIMPL; });
}

// The depth of the deepest format in the current pair, whether or not it is switched on; like the
// size counts, it is returned in the HRESULT.
HRESULT GenicamSession::MaxBitDepth() const {
    return Locked([&] { return HRESULT(m_formats.highest.bits); });
}

HRESULT GenicamSession::GetOption(unsigned option, int* value) const {
    if (!value) return E_POINTER;
    return Locked([&] {
        if (option == NIMBREL_OPTION_FRAME_INTERVAL_US) {
            // Read when a stream starts, so this is E_NOTIMPL until the first start, and
            // afterwards for a camera that states no rate. The value remains after a stop.
            if (m_statedIntervalUs == 0) return E_NOTIMPL;
            *value = static_cast<int>(m_statedIntervalUs);
            return S_OK;
        }
        return ReadOption(option, m_highBitDepth, m_triggerMode, value);
    });
}

HRESULT GenicamSession::PutOption(unsigned option, int value) {
    return Locked([&] {
        // Checked before the option is looked at, so a bad value gives E_INVALIDARG even for an
        // option the camera lacks.
        if (!IsFlag(value)) return E_INVALIDARG;
        switch (option) {
            case NIMBREL_OPTION_BITDEPTH:
                if (value == 1 && m_formats.highest.bits <= 8) return E_NOTIMPL;
                // The new format changes the payload, so the restart also makes buffers of the
                // right size.
                return ReconfigureLocked([&] {
                    const FormatInfo& format = value ? m_formats.highest : m_formats.eightBit;
                    ArvError error;
                    arv_camera_set_pixel_format(m_camera.get(), format.format, error.Out());
                    if (error.Failed()) return E_FAIL;
                    // Changed after the camera has accepted the format, so that GetOption() keeps
                    // telling the old depth after a refusal.
                    m_highBitDepth = value == 1;
                    return S_OK;
                });
            case NIMBREL_OPTION_TRIGGER:
                if (value == 1 && !m_caps.softwareTrigger) return E_NOTIMPL;
                return ReconfigureLocked([&] {
                    ArvError error;
                    if (value) {
                        arv_camera_set_trigger(m_camera.get(), "Software", error.Out());
                    } else {
                        arv_camera_clear_triggers(m_camera.get(), error.Out());
                    }
                    if (error.Failed()) return E_FAIL;
                    m_triggerMode = value == 1;
                    // Runs while no stream is active, so m_frames is in the new mode before the
                    // first frame of the restarted stream.
                    m_frames->SetTriggerMode(m_triggerMode);
                    return S_OK;
                });
            default:
                return E_INVALIDARG;
        }
    });
}

}  // namespace nimbrel
