#include "nimbrel/sim/camera_model.h"

#include <algorithm>

namespace nimbrel {

namespace {

constexpr unsigned kMaxSide = 16384;
constexpr std::size_t kMaxTextUnits = 63;  // leaves room for the terminating zero

bool ValidText(const std::u16string& text) {
    return !text.empty() && text.size() <= kMaxTextUnits &&
           text.find(u'\0') == std::u16string::npos;
}

bool ValidSizes(const std::vector<Resolution>& sizes, bool live) {
    return std::all_of(sizes.begin(), sizes.end(), [live](const Resolution& r) {
        return r.width > 0 && r.height > 0 && r.width <= kMaxSide && r.height <= kMaxSide &&
               (!live || r.fps > 0);
    });
}

bool ValidStillSizes(const std::vector<Resolution>& sizes) {
    return sizes.size() <= 64 && ValidSizes(sizes, false);
}

template <typename T>
bool ValidRange(const ValueRange<T>& r) {
    return r.minimum > 0 && r.minimum <= r.defaultValue && r.defaultValue <= r.maximum;
}

}  // namespace

const std::vector<Resolution>& CameraModel::StillSizesAt(unsigned liveIndex) const {
    if (stillPerLive.empty()) return still;
    static const std::vector<Resolution> kNone;
    return liveIndex < stillPerLive.size() ? stillPerLive[liveIndex] : kNone;
}

Resolution CameraModel::SensorSize() const {
    Resolution sensor{1, 1, 0};
    auto widen = [&sensor](const std::vector<Resolution>& list) {
        for (const Resolution& r : list) {
            sensor.width = std::max(sensor.width, r.width);
            sensor.height = std::max(sensor.height, r.height);
        }
    };
    widen(live);
    widen(still);
    for (const auto& list : stillPerLive) widen(list);
    return sensor;
}

bool CameraModel::IsValid() const {
    const bool stillsValid = ValidStillSizes(still) &&
                             (stillPerLive.empty() || stillPerLive.size() == live.size()) &&
                             std::all_of(stillPerLive.begin(), stillPerLive.end(), ValidStillSizes);
    return ValidText(name) && ValidText(id) && !live.empty() && live.size() <= 64 &&
           ValidSizes(live, true) && stillsValid && maxBitDepth >= 8 && maxBitDepth <= 16 &&
           ValidRange(exposureUs) && ValidRange(gain) && initialLiveIndex < live.size() &&
           autoExposureTarget >= 16 && autoExposureTarget <= 220 && temperature >= 2000 &&
           temperature <= 15000 && tint >= 200 && tint <= 2500;
}

CameraModel ColourFiveMegapixelModel() {
    CameraModel model;
    model.name = u"Nimbrel C5M";
    model.id = u"nimbrel-c5m-0001";
    model.serial = "C5M20260001";
    model.firmware = "2.4.1";
    model.live = {{2592, 1944, 15}, {1280, 960, 30}, {640, 480, 60}};
    model.still = {{2592, 1944, 0}, {1280, 960, 0}, {640, 480, 0}};
    model.maxBitDepth = 12;
    model.sampling = true;
    return model;
}

CameraModel FullHdModel() {
    CameraModel model;
    model.name = u"Nimbrel HD1080";
    model.id = u"nimbrel-hd1080-0002";
    model.serial = "HD10800002";
    model.firmware = "1.9.0";
    model.live = {{1920, 1080, 30}, {1280, 720, 60}, {640, 360, 60}};
    model.maxBitDepth = 8;
    model.sampling = false;
    return model;
}

}  // namespace nimbrel
