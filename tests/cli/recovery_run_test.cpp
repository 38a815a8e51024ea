// `quorvane --run recovery` on the simulated bench (a healthy run is among
// every test's runs): a camera that forgets settings still at their defaults
// passes; one that never comes back fails with its line; a drop command
// that fails, or cannot be started, fails the run with what went wrong; a
// camera that nothing can drop is not tested.
#include <gtest/gtest.h>

#include <QRegularExpression>

#include "cli_checks.h"
#include "quorvane_process.h"
#include "tests/support/run_lines.h"

namespace cli_test {
namespace {

struct RecoveryCase {
    const char* name;
    const char* fault;  // QUORVANE_TEST_FAULT; "" for none
    QStringList extraArguments;
    int exitStatus;
    const char* line;  // the box's failing line, a pattern anchored at both ends; null: none
};

using RecoveryRuns = CliCaseTest<RecoveryCase>;

TEST_P(RecoveryRuns, ExitAndLineSayWhetherTheCameraCameBack) {
    const RecoveryCase& c = GetParam();
    if (*c.fault) quorvane.SetEnvironment("QUORVANE_TEST_FAULT", c.fault);
    const Finished run =
        RunWithReport(QStringList{"--run", "recovery", "--times", "2"} + c.extraArguments);
    ASSERT_TRUE(ExitedWith(run, c.exitStatus));
    const QJsonObject json = ReadJsonReport(report);
    ASSERT_FALSE(json.isEmpty());
    EXPECT_EQ(json["exitStatus"].toInt(), c.exitStatus);
    EXPECT_EQ(json["completion"]["text"].toString(), "Recovery test completed.");
    // The drop command given is part of what the run was given.
    const qsizetype given = c.extraArguments.indexOf("--drop-command");
    EXPECT_EQ(json["options"]["dropCommand"].toString(),
              given < 0 ? QString() : c.extraArguments.value(given + 1));
    const QStringList lines = Strings(json["completion"]["extraLines"]);
    if (c.exitStatus == kNotTested) {
        // Nothing could drop the camera: the run says so and tested nothing.
        EXPECT_EQ(json["outcome"].toString(), "not tested");
        EXPECT_TRUE(Strings(json["notes"])
                        .contains("The camera could not be dropped: its recovery was not tested."))
            << Strings(json["notes"]).join(" / ").toStdString();
        EXPECT_TRUE(Strings(json["failures"]).isEmpty());
        return;
    }
    if (!c.line) {
        EXPECT_TRUE(lines.isEmpty()) << lines.join(" / ").toStdString();
        EXPECT_EQ(json["outcome"].toString(), "passed");
        EXPECT_EQ(json["cyclesDone"].toInt(), 2);
        EXPECT_EQ(SavedFilesOf(json).size(), 2);
        return;
    }
    EXPECT_EQ(json["outcome"].toString(), "failed");
    const QRegularExpression line(QString("^%1$").arg(c.line));
    EXPECT_EQ(lines.filter(line).size(), 1) << lines.join(" / ").toStdString();
    EXPECT_EQ(Strings(json["failures"]).filter(line).size(), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Cli, RecoveryRuns,
    ::testing::Values(
        RecoveryCase{"SettingsLostAtTheirDefaults", "settings-lost", {}, kPassed, nullptr},
        RecoveryCase{"NoReturn",
                     "no-return",
                     {},
                     kFailed,
                     R"(The camera was not back within 30 s after it was dropped in cycle 1\.)"},
        RecoveryCase{"DropCommandFails",
                     "",
                     {"--drop-command", "false"},
                     kFailed,
                     R"(The camera could not be dropped in cycle 1: the drop command ended with )"
                     R"(exit status 1\.)"},
        RecoveryCase{"DropCommandCannotStart",
                     "",
                     {"--drop-command", "'/nonexistent/drop camera' --port 3"},
                     kFailed,
                     R"(The camera could not be dropped in cycle 1: the drop command could not )"
                     R"(be started\.)"},
        // Aravis' fake camera offers no DeviceReset, and no command was given.
        RecoveryCase{"GenicamWithoutResetOrCommand",
                     "",
                     {"--cameras", "genicam-fake"},
                     kNotTested,
                     nullptr}),
    CaseName());

}  // namespace
}  // namespace cli_test
