// The failures table of a run's page says each trouble once: a capture's
// failed checks in the capture's own row (with its link), not again as its
// cycle's row; a cycle's own trouble (a black frame) in the cycle's row.
#include <gtest/gtest.h>

#include "records/run_html.h"

namespace {

// The page's failures section, up to the next heading.
QString FailuresOf(const RunRecord& record) {
    const QString page = QString::fromUtf8(HtmlReport(record, QStringLiteral("/tmp")));
    const qsizetype start = page.indexOf(QStringLiteral("<h2>Failures</h2>"));
    return start < 0 ? QString()
                     : page.mid(start, page.indexOf(QStringLiteral("<h2>"), start + 4) - start);
}

RunRecord RecordOfThreeCycles() {
    RunRecord record;
    record.cyclesAsked = 3;
    record.completionText = QStringLiteral("Resolution test completed.");
    for (int number = 1; number <= 3; ++number) {
        CycleRecord cycle;
        cycle.number = number;
        record.cycles.push_back(cycle);
    }
    return record;
}

TEST(RunHtmlFailures, ACapturesTroubleIsOneRowWithItsLink) {
    RunRecord record = RecordOfThreeCycles();
    const QString words = QStringLiteral("320 x 240 asked, 160 x 120 saved");
    record.cycles[1].trouble = "capture 1_320x240.jpg: " + words;
    record.cycles[1].troubleSource = TroubleSource::kCapture;
    record.logged.push_back({"1_320x240.jpg", 2, {words.toStdString()}});
    const QString page = FailuresOf(record);
    EXPECT_EQ(page.count(words), 1) << page.toStdString();
    EXPECT_EQ(page.count(QStringLiteral("class=\"failed-capture\"")), 1);
    EXPECT_EQ(page.count(QStringLiteral("class=\"failed-cycle\"")), 0);
}

TEST(RunHtmlFailures, ACyclesOwnTroubleKeepsItsRow) {
    RunRecord record = RecordOfThreeCycles();
    record.cycles[1].trouble = QStringLiteral("black frame");
    const QString page = FailuresOf(record);
    EXPECT_EQ(page.count(QStringLiteral("class=\"failed-cycle\"")), 1);
    EXPECT_EQ(page.count(QStringLiteral("class=\"failed-capture\"")), 0);
}

}  // namespace
