// What a run saves is its own: a folder no other run uses, a file for every
// capture it took, and the trigger test's frame for every trigger.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QSet>

#include "cli_checks.h"
#include "quorvane_process.h"
#include "tests/support/run_lines.h"

namespace cli_test {
namespace {

using cli_test::PrintTo;  // the cases below print by name

// Folder names of every second from now on for a while: a run started in any
// of them finds its name taken, as by a run started in the same second.
QStringList TakenFolderNames(const QString& test) {
    QStringList names;
    const QDateTime now = QDateTime::currentDateTime();
    for (int s = -1; s < 120; ++s)
        names << test + "_" + now.addSecs(s).toString(QStringLiteral("yyyyMMddHHmmss"));
    return names;
}

// Another run's folder is never taken as it is: the run makes a new one
// beside it, and the other run's files stay as they were.
TEST_F(CliTest, ARunNeverSharesTheFolderOfAnotherRun) {
    const QString output = quorvane.PathIn("runs");
    QDir dir;
    for (const QString& name : TakenFolderNames("SnapTest")) {
        ASSERT_TRUE(dir.mkpath(output + "/" + name));
        QFile mark(output + "/" + name + "/other-run.jpg");
        ASSERT_TRUE(mark.open(QIODevice::WriteOnly));
    }
    ASSERT_TRUE(
        ExitedWith(RunWithReport({"--run", "snap", "--times", "1", "--output", output}), kPassed));
    const QJsonObject json = ReadJsonReport(report);
    const QString folder = json["folder"].toString();
    EXPECT_TRUE(folder.endsWith("_2")) << folder.toStdString();
    EXPECT_FALSE(SavedFilesOf(json).contains("other-run.jpg"));
    EXPECT_FALSE(QFile::exists(folder + "/other-run.jpg"));
    for (const QString& name : TakenFolderNames("SnapTest").mid(0, 3)) {
        EXPECT_EQ(QDir(output + "/" + name).entryList(QDir::Files), QStringList{"other-run.jpg"});
    }
}

struct EveryCaptureCase {
    const char* name;
    QStringList arguments;
    int captures;
};

using EveryCaptureKept = CliCaseTest<EveryCaptureCase>;

// A still that came back at the size of the switch before is named by the
// size delivered, which a good still of the run already has: both are kept,
// and each capture of the record names its own file.
TEST_P(EveryCaptureKept, EveryCaptureHasItsOwnFile) {
    const EveryCaptureCase& c = GetParam();
    quorvane.SetEnvironment("QUORVANE_TEST_FAULT", "old-size-after-switch");
    const Finished run = RunWithReport(c.arguments);
    ASSERT_TRUE(ExitedWith(run, kFailed));  // the size check fails, as it should
    const QJsonObject json = ReadJsonReport(report);
    const QJsonArray captures = RunLinesOf(json, "captures");
    ASSERT_EQ(captures.size(), c.captures);
    QSet<QString> named;
    for (const QJsonValue& capture : captures) named.insert(capture["file"].toString());
    EXPECT_EQ(named.size(), c.captures) << "each capture names a file of its own";
    const QDir folder(json["folder"].toString());
    for (const QString& file : named) EXPECT_TRUE(folder.exists(file)) << file.toStdString();
    QStringList onDisk = folder.entryList(QDir::Files);
    onDisk.removeAll("run.json");
    onDisk.removeAll("run.html");
    onDisk.removeAll("cycles.jsonl");
    onDisk.removeAll("captures.jsonl");
    EXPECT_EQ(onDisk.size(), c.captures);
}

// The small bench cameras have two still sizes and two live sizes.
INSTANTIATE_TEST_SUITE_P(
    Cli, EveryCaptureKept,
    ::testing::Values(EveryCaptureCase{"Snap", {"--run", "snap", "--times", "3"}, 6},
                      EveryCaptureCase{
                          "SnapResolution", {"--run", "snap-resolution", "--times", "1"}, 4}),
    CaseName());

// The five-megapixel camera on the sped-up clock: its frames are large and
// slow to save, and its frame time is longer than the interval. Every
// trigger still gets its own frame, in the camera's order.
TEST_F(CliTest, EveryTriggerOfAHealthyRunSavesItsFrame) {
    quorvane.UnsetEnvironment("QUORVANE_TEST_BENCH");
    const Finished run = RunWithReport(
        {"--run", "trigger", "--times", "10", "--interval", "100", "--camera", "Nimbrel C5M"});
    ASSERT_TRUE(ExitedWith(run, kPassed));
    const QJsonObject json = ReadJsonReport(report);
    const QJsonArray captures = RunLinesOf(json, "captures");
    ASSERT_GE(captures.size(), 10);
    // A frame already on its way as trigger mode begins may be saved first.
    const qsizetype first = captures.size() - 10;
    for (qsizetype i = first + 1; i < captures.size(); ++i) {
        EXPECT_EQ(captures[i]["frameNumber"].toInteger(),
                  captures[i - 1]["frameNumber"].toInteger() + 1)
            << "capture " << i;
    }
}

}  // namespace
}  // namespace cli_test
