// The history page over many stored runs: self-contained, every section there,
// the failing camera first and marked, its limit drawn in its trend chart.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <QUuid>

#include "results/history_report.h"
#include "results/limits.h"
#include "results/results_store.h"
#include "tests/support/made_run_document.h"

namespace {

// Runs of several cameras over several days and two stations; camera
// "cam-7" opens slowly and goes over the 800 ms limit on its open phase.
void StoreHistory(ResultsStore& store, int runs) {
    const std::vector<LimitRule> rules{
        LimitRule{"", "", "phase.open.p95", std::nullopt, 800.0, "ms", 0.1, 1}};
    for (int i = 0; i < runs; ++i) {
        MadeRun made(QUuid::createUuid().toString(QUuid::WithoutBraces));
        const int camera = i % 10;
        made.cameraId = QString("cam-%1").arg(camera);
        made.cameraModel = QStringLiteral("Bench Cam A");
        made.started = made.started.addSecs(i * 600);
        made.cycles = 5;
        made.openMs = camera == 7 ? 760 + i / 2 : 400 + (i % 13);
        RunDocumentRead read = ReadRunDocument(MadeRunDocument(made), QString());
        ASSERT_TRUE(read.run);
        StoredRun& run = *read.run;
        run.station = i % 3 == 0 ? QStringLiteral("bench 1") : QStringLiteral("bench 2");
        const std::vector<JudgedMeasure> judged =
            JudgeMeasurements(run.measurements, rules, run.test, run.cameraModel, run.cameraId);
        if (!LimitBreachLines(judged).isEmpty()) run.outcome = QStringLiteral("failed");
        ASSERT_EQ(store.Store(run), ResultsStore::Stored::kNew);
    }
}

TEST(HistoryReport, ShowsTheFailingCameraFirstWithItsLimitDrawn) {
    QTemporaryDir dir;
    ResultsStore store(ParseResultsLocation("sqlite:" + dir.filePath("r.sqlite")).location);
    ASSERT_TRUE(store.IsOpen());
    StoreHistory(store, 200);
    QString error;
    const QByteArray html = HistoryReportHtml(store, RunFilter{}, &error);
    ASSERT_FALSE(html.isEmpty()) << error.toStdString();
    const QString page = QString::fromUtf8(html);
    EXPECT_FALSE(page.contains("<script")) << "no script";
    EXPECT_FALSE(page.contains("src=")) << "nothing fetched";
    for (const char* section :
         {"Cameras", "Yield per test per day", "Failures by kind", "Stations", "Trends"})
        EXPECT_TRUE(page.contains(QString("<h2>%1").arg(section))) << section;
    // The first camera row is the failing one, marked.
    const qsizetype cameras = page.indexOf("<h2>Cameras");
    const qsizetype firstRow =
        page.indexOf("<tr class=\"bad\"><td>Bench Cam A</td><td>cam-7</td>", cameras);
    EXPECT_GT(firstRow, cameras);
    EXPECT_EQ(page.indexOf("<tr", page.indexOf("</tr>", cameras)), firstRow);
    EXPECT_TRUE(page.contains("max 800 ms")) << "the limit drawn";
    EXPECT_TRUE(page.contains("limit: phase.open.p95"));
    EXPECT_TRUE(page.contains("<h3>bench 1</h3>"));
    EXPECT_TRUE(page.contains("<h3>bench 2</h3>"));
    if (const QString keep = qEnvironmentVariable("QUORVANE_KEEP_HISTORY_PAGE"); !keep.isEmpty()) {
        QFile out(keep);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(html);
    }
}

// A filter takes only its runs: no failure when the failing camera is left out.
TEST(HistoryReport, AHealthyCameraShowsNoFailure) {
    QTemporaryDir dir;
    ResultsStore store(ParseResultsLocation("sqlite:" + dir.filePath("r.sqlite")).location);
    ASSERT_TRUE(store.IsOpen());
    StoreHistory(store, 40);
    QString error;
    RunFilter filter;
    filter.camera = QStringLiteral("cam-3");
    const QString page = QString::fromUtf8(HistoryReportHtml(store, filter, &error));
    EXPECT_TRUE(page.contains("4 runs: 4 passed, 0 failed")) << page.left(2000).toStdString();
    EXPECT_TRUE(page.contains("<p>No failures.</p>"));
    EXPECT_FALSE(page.contains("class=\"bad\""));
}

}  // namespace
