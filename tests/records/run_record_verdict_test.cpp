// How a record tells its failures and its ending from what went wrong in its
// cycles: a cycle's own few words are said with its number, while the
// completion box's line for an unanswered request, which names its cycle,
// is said once, as the box said it.
#include <gtest/gtest.h>

#include "records/run_record.h"

namespace {

struct VerdictCase {
    const char* name;
    QString trouble;  // of cycle 2 of 3
    bool boxLine;
    QStringList extraLines;
    QStringList failures;
    QString ending;
    QString outcome;
};

class RecordVerdict : public ::testing::TestWithParam<VerdictCase> {};

TEST_P(RecordVerdict, SaysEachTroubleOnce) {
    const VerdictCase& c = GetParam();
    RunRecord record;
    record.cyclesAsked = 3;
    for (int number = 1; number <= 3; ++number) {
        CycleRecord cycle;
        cycle.number = number;
        record.cycles.push_back(cycle);
    }
    record.cycles[1].trouble = c.trouble;
    record.cycles[1].troubleSource = c.boxLine ? TroubleSource::kBoxLine : TroubleSource::kCycle;
    record.completionText = QStringLiteral("The test is complete.");
    record.extraLines = c.extraLines;
    EXPECT_EQ(record.Failures(), c.failures);
    EXPECT_EQ(record.Ending(), c.ending);
    EXPECT_EQ(record.Outcome(), c.outcome);
}

const QString kMissedLine = QStringLiteral("No frame arrived within 5 s in cycle 2.");
const QString kWrongSize = QStringLiteral("1 capture was not the size asked for.");

INSTANTIATE_TEST_SUITE_P(
    Cycles, RecordVerdict,
    ::testing::Values(VerdictCase{"Healthy", {}, false, {}, {}, "completed", "passed"},
                      VerdictCase{"BlackFrame",
                                  "black frame",
                                  false,
                                  {},
                                  {"cycle 2: black frame"},
                                  "black frame in cycle 2",
                                  "failed"},
                      VerdictCase{"UnansweredRequest",
                                  kMissedLine,
                                  true,
                                  {kMissedLine},
                                  {kMissedLine},
                                  kMissedLine,
                                  "failed"},
                      VerdictCase{
                          "CaptureTroubleBesideItsBoxLine",
                          "capture c2.jpg: 320 x 240 instead of 640 x 480",
                          false,
                          {kWrongSize},
                          {"cycle 2: capture c2.jpg: 320 x 240 instead of 640 x 480", kWrongSize},
                          "capture c2.jpg: 320 x 240 instead of 640 x 480 in cycle 2",
                          "failed"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
