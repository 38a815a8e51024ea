// The program's resident memory over recovery runs, each camera dropped and
// found again every cycle: 100 cycles on the small simulated bench, then 20
// on Aravis' GigE Vision fake camera on 127.0.0.1 (named by address, no
// discovery), whose drop command ends its process and starts it again on the
// same address. Prints `ratio recovery_100_cycles_rss_growth_mb <value>` and
// `ratio recovery_gige_20_cycles_rss_growth_mb <value>`: the highest resident
// memory after the baseline cycle (10 and 5) less that at it, in MB (at most
// 2 each). A first argument "sim" or "gige" runs that one only. Fails with a
// message, and prints no ratio for it, when a run fails or the fake camera
// cannot start.
#include <QCoreApplication>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <cstdio>

#include "bench/program_memory.h"
#include "tests/support/gige_fake_camera.h"

namespace {

// A run's ratio with its length and the cycle its memory is measured from.
struct Soak {
    const char* ratio;
    int cycles;
    int baselineCycle;
};

constexpr Soak kSimSoak{"recovery_100_cycles_rss_growth_mb", 100, 10};
constexpr Soak kGigeSoak{"recovery_gige_20_cycles_rss_growth_mb", 20, 5};
// As the command-line tests run it: fast, yet slow enough that the simulated
// camera is back well within the 30 s of program time the test waits.
constexpr int kSimClockSpeedup = 20;
constexpr const char* kGigeSerial = "QVRECBENCH";

// Prints what was measured, or why nothing was; false for the latter.
bool Report(const Soak& soak, const bench::ProgramMemory& memory) {
    if (!memory.Measured()) {
        std::fprintf(stderr,
                     "recovery_memory_bench: %s: the run failed (exit %d, %d cycles seen):\n%s\n",
                     soak.ratio, memory.exitCode, memory.lastCycle, memory.errorTail.constData());
        return false;
    }
    std::printf("%s: rss at cycle %d: %.1f MB; last sampled: %.1f MB; highest after: %.1f MB\n",
                soak.ratio, soak.baselineCycle, bench::Mb(memory.atBaselineKb),
                bench::Mb(memory.lastKb), bench::Mb(memory.highestKb));
    std::printf("ratio %s %.3f\n", soak.ratio, memory.GrowthMb());
    std::fflush(stdout);
    return true;
}

// Runs the recovery test for the soak's cycles, after `cameraArguments` (the
// cameras to use and how to drop them), and prints what its memory did.
bool RunSoak(const Soak& soak, const QTemporaryDir& dir, int clockSpeedup,
             const QStringList& cameraArguments) {
    const QStringList arguments =
        cameraArguments + QStringList{"--run",    "recovery",
                                      "--times",  QString::number(soak.cycles),
                                      "--output", dir.filePath("runs")};
    return Report(soak, bench::RunAndSampleMemory(dir, bench::ProgramEnvironment(dir, clockSpeedup),
                                                  arguments, soak.cycles, soak.baselineCycle));
}

bool RunOnSimulatedBench() {
    QTemporaryDir dir;
    return dir.isValid() && RunSoak(kSimSoak, dir, kSimClockSpeedup, {});
}

// Writes the drop command's script, which ends the camera whose id `pidFile`
// holds and starts a new one on the same address, whose id it writes there.
bool WriteRestartScript(const QString& script, const QString& pidFile, pid_t first) {
    QFile pid(pidFile);
    if (!pid.open(QIODevice::WriteOnly) || pid.write(QByteArray::number(first) + '\n') < 0 ||
        !pid.flush())
        return false;
    QFile file(script);
    return file.open(QIODevice::WriteOnly) &&
           file.write(
               QString("kill -KILL \"$(cat '%1')\" || exit 1\n"
                       "sleep 1\n"
                       "%2 -i %3 -s %4 >/dev/null 2>&1 &\n"
                       "echo $! > '%1'\n")
                   .arg(pidFile, gige_test::kFakeGigeProgram, gige_test::kLoopback, kGigeSerial)
                   .toUtf8()) > 0 &&
           file.flush();
}

bool RunOnGigeCamera() {
    QTemporaryDir dir;
    if (!dir.isValid()) return false;
    gige_test::GigeFakeCamera camera(kGigeSerial);
    if (!camera.Start()) {
        std::fprintf(stderr,
                     "recovery_memory_bench: the fake camera (%s) did not start or answer on %s; "
                     "is aravis-tools installed, and is no other fake camera holding the port?\n",
                     gige_test::kFakeGigeProgram, gige_test::kLoopback);
        return false;
    }
    const QString pidFile = dir.filePath("camera.pid");
    const QString script = dir.filePath("restart-camera.sh");
    if (!WriteRestartScript(script, pidFile, camera.Pid())) {
        std::fprintf(stderr, "recovery_memory_bench: %s could not be written\n",
                     qPrintable(script));
        return false;
    }
    // The camera the last drop started is no child of ours: ended by its id,
    // and gone before another camera may take its port.
    const auto endRestarted = qScopeGuard([&pidFile, &camera] {
        QFile pid(pidFile);
        if (!pid.open(QIODevice::ReadOnly)) return;
        const pid_t restarted = pid.readAll().trimmed().toInt();
        if (restarted != camera.Pid() && !gige_test::EndForeignCamera(restarted))
            std::fprintf(stderr, "recovery_memory_bench: the last camera did not end\n");
    });
    // The fake camera restarts in real time: so does the program's clock.
    return RunSoak(kGigeSoak, dir, 1,
                   {"--cameras", QString("gige:") + gige_test::kLoopback, "--drop-command",
                    QString("sh '%1'").arg(script)});
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    const QString only = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    if (!only.isEmpty() && only != "sim" && only != "gige") {
        std::fprintf(stderr, "usage: recovery_memory_bench [sim|gige]\n");
        return 2;
    }
    bool passed = true;
    if (only != "gige") passed = RunOnSimulatedBench() && passed;
    if (only != "sim") passed = RunOnGigeCamera() && passed;
    return passed ? 0 : 1;
}
