// Pictures of the sheet during a run and of the completion boxes, for the
// documentation. Written only when QUORVANE_SCREENSHOT_DIR names a folder;
// otherwise the test does nothing.
#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QPixmap>

#include "platform/clock_testing.h"
#include "platform/testing/ui_driver.h"
#include "test_sheet_fixture.h"

namespace camtests_test {
namespace {

bool SaveBox(const QString& text, const QString& path) {
    QMessageBox box(QMessageBox::Information, QApplication::applicationName(), text,
                    QMessageBox::Ok);
    box.show();
    ui::Pump(50);
    const bool saved = box.grab().save(path);
    box.close();
    return saved;
}

TEST_F(TestSheetTest, ScreenshotsOfARunAndItsCompletionBox) {
    const QString dir = qEnvironmentVariable("QUORVANE_SCREENSHOT_DIR");
    if (dir.isEmpty()) GTEST_SKIP() << "QUORVANE_SCREENSHOT_DIR not set";
    ASSERT_TRUE(QDir().mkpath(dir));
    SetProgramClockSpeedup(10);
    ShowOpenClosePage();
    StartRun(5);
    ASSERT_TRUE(ui::PumpUntil([&] { return Label() == "2/5"; }));
    ui::Pump(20);
    const QString running = QDir(dir).filePath("test_sheet_running.png");
    EXPECT_TRUE(sheet->Widget()->grab().save(running)) << running.toStdString();

    ASSERT_TRUE(ui::PumpUntil([&] { return !boxes.empty(); }));
    ASSERT_TRUE(WaitUntilIdle());
    EXPECT_TRUE(SaveBox(boxes[0].text, QDir(dir).filePath("test_completion_box.png")));

    // A camera that stops delivering: the box says so.
    ASSERT_TRUE(nimbrel::sim::SetFault(BenchCameraId(), nimbrel::sim::Fault::NoDelivery, true));
    ASSERT_TRUE(ui::Click(*page, kStartButton));
    ASSERT_TRUE(ui::PumpUntil([&] { return boxes.size() == 2; }, 60000));
    EXPECT_TRUE(SaveBox(boxes[1].text, QDir(dir).filePath("test_completion_box_no_frame.png")));
}

}  // namespace
}  // namespace camtests_test

namespace camtests_test {
namespace {

// Each test page during a run and its completion box.
struct PageShot {
    const char* name;  // file names start with it
    int tab;
    std::vector<int> inputs;
};

void PrintTo(const PageShot& shot, std::ostream* os) { *os << shot.name; }

class PageScreenshots : public TestSheetTest, public ::testing::WithParamInterface<PageShot> {
protected:
    nimbrel::CameraModel Camera() const override {
        nimbrel::CameraModel model = BenchCamera();
        model.live = {{320, 240, 5}, {160, 120, 5}};
        model.maxBitDepth = 12;
        return model;
    }
    unsigned Speedup() const override { return 10; }
};

TEST_P(PageScreenshots, DuringARunAndItsBox) {
    const QString dir = qEnvironmentVariable("QUORVANE_SCREENSHOT_DIR");
    if (dir.isEmpty()) GTEST_SKIP() << "QUORVANE_SCREENSHOT_DIR not set";
    ASSERT_TRUE(QDir().mkpath(dir));
    const QString name = GetParam().name;
    ShowPage(GetParam().tab);
    StartRun(GetParam().inputs);
    ASSERT_TRUE(ui::PumpUntil([&] { return page->Done() >= 1; }));
    EXPECT_TRUE(sheet->Widget()->grab().save(QDir(dir).filePath(name + "_running.png")));
    ASSERT_TRUE(WaitForBox());
    ASSERT_TRUE(WaitUntilIdle());
    EXPECT_TRUE(SaveBox(boxes[0].text, QDir(dir).filePath(name + "_completion_box.png")));
}

INSTANTIATE_TEST_SUITE_P(
    Pages, PageScreenshots,
    ::testing::Values(PageShot{"res_test", kResTab, {3}}, PageShot{"bitdepth_test", kBitDepthTab, {3}}),
    [](const ::testing::TestParamInfo<PageShot>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace camtests_test
