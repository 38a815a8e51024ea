// Unattended runs judged on the live stream the camera delivers: frames it
// dropped (gaps in its frame numbers), time stamps running backwards and a
// rate below the one it states. Each fault of the simulated bench shows as
// its own box line, in the report's stream figures and in exit 1; the same
// tests on healthy cameras (simulated and GenICam's in-process fake) pass
// with the plain box.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>

#include "cli_checks.h"
#include "quorvane_process.h"
#include "tests/support/run_lines.h"

namespace cli_test {
namespace {

// The stream's figure that the fault must move, and how.
enum class Figure { kDropped, kBackwards, kRate };

struct StreamFaultCase {
    const char* name;
    const char* fault;  // QUORVANE_TEST_FAULT
    QStringList arguments;
    const char* line;  // the box's line, a pattern anchored at both ends
    Figure figure;
};

using StreamFaultRuns = CliCaseTest<StreamFaultCase>;

constexpr const char* kDroppedLine =
    R"((1 frame was dropped \(after|\d+ frames were dropped \(first after) frame [\d,]+ in )"
    R"(cycle \d+\)\.)";
constexpr const char* kBackwardsLine =
    R"(The camera's time ran backwards (once \(in|\d+ times \(first in) cycle \d+\)\.)";
// The small bench cameras state 5 frames a second and, slowed by a quarter,
// deliver 4.
constexpr const char* kSlowLine =
    R"(The camera delivered 4\.0 frames a second, 20% under its 5\.0\.)";

// An open/close cycle gives each sequence few frames, and only a fault
// within a sequence shows: those rows run more cycles.
TEST_P(StreamFaultRuns, TheBoxSaysWhatTheStreamDidAndTheRunFails) {
    const StreamFaultCase& c = GetParam();
    quorvane.SetEnvironment("QUORVANE_TEST_FAULT", c.fault);
    const Finished run = RunWithReport(c.arguments);
    ASSERT_TRUE(ExitedWith(run, kFailed));

    const QJsonObject json = ReadJsonReport(report);
    ASSERT_FALSE(json.isEmpty());
    EXPECT_EQ(json["exitStatus"].toInt(), 1);
    const QStringList lines = Strings(json["completion"]["extraLines"]);
    const QRegularExpression line(QString("^%1$").arg(c.line));
    EXPECT_EQ(lines.filter(line).size(), 1) << lines.join(" / ").toStdString();
    EXPECT_EQ(Strings(json["failures"]).filter(line).size(), 1);

    const QJsonObject stream = json["stream"].toObject();
    EXPECT_GT(stream["framesSeen"].toDouble(), 0);
    double dropped = 0, backwards = 0;
    // Each counted cycle's own figures are on its line of the cycles file,
    // where the run has a folder (the bit-depth test has none).
    const QJsonArray cycles = RunLinesOf(json, "cycles");
    if (json["cycles"].isString()) {
        EXPECT_EQ(cycles.size(), json["cyclesDone"].toInt()) << "each counted cycle has its own";
    }
    for (const QJsonValue& cycle : cycles) {
        dropped += cycle["stream"]["dropped"].toDouble();
        backwards += cycle["stream"]["backwards"].toDouble();
    }
    switch (c.figure) {
        case Figure::kDropped:
            EXPECT_GT(stream["dropped"].toDouble(), 0);
            EXPECT_LE(dropped, stream["dropped"].toDouble());
            EXPECT_GE(stream["firstDropCycle"].toInt(), 1);
            EXPECT_EQ(stream["backwards"].toDouble(), 0);
            EXPECT_FALSE(stream["rateTooSlow"].toBool());
            break;
        case Figure::kBackwards:
            EXPECT_GT(stream["backwards"].toDouble(), 0);
            EXPECT_LE(backwards, stream["backwards"].toDouble());
            EXPECT_EQ(stream["dropped"].toDouble(), 0);
            break;
        case Figure::kRate:
            EXPECT_TRUE(stream["rateTooSlow"].toBool());
            EXPECT_NEAR(stream["rateMeasured"].toDouble(), 4.0, 0.05);
            EXPECT_NEAR(stream["rateStated"].toDouble(), 5.0, 1e-9);
            EXPECT_EQ(stream["dropped"].toDouble(), 0);
            EXPECT_EQ(stream["backwards"].toDouble(), 0);
            break;
    }
}

INSTANTIATE_TEST_SUITE_P(Cli, StreamFaultRuns,
                         ::testing::Values(StreamFaultCase{"DropFramesOpenClose",
                                                           "drop-frames",
                                                           {"--run", "open-close", "--times", "16"},
                                                           kDroppedLine,
                                                           Figure::kDropped},
                                           StreamFaultCase{"DropFramesResolution",
                                                           "drop-frames",
                                                           {"--run", "resolution", "--times", "4"},
                                                           kDroppedLine,
                                                           Figure::kDropped},
                                           StreamFaultCase{"DropFramesBitDepth",
                                                           "drop-frames",
                                                           {"--run", "bitdepth", "--times", "3"},
                                                           kDroppedLine,
                                                           Figure::kDropped},
                                           StreamFaultCase{"DropFramesRoi",
                                                           "drop-frames",
                                                           {"--run", "roi", "--interval", "160"},
                                                           kDroppedLine,
                                                           Figure::kDropped},
                                           StreamFaultCase{"TimeBackwardsOpenClose",
                                                           "time-backwards",
                                                           {"--run", "open-close", "--times", "20"},
                                                           kBackwardsLine,
                                                           Figure::kBackwards},
                                           StreamFaultCase{"TimeBackwardsResolution",
                                                           "time-backwards",
                                                           {"--run", "resolution", "--times", "5"},
                                                           kBackwardsLine,
                                                           Figure::kBackwards},
                                           StreamFaultCase{"TimeBackwardsBitDepth",
                                                           "time-backwards",
                                                           {"--run", "bitdepth", "--times", "3"},
                                                           kBackwardsLine,
                                                           Figure::kBackwards},
                                           StreamFaultCase{"SlowRateOpenClose",
                                                           "slow-rate",
                                                           {"--run", "open-close", "--times", "3"},
                                                           kSlowLine,
                                                           Figure::kRate},
                                           StreamFaultCase{"SlowRateResolution",
                                                           "slow-rate",
                                                           {"--run", "resolution", "--times", "2"},
                                                           kSlowLine,
                                                           Figure::kRate},
                                           StreamFaultCase{"SlowRateBitDepth",
                                                           "slow-rate",
                                                           {"--run", "bitdepth", "--times", "2"},
                                                           kSlowLine,
                                                           Figure::kRate}),
                         CaseName());

struct HealthyCase {
    const char* name;
    QStringList arguments;
    const char* bench = nullptr;  // QUORVANE_TEST_BENCH in place of the default
};

using HealthyStreams = CliCaseTest<HealthyCase>;

// No false alarm: across opens, size and bit-depth switches, stills at other
// sizes and trigger mode, a healthy camera's stream passes every check.
TEST_P(HealthyStreams, PassWithThePlainBox) {
    if (GetParam().bench) quorvane.SetEnvironment("QUORVANE_TEST_BENCH", GetParam().bench);
    const Finished run = RunWithReport(GetParam().arguments);
    ASSERT_TRUE(ExitedWith(run, kPassed));
    const QJsonObject json = ReadJsonReport(report);
    EXPECT_TRUE(Strings(json["completion"]["extraLines"]).isEmpty())
        << Strings(json["completion"]["extraLines"]).join(" / ").toStdString();
    const QJsonObject stream = json["stream"].toObject();
    EXPECT_GT(stream["framesSeen"].toDouble(), 0);
    EXPECT_EQ(stream["dropped"].toDouble(), 0);
    EXPECT_EQ(stream["backwards"].toDouble(), 0);
    EXPECT_FALSE(stream["rateTooSlow"].toBool());
    if (!GetParam().bench) return;
    // The block ids wrapped within the run: its captures' numbers lie on both sides.
    EXPECT_TRUE(CapturesCrossTheBlockIdWrap(json));
}

const QStringList kFake = {"--cameras", "genicam-fake"};

INSTANTIATE_TEST_SUITE_P(
    Cli, HealthyStreams,
    ::testing::Values(
        HealthyCase{"OpenClose", {"--run", "open-close", "--times", "5"}},
        HealthyCase{"Resolution", {"--run", "resolution", "--times", "4"}},
        HealthyCase{"Snap", {"--run", "snap", "--times", "2"}},
        HealthyCase{"SnapResolution", {"--run", "snap-resolution", "--times", "1"}},
        HealthyCase{"Roi", {"--run", "roi", "--interval", "160"}},
        HealthyCase{"Trigger", {"--run", "trigger", "--times", "3", "--interval", "400"}},
        HealthyCase{"BitDepth", {"--run", "bitdepth", "--times", "3"}},
        HealthyCase{"BlockIdWrap", {"--run", "open-close", "--times", "16"}, "small-block-ids"},
        HealthyCase{"FakeOpenClose", kFake + QStringList{"--run", "open-close", "--times", "3"}},
        HealthyCase{"FakeResolution", kFake + QStringList{"--run", "resolution", "--times", "2"}},
        HealthyCase{"FakeBitDepth", kFake + QStringList{"--run", "bitdepth", "--times", "2"}},
        HealthyCase{"FakeTrigger",
                    kFake + QStringList{"--run", "trigger", "--times", "2", "--interval", "400"}}),
    CaseName());

}  // namespace
}  // namespace cli_test
