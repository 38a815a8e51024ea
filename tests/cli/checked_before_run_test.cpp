// What can be known before a run is checked before it: a report that could
// not be written and captures that could not be saved are refused at once
// (exit 2), not found after a run that may last hours.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "cli_checks.h"
#include "quorvane_process.h"

namespace cli_test {
namespace {

using cli_test::PrintTo;  // the cases below print by name

struct RefusedCase {
    const char* name;
    bool reportInReadOnlyFolder;  // else: no folder for the captures can be written
    const char* message;          // a pattern; %1 is the program's folder
};

using RefusedBeforeTheRun = CliCaseTest<RefusedCase>;

TEST_P(RefusedBeforeTheRun, ExitsTwoNamingTheFolder) {
    const RefusedCase& c = GetParam();
    QString reportPath = quorvane.PathIn("report.json");
    if (c.reportInReadOnlyFolder) {
        // The per-user folder can be written: only the report's folder cannot.
        quorvane.SetEnvironment("XDG_DATA_HOME", QDir::tempPath());
        reportPath = quorvane.PathIn("reports/report.json");
        ASSERT_TRUE(QDir(quorvane.Folder()).mkdir("reports"));
        ASSERT_TRUE(QFile::setPermissions(quorvane.PathIn("reports"),
                                          QFileDevice::ReadOwner | QFileDevice::ExeOwner |
                                              QFileDevice::ReadGroup | QFileDevice::ExeGroup |
                                              QFileDevice::ReadOther | QFileDevice::ExeOther));
    } else {
        // Where the report could be written: only the captures have no folder.
        reportPath = QDir::temp().filePath("quorvane-refused-run-report.json");
        QFile::remove(reportPath);
        quorvane.SetEnvironment("HOME", "/nonexistent");
        quorvane.UnsetEnvironment("XDG_DATA_HOME");
    }
    quorvane.ReadOnlyProgramFolder();
    const Finished run =
        quorvane.Run({"--run", "open-close", "--times", "1000", "--report", reportPath});
    ASSERT_TRUE(ExitedWith(run, kUsage));
    const QString expected = QString::fromUtf8(c.message).arg(quorvane.Folder());
    // Qt may warn first about a runtime folder that is not the unprivileged user's.
    EXPECT_TRUE(run.err.split('\n').contains("quorvane: " + expected)) << run.err.toStdString();
    EXPECT_FALSE(run.err.contains("cycle 1/")) << "no cycle ran";
    EXPECT_FALSE(QFile::exists(reportPath));
}

INSTANTIATE_TEST_SUITE_P(
    Cli, RefusedBeforeTheRun,
    ::testing::Values(RefusedCase{"ReportFolderReadOnly", true,
                                  "--report: the folder %1/reports cannot be written"},
                      RefusedCase{"NoWritableFolderForTheCaptures", false,
                                  "No folder for the captures can be written (tried %1 and "
                                  "/nonexistent/.local/share/quorvane)."}),
    CaseName());

// Every exit status the program can end with is in --help.
TEST_F(CliTest, HelpNamesEveryExitStatus) {
    const Finished run = quorvane.Run({"--help"});
    ASSERT_TRUE(ExitedWith(run, kPassed));
    const QString statuses = run.out.section("Exit status:", 1).simplified();
    for (const char* status : {"0 every cycle", "; 1 the run", "; 2 a usage error", "; 3 the run"})
        EXPECT_TRUE(statuses.contains(status)) << status << " in: " << statuses.toStdString();
}

}  // namespace
}  // namespace cli_test
