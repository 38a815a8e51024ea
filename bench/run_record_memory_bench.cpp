// The program's resident memory over a 100,000-cycle open/close run on the
// small simulated bench (clock sped up), from cycle 1,000 to its exit, the
// writing and storing of its record included. Prints
// `ratio run_record_100000_cycles_rss_growth_mb <value>`: the highest
// resident memory after cycle 1,000 less that at cycle 1,000, in MB (at most
// 2); and `ratio run_record_100000_cycles_run_json_vs_1mb <value>`: run.json's
// size against 1 MB (under 1). Other figures follow on lines of their own.
// Takes several minutes; a first argument other than 100000 runs fewer cycles.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <cstdio>
#include <optional>

namespace {

constexpr int kCycles = 100000;
constexpr int kBaselineCycle = 1000;

// The process' resident memory in kB; none once it is gone.
std::optional<long> ResidentKb(qint64 pid) {
    QFile status(QString("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly)) return std::nullopt;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').first().toLong();
    }
    return std::nullopt;
}

double Mb(long kb) {
    return static_cast<double>(kb) / 1024.0;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    const int cycles = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : kCycles;
    QTemporaryDir dir;
    if (!dir.isValid() || cycles < kBaselineCycle) return 1;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QUORVANE_TEST_BENCH", "small");
    environment.insert("QUORVANE_TEST_CLOCK_SPEEDUP", "20000");
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    // Stored as a run's end stores it, in a database of the benchmark's own.
    environment.insert("QUORVANE_RESULTS", "sqlite:" + dir.filePath("results.sqlite"));
    environment.insert("XDG_DATA_HOME", dir.filePath("data"));
    environment.insert("XDG_CONFIG_HOME", dir.filePath("config"));
    QProcess program;
    program.setProcessEnvironment(environment);
    program.setWorkingDirectory(dir.path());
    program.start(QStringLiteral(QUORVANE_EXECUTABLE),
                  {"--run", "open-close", "--times", QString::number(cycles), "--output",
                   dir.filePath("runs")});
    if (!program.waitForStarted()) return 1;
    const qint64 pid = program.processId();

    const QRegularExpression progress(QStringLiteral("cycle (\\d+)/"));
    QByteArray tail;  // the newest progress, not the whole of it
    int cycle = 0;
    long atBaseline = 0, highest = 0, last = 0;
    QElapsedTimer sinceLastCycle;
    while (program.state() != QProcess::NotRunning) {
        program.waitForReadyRead(50);
        tail = (tail + program.readAllStandardError()).right(4096);
        const auto matches = progress.globalMatch(QString::fromLatin1(tail));
        for (auto it = matches; it.hasNext();)
            cycle = std::max(cycle, it.next().captured(1).toInt());
        const std::optional<long> kb = ResidentKb(pid);
        if (!kb) continue;
        last = *kb;
        if (cycle >= kBaselineCycle && atBaseline == 0) atBaseline = *kb;
        if (atBaseline > 0) highest = std::max(highest, *kb);
        if (cycle == cycles && !sinceLastCycle.isValid()) sinceLastCycle.start();
    }
    program.waitForFinished(-1);
    if (program.exitStatus() != QProcess::NormalExit || program.exitCode() != 0 ||
        atBaseline == 0) {
        std::fprintf(stderr, "the run failed (exit %d, %d cycles seen)\n", program.exitCode(),
                     cycle);
        return 1;
    }
    const QStringList folders =
        QDir(dir.filePath("runs")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    if (folders.size() != 1) return 1;
    const QDir folder(dir.filePath("runs/" + folders.first()));
    const auto size = [&folder](const char* name) {
        return QFileInfo(folder.filePath(QLatin1String(name))).size();
    };
    std::printf("rss at cycle %d: %.1f MB; last sampled: %.1f MB; highest after: %.1f MB\n",
                kBaselineCycle, Mb(atBaseline), Mb(last), Mb(highest));
    std::printf("from the last cycle to the exit (record written and stored): %.1f s\n",
                sinceLastCycle.isValid() ? sinceLastCycle.elapsed() / 1000.0 : 0.0);
    std::printf("run.json %lld bytes, run.html %lld, cycles.jsonl %lld, captures.jsonl %lld\n",
                size("run.json"), size("run.html"), size("cycles.jsonl"), size("captures.jsonl"));
    std::printf("ratio run_record_100000_cycles_rss_growth_mb %.3f\n", Mb(highest - atBaseline));
    std::printf("ratio run_record_100000_cycles_run_json_vs_1mb %.3f\n",
                static_cast<double>(size("run.json")) / (1024.0 * 1024.0));
    return 0;
}
