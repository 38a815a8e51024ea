// Runs the real program from the command line in a folder of its own and
// samples its resident memory (VmRSS of /proc/<pid>/status) as the run goes:
// at a baseline cycle, read from its progress lines, and the highest from then
// to its exit, for the benchmarks of its memory over long runs. The program is
// QUORVANE_EXECUTABLE, which each such benchmark's build defines.
#pragma once

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>
#include <optional>

namespace bench {

// The process' resident memory in kB; none once it is gone.
inline std::optional<long> ResidentKb(qint64 pid) {
    QFile status(QString("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly)) return std::nullopt;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').first().toLong();
    }
    return std::nullopt;
}

inline double Mb(long kb) {
    return static_cast<double>(kb) / 1024.0;
}

// The small simulated bench on a clock `clockSpeedup` times faster, offscreen,
// with its results database, data, configuration and runtime folders in `dir`,
// so that nothing of the user's is read or written.
inline QProcessEnvironment ProgramEnvironment(const QTemporaryDir& dir, int clockSpeedup) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QUORVANE_TEST_BENCH", "small");
    environment.insert("QUORVANE_TEST_CLOCK_SPEEDUP", QString::number(clockSpeedup));
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    // Stored as a run's end stores it, in a database of the benchmark's own.
    environment.insert("QUORVANE_RESULTS", "sqlite:" + dir.filePath("results.sqlite"));
    environment.insert("XDG_DATA_HOME", dir.filePath("data"));
    environment.insert("XDG_CONFIG_HOME", dir.filePath("config"));
    // The temporary folder is private (0700), as Qt wants its runtime folder.
    environment.insert("XDG_RUNTIME_DIR", dir.path());
    return environment;
}

struct ProgramMemory {
    bool exitedWithZero = false;
    int exitCode = -1;
    int lastCycle = 0;                 // the highest cycle its progress named
    long atBaselineKb = 0;             // 0: the baseline cycle was never reached while it ran
    long highestKb = 0;                // from the baseline to its exit
    long lastKb = 0;                   // the last sample before it ended
    double afterLastCycleSeconds = 0;  // from its last cycle to its exit
    QByteArray errorTail;              // the end of its standard error, to say why a run failed

    bool Measured() const { return exitedWithZero && atBaselineKb > 0; }
    double GrowthMb() const { return Mb(highestKb - atBaselineKb); }
};

// Runs the program on `arguments` (`cycles` of them asked) in `dir` and
// samples its memory at least every 50 ms, and at each line of its progress.
// The baseline is the highest sampled until the progress names the cycle
// after the one it had reached at the baseline cycle: a cycle's memory rises
// and falls as it goes (a camera streaming, then dropped), so that a single
// sample could land on a low and pass that swing off as growth.
inline ProgramMemory RunAndSampleMemory(const QTemporaryDir& dir,
                                        const QProcessEnvironment& environment,
                                        const QStringList& arguments, int cycles,
                                        int baselineCycle) {
    ProgramMemory memory;
    QProcess program;
    program.setProcessEnvironment(environment);
    program.setWorkingDirectory(dir.path());
    program.start(QStringLiteral(QUORVANE_EXECUTABLE), arguments);
    if (!program.waitForStarted()) {
        memory.errorTail = program.errorString().toLocal8Bit();
        return memory;
    }
    const qint64 pid = program.processId();

    const QRegularExpression progress(QStringLiteral("cycle (\\d+)/"));
    QByteArray& tail = memory.errorTail;  // the newest progress, not the whole of it
    QElapsedTimer sinceLastCycle;
    // The cycle the progress had reached at the first sample from the baseline on.
    int baselineSeenAt = 0;
    while (program.state() != QProcess::NotRunning) {
        program.waitForReadyRead(50);
        tail = (tail + program.readAllStandardError()).right(4096);
        const auto matches = progress.globalMatch(QString::fromLatin1(tail));
        for (auto it = matches; it.hasNext();)
            memory.lastCycle = std::max(memory.lastCycle, it.next().captured(1).toInt());
        const std::optional<long> kb = ResidentKb(pid);
        if (!kb) continue;
        memory.lastKb = *kb;
        if (memory.lastCycle == cycles && !sinceLastCycle.isValid()) sinceLastCycle.start();
        if (memory.lastCycle >= baselineCycle && baselineSeenAt == 0)
            baselineSeenAt = memory.lastCycle;
        if (baselineSeenAt == 0) continue;
        if (memory.lastCycle == baselineSeenAt)
            memory.atBaselineKb = std::max(memory.atBaselineKb, *kb);
        memory.highestKb = std::max(memory.highestKb, *kb);
    }
    program.waitForFinished(-1);
    tail = (tail + program.readAllStandardError()).right(4096);
    memory.exitCode = program.exitCode();
    memory.exitedWithZero = program.exitStatus() == QProcess::NormalExit && memory.exitCode == 0;
    if (sinceLastCycle.isValid()) memory.afterLastCycleSeconds = sinceLastCycle.elapsed() / 1000.0;
    return memory;
}

}  // namespace bench
