// The settings calls of SimCameraSession: each reads or writes m_settings under the
// session's lock; a value out of range fails and changes nothing, and a control
// the model lacks answers E_NOTIMPL.
#include <algorithm>

#include "nimbrel/camera_options.h"
#include "nimbrel/sim/sim_camera_session.h"
#include "nimbrel/status.h"

namespace nimbrel {

namespace {

constexpr unsigned kMinTarget = 16, kMaxTarget = 220;
constexpr int kMinTemperature = 2000, kMaxTemperature = 15000;
constexpr int kMinTint = 200, kMaxTint = 2500;

template <typename T>
bool InRange(T value, T minimum, T maximum) {
    return value >= minimum && value <= maximum;
}

HRESULT ReadSize(const std::vector<Resolution>& sizes, unsigned index, int* width, int* height) {
    if (!width || !height) return E_POINTER;
    if (index >= sizes.size()) return E_INVALIDARG;
    *width = static_cast<int>(sizes[index].width);
    *height = static_cast<int>(sizes[index].height);
    return S_OK;
}

}  // namespace

template <typename F>
HRESULT SimCameraSession::WithSettings(F&& f) const {
    std::lock_guard lock(m_mutex);
    if (HRESULT hr = UsableLocked(); hr < 0) return hr;
    return f(m_settings);
}

template <typename F>
HRESULT SimCameraSession::WithSettings(F&& f) {
    std::lock_guard lock(m_mutex);
    if (HRESULT hr = UsableLocked(); hr < 0) return hr;
    return f(m_settings);
}

HRESULT SimCameraSession::ResolutionCount() const {
    return WithSettings([&](const CameraSettings&) { return HRESULT(Model().live.size()); });
}

HRESULT SimCameraSession::StillResolutionCount() const {
    return WithSettings(
        [&](const CameraSettings& s) { return HRESULT(Model().StillSizesAt(s.liveIndex).size()); });
}

HRESULT SimCameraSession::GetResolution(unsigned index, int* width, int* height) const {
    return WithSettings(
        [&](const CameraSettings&) { return ReadSize(Model().live, index, width, height); });
}

HRESULT SimCameraSession::GetStillResolution(unsigned index, int* width, int* height) const {
    return WithSettings([&](const CameraSettings& s) {
        return ReadSize(Model().StillSizesAt(s.liveIndex), index, width, height);
    });
}

HRESULT SimCameraSession::GetLiveIndex(unsigned* index) const {
    if (!index) return E_POINTER;
    return WithSettings([&](const CameraSettings& s) {
        if (m_device->HasFault(sim::Fault::GetESizeFails)) return E_FAIL;
        *index = s.liveIndex;
        return S_OK;
    });
}

HRESULT SimCameraSession::PutLiveIndex(unsigned index) {
    return WithSettings([&](CameraSettings& s) {
        if (m_streaming) return kWrongState;
        if (index >= Model().live.size()) return E_INVALIDARG;
        if (m_device->HasFault(sim::Fault::OldSizeAfterSwitch) && index != s.liveIndex) {
            m_oldLiveSize = Model().live[s.liveIndex];
            m_oldLiveFramesLeft = sim::kOldSizeFrames;
        }
        s.liveIndex = index;
        s.roiWidth = s.roiHeight = 0;  // a region of the old size may not fit the new one
        return S_OK;
    });
}

HRESULT SimCameraSession::GetSize(int* width, int* height) const {
    return WithSettings([&](const CameraSettings& s) {
        if (m_device->HasFault(sim::Fault::SizeQueryFails)) return E_FAIL;
        if (const auto reported = m_device->ReportedSize()) {
            return ReadSize({*reported}, 0, width, height);
        }
        return ReadSize(Model().live, s.liveIndex, width, height);
    });
}

HRESULT SimCameraSession::PutRoi(unsigned x, unsigned y, unsigned width, unsigned height) {
    return WithSettings([&](CameraSettings& s) {
        if (x != 0 || y != 0) return E_INVALIDARG;  // regions start at the top left only
        if (width == 0 && height == 0) {
            s.roiWidth = s.roiHeight = 0;
            return S_OK;
        }
        const Resolution live = LiveSizeLocked();
        if (width < 2 || height < 2 || width % 2 || height % 2 || width > live.width ||
            height > live.height) {
            return E_INVALIDARG;
        }
        s.roiWidth = width;
        s.roiHeight = height;
        return S_OK;
    });
}

HRESULT SimCameraSession::GetRoi(unsigned* x, unsigned* y, unsigned* width,
                                 unsigned* height) const {
    if (!x || !y || !width || !height) return E_POINTER;
    return WithSettings([&](const CameraSettings& s) {
        const Resolution live = LiveSizeLocked();
        *x = *y = 0;
        *width = s.roiWidth ? s.roiWidth : live.width;
        *height = s.roiHeight ? s.roiHeight : live.height;
        return S_OK;
    });
}

HRESULT SimCameraSession::GetAutoExposure(int* enabled) const {
    if (!enabled) return E_POINTER;
    return WithSettings([&](const CameraSettings& s) {
        if (!Model().exposureControl) return E_NOTIMPL;
        *enabled = s.autoExposure ? 1 : 0;
        return S_OK;
    });
}

HRESULT SimCameraSession::PutAutoExposure(int enabled) {
    return WithSettings([&](CameraSettings& s) {
        if (!Model().exposureControl) return E_NOTIMPL;
        if (!IsFlag(enabled)) return E_INVALIDARG;
        s.autoExposure = enabled == 1;
        return S_OK;
    });
}

HRESULT SimCameraSession::GetAutoExposureTarget(unsigned short* target) const {
    if (!target) return E_POINTER;
    return WithSettings([&](const CameraSettings& s) {
        if (!Model().exposureControl) return E_NOTIMPL;
        *target = s.autoExposureTarget;
        return S_OK;
    });
}

HRESULT SimCameraSession::PutAutoExposureTarget(unsigned short target) {
    return WithSettings([&](CameraSettings& s) {
        if (!Model().exposureControl) return E_NOTIMPL;
        if (!InRange<unsigned>(target, kMinTarget, kMaxTarget)) return E_INVALIDARG;
        s.autoExposureTarget = target;
        return S_OK;
    });
}

HRESULT SimCameraSession::GetExposureTime(unsigned* us) const {
    if (!us) return E_POINTER;
    return WithSettings([&](const CameraSettings& s) {
        if (!Model().exposureControl) return E_NOTIMPL;
        *us = s.exposureUs;
        return S_OK;
    });
}

HRESULT SimCameraSession::PutExposureTime(unsigned us) {
    return WithSettings([&](CameraSettings& s) {
        if (!Model().exposureControl) return E_NOTIMPL;
        const auto& r = Model().exposureUs;
        if (!InRange(us, r.minimum, r.maximum)) return E_INVALIDARG;
        s.exposureUs = us;
        return S_OK;
    });
}

HRESULT SimCameraSession::GetExposureTimeRange(unsigned* minimum, unsigned* maximum,
                                               unsigned* def) const {
    if (!minimum || !maximum || !def) return E_POINTER;
    return WithSettings([&](const CameraSettings&) {
        if (!Model().exposureControl) return E_NOTIMPL;
        const auto& r = Model().exposureUs;
        *minimum = r.minimum;
        *maximum = r.maximum;
        *def = r.defaultValue;
        return S_OK;
    });
}

HRESULT SimCameraSession::GetGain(unsigned short* gain) const {
    if (!gain) return E_POINTER;
    const bool readsLow = m_device->HasFault(sim::Fault::GainReadbackOff);
    return WithSettings([&](const CameraSettings& s) {
        if (!Model().gainControl) return E_NOTIMPL;
        *gain = readsLow ? static_cast<unsigned short>(s.gain * 9 / 10) : s.gain;
        return S_OK;
    });
}

HRESULT SimCameraSession::PutGain(unsigned short gain) {
    return WithSettings([&](CameraSettings& s) {
        if (!Model().gainControl) return E_NOTIMPL;
        const auto& r = Model().gain;
        if (!InRange(gain, r.minimum, r.maximum)) return E_INVALIDARG;
        s.gain = gain;
        return S_OK;
    });
}

HRESULT SimCameraSession::GetGainRange(unsigned short* minimum, unsigned short* maximum,
                                       unsigned short* def) const {
    if (!minimum || !maximum || !def) return E_POINTER;
    return WithSettings([&](const CameraSettings&) {
        if (!Model().gainControl) return E_NOTIMPL;
        const auto& r = Model().gain;
        *minimum = r.minimum;
        *maximum = r.maximum;
        *def = r.defaultValue;
        return S_OK;
    });
}

HRESULT SimCameraSession::GetTempTint(int* temperature, int* tint) const {
    if (!temperature || !tint) return E_POINTER;
    return WithSettings([&](const CameraSettings& s) {
        if (!Model().whiteBalanceControl) return E_NOTIMPL;
        *temperature = s.temperature;
        *tint = s.tint;
        return S_OK;
    });
}

HRESULT SimCameraSession::PutTempTint(int temperature, int tint) {
    return WithSettings([&](CameraSettings& s) {
        if (!Model().whiteBalanceControl) return E_NOTIMPL;
        if (!InRange(temperature, kMinTemperature, kMaxTemperature) ||
            !InRange(tint, kMinTint, kMaxTint)) {
            return E_INVALIDARG;
        }
        s.temperature = temperature;
        s.tint = tint;
        return S_OK;
    });
}

HRESULT SimCameraSession::GetMode(int* skip) const {
    if (!skip) return E_POINTER;
    return WithSettings([&](const CameraSettings& s) {
        if (!Model().sampling) return E_NOTIMPL;
        *skip = s.skip ? 1 : 0;
        return S_OK;
    });
}

HRESULT SimCameraSession::PutMode(int skip) {
    return WithSettings([&](CameraSettings& s) {
        if (!Model().sampling) return E_NOTIMPL;
        if (!IsFlag(skip)) return E_INVALIDARG;
        s.skip = skip == 1;
        return S_OK;
    });
}

HRESULT SimCameraSession::MaxBitDepth() const {
    return WithSettings([&](const CameraSettings&) { return HRESULT(Model().maxBitDepth); });
}

HRESULT SimCameraSession::GetOption(unsigned option, int* value) const {
    if (!value) return E_POINTER;
    return WithSettings([&](const CameraSettings& s) {
        if (option == NIMBREL_OPTION_FRAME_INTERVAL_US) {
            // The frame time that spaced the newest frame from the one before
            // it: read just after that frame is pulled, it is the one that
            // frame kept, even while the exposure changes from frame to frame.
            const unsigned statedMs = m_newestStatedMs ? m_newestStatedMs : FrameIntervalMsLocked();
            *value = static_cast<int>(statedMs * 1000);
            return S_OK;
        }
        return ReadOption(option, s.highBitDepth, s.triggerMode, value);
    });
}

HRESULT SimCameraSession::PutOption(unsigned option, int value) {
    const HRESULT result = WithSettings([&](CameraSettings& s) {
        if (!IsFlag(value)) return E_INVALIDARG;
        switch (option) {
            case NIMBREL_OPTION_BITDEPTH:
                if (value == 1 && Model().maxBitDepth <= 8) return E_NOTIMPL;
                if (m_device->HasFault(sim::Fault::DeadAfterBitDepth) &&
                    s.highBitDepth != (value == 1)) {
                    m_deadAfterBitDepth = true;
                }
                s.highBitDepth = value == 1;
                return S_OK;
            case NIMBREL_OPTION_TRIGGER:
                s.triggerMode = value == 1;
                m_triggers = 0;  // triggers belong to the mode they were given in
                return S_OK;
            default:
                return E_INVALIDARG;
        }
    });
    if (result >= 0) m_device->RecordOptionWrite(option, value);
    return result;
}

}  // namespace nimbrel
