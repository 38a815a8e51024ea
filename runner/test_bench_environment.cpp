#include "runner/test_bench_environment.h"

#include <QByteArray>

#include "nimbrel/sim/simulation.h"
#include "platform/clock_testing.h"

namespace {

// Small and slow enough to stay light on the sped-up clock, yet with two live
// and two still sizes, so every test has something to switch between.
nimbrel::CameraModel SmallBenchCamera(const char16_t* name, const char16_t* id) {
    nimbrel::CameraModel model;
    model.name = name;
    model.id = id;
    model.live = {{320, 240, 5}, {160, 120, 5}};
    model.still = {{320, 240, 0}, {160, 120, 0}};
    model.maxBitDepth = 12;
    model.autoExposure = false;
    return model;
}

const nimbrel::CameraModel& SmallCameraA() {
    static const nimbrel::CameraModel model = SmallBenchCamera(u"Bench Cam A", u"bench-cam-a");
    return model;
}

const nimbrel::CameraModel& SmallCameraB() {
    static const nimbrel::CameraModel model = SmallBenchCamera(u"Bench Cam B", u"bench-cam-b");
    return model;
}

// A positive whole number, or nothing when the variable is unset.
bool ReadPositive(const char* name, int* value, QString* error) {
    if (!qEnvironmentVariableIsSet(name)) return false;
    bool ok = false;
    *value = qEnvironmentVariableIntValue(name, &ok);
    if (!ok || *value <= 0) {
        *error = QString("%1 must be a whole number above 0").arg(QLatin1String(name));
        return false;
    }
    return true;
}

}  // namespace

QString ApplyTestBenchEnvironment() {
    QString error;
    int speedup = 0;
    if (ReadPositive("QUORVANE_TEST_CLOCK_SPEEDUP", &speedup, &error)) {
        SetProgramClockSpeedup(static_cast<unsigned>(speedup));
    }
    const QByteArray bench = qgetenv("QUORVANE_TEST_BENCH");
    std::u16string ids[2] = {SmallCameraA().id, SmallCameraB().id};
    if (bench == "small") {
        nimbrel::sim::ResetBench(nimbrel::sim::BenchContents::Empty);
        nimbrel::sim::Plug(SmallCameraA());
        nimbrel::sim::Plug(SmallCameraB());
    } else if (!bench.isEmpty()) {
        error = QStringLiteral("QUORVANE_TEST_BENCH knows only \"small\"");
    } else {
        ids[0] = nimbrel::ColourFiveMegapixelModel().id;
        ids[1] = nimbrel::FullHdModel().id;
    }
    int coveredFrom = 0;
    if (ReadPositive("QUORVANE_TEST_LENS_COVERED_FROM_OPEN", &coveredFrom, &error)) {
        for (const std::u16string& id : ids) {
            nimbrel::sim::CoverLensFromOpen(id, static_cast<unsigned>(coveredFrom));
        }
    }
    return error;
}
