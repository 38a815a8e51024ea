// The user-interface thread against the camera, on the real clock, through the
// real main dialog:
// - the trigger path: triggers fired at the camera's own frame rate while the
//   dialog saves every frame as JPEG into a temporary folder; the share of
//   triggers whose frame was not saved by the end of the run (one interval
//   after the last trigger), and the shortest interval that loses none, over
//   the camera's frame time;
// - the live picture: frames the camera made but the dialog never drew, over
//   frames made, during 5 s at each live size of both default cameras.
#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>

#include <time.h>

#include "app/quorvane_dlg.h"
#include "camera/camera_globals.h"
#include "capture/coordination.h"
#include "nimbrel/sim/simulation.h"
#include "platform/testing/ui_driver.h"
#include "resources/resource.h"

namespace {

using Clock = std::chrono::steady_clock;
using Ms = std::chrono::duration<double, std::milli>;

// CPU time the calling thread has used, in ms: what the user-interface thread
// itself spends, whatever else the machine runs.
double ThreadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

constexpr int kTriggers = 200;
void PrintRatio(const std::string& name, double value) {
    std::printf("ratio %s %.3f\n", name.c_str(), value);
    std::fflush(stdout);
}

// The main dialog with camera `index` of the default bench open at its live size `live`.
class Bench {
public:
    Bench(int camera, unsigned live) {
        nimbrel::sim::ResetBench(nimbrel::sim::BenchContents::Default);
        ui::Pump(10);
        m_dlg = std::make_unique<CQuorvaneDlg>();
        m_dlg->Create();
        ui::Select(*m_dlg, IDC_CAMERA_LIST, camera);
        ui::Click(*m_dlg, IDC_OPEN);
        // A fixed short exposure: the frame time is the live size's own.
        Nimbrel_put_AutoExpoEnable(CurrentCamera(), 0);
        Nimbrel_put_ExpoTime(CurrentCamera(), 5000);
        if (live != 0) {
            g_resolutionDone.store(false);
            m_dlg->OnReqResolution(live, 0);
        }
        WaitForFrames(3);
    }
    ~Bench() {
        m_dlg.reset();
        nimbrel::sim::ResetBench();
    }

    CQuorvaneDlg& Dlg() { return *m_dlg; }
    nimbrel::sim::Counters Counters() const {
        return *nimbrel::sim::ReadCounters(m_dlg->CameraId());
    }

    void WaitForFrames(int frames) {
        const auto start = Counters().framesPulled;
        ui::PumpUntil([&] { return Counters().framesPulled >= start + frames; });
    }

private:
    std::unique_ptr<CQuorvaneDlg> m_dlg;
};

// Fires kTriggers triggers `intervalMs` apart on a schedule of their own, as the
// trigger test's worker does, while the dialog saves what arrives; returns the
// frames not saved by one interval after the last trigger, per trigger.
double LostPerTrigger(Bench& bench, double intervalMs, const std::string& folder) {
    QDir(QString::fromStdString(folder)).removeRecursively();
    QDir().mkpath(QString::fromStdString(folder));
    g_outputDir = folder;
    g_triggerFramesSaved.store(0);
    Nimbrel_put_Option(CurrentCamera(), NIMBREL_OPTION_TRIGGER, 1);
    bench.Dlg().OnImageEvent();  // a free-running frame still waiting is not a trigger's
    g_triggerTestActive.store(true);

    const HNimbrel camera = CurrentCamera();
    const auto interval = std::chrono::duration_cast<Clock::duration>(Ms(intervalMs));
    const auto start = Clock::now();
    std::thread worker([&] {
        for (int i = 0; i < kTriggers; ++i) {
            std::this_thread::sleep_until(start + i * interval);
            Nimbrel_Trigger(camera, 1);
        }
    });
    const auto end = start + kTriggers * interval;
    const double cpuBefore = ThreadCpuMs();
    ui::PumpUntil([&] { return Clock::now() >= end; }, 600000);
    const int saved = g_triggerFramesSaved.load();
    std::fprintf(stderr,
                 "  interval %.1f ms: %d of %d saved, user-interface thread CPU %.1f ms a frame\n",
                 intervalMs, saved, kTriggers, saved ? (ThreadCpuMs() - cpuBefore) / saved : 0.0);
    worker.join();

    g_triggerTestActive.store(false);
    Nimbrel_put_Option(CurrentCamera(), NIMBREL_OPTION_TRIGGER, 0);
    ui::Pump(200);
    return static_cast<double>(kTriggers - saved) / kTriggers;
}

void TriggerFigures(int camera, const QString& tempRoot) {
    Bench bench(camera, 0);
    int width = 0, height = 0;
    Nimbrel_get_Size(CurrentCamera(), &width, &height);
    const nimbrel::CameraModel model =
        camera == 0 ? nimbrel::ColourFiveMegapixelModel() : nimbrel::FullHdModel();
    const double frameMs = 1000.0 / model.live[0].fps;
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    const std::string folder = QDir(tempRoot).filePath(QString::fromStdString(size)).toStdString();

    const double lost = LostPerTrigger(bench, frameMs, folder);
    PrintRatio("trigger_frames_lost_per_trigger_" + size, lost);

    // The shortest interval, in tenths of the frame time, that loses nothing:
    // downwards from the frame time when it lost nothing, else upwards.
    auto lossless = [&](int tenths) {
        const double intervalMs = frameMs * tenths / 10.0;
        const bool none = LostPerTrigger(bench, intervalMs, folder) == 0;
        std::fprintf(stderr, "%s: interval %.1f ms (%.1f frame times): %s\n", size.c_str(),
                     intervalMs, tenths / 10.0, none ? "none lost" : "frames lost");
        return none;
    };
    int best = 10;
    if (lost == 0) {
        while (best > 5 && lossless(best - 1)) --best;
    } else {
        do {
            ++best;
        } while (best < 40 && !lossless(best));
    }
    PrintRatio("trigger_min_interval_vs_frame_time_" + size, best / 10.0);
}

void LiveFigures(int camera) {
    const nimbrel::CameraModel model =
        camera == 0 ? nimbrel::ColourFiveMegapixelModel() : nimbrel::FullHdModel();
    for (unsigned live = 0; live < model.live.size(); ++live) {
        Bench bench(camera, live);
        const nimbrel::sim::Counters before = bench.Counters();
        ui::Pump(5000);
        const nimbrel::sim::Counters after = bench.Counters();
        const double made = static_cast<double>(after.framesMade - before.framesMade);
        const double drawn = static_cast<double>(after.framesPulled - before.framesPulled);
        const std::string size =
            std::to_string(model.live[live].width) + "x" + std::to_string(model.live[live].height);
        std::fprintf(stderr, "%s: %.0f frames made, %.0f drawn in 5 s\n", size.c_str(), made,
                     drawn);
        // The frame in hand at the end is still on its way, not dropped.
        PrintRatio("live_frames_dropped_per_frame_" + size,
                   made > 0 ? std::max(0.0, made - drawn - 1) / made : 1.0);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir temp;
    if (!temp.isValid()) return 1;
    // "trigger" or "live" runs only that half.
    const QString only = argc > 1 ? QString::fromUtf8(argv[1]) : QString();
    if (only != "live") {
        for (int camera : {0, 1}) TriggerFigures(camera, temp.path());
    }
    if (only != "trigger") {
        for (int camera : {0, 1}) LiveFigures(camera);
    }
    return 0;
}
