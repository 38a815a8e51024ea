// An open/close run on the second of two cameras that loses its camera with
// "Auto Replug when error" set: the run ends with the line that says so, and
// the first camera, listed first all along, is never opened in its place.
#include <QRegularExpression>

#include "camera/camera_globals.h"
#include "capture/coordination.h"
#include "platform/testing/ui_driver.h"
#include "test_sheet_fixture.h"

namespace camtests_test {
namespace {

nimbrel::CameraModel OtherCamera() {
    nimbrel::CameraModel model = BenchCamera();
    model.id = u"other-cam-0001";
    model.name = u"Other Cam";
    model.live = {{160, 120, 5}};
    return model;
}

TEST_F(TestSheetTest, ARunOnTheSecondCameraThatLosesItNeverGoesOnWithTheFirst) {
    // The other camera first in the list, the bench camera second and open.
    ASSERT_TRUE(ui::Click(*dlg, IDC_OPEN));
    nimbrel::sim::ResetBench(nimbrel::sim::BenchContents::Empty);
    ASSERT_TRUE(nimbrel::sim::Plug(OtherCamera()));
    ASSERT_TRUE(nimbrel::sim::Plug(BenchCamera()));
    ASSERT_TRUE(ui::PumpUntil([] { return g_deviceCount == 2; }));
    ASSERT_TRUE(ui::Select(*dlg, IDC_CAMERA_LIST, 1));
    ASSERT_TRUE(ui::Click(*dlg, IDC_OPEN));
    ASSERT_TRUE(dlg->IsCameraOpen());
    dlg->CheckDlgButton(IDC_AUTO_REPLUG, BST_CHECKED);

    ShowOpenClosePage();
    StartRun(10);
    ASSERT_TRUE(ui::PumpUntil([&] { return Label() == "1/10" && dlg->IsCameraOpen(); }));
    ASSERT_TRUE(nimbrel::sim::Unplug(BenchCameraId()));
    ASSERT_TRUE(ui::PumpUntil([&] { return !boxes.empty(); }));
    ASSERT_TRUE(WaitUntilIdle());

    const QStringList lines = boxes[0].text.split('\n');
    ASSERT_EQ(lines.size(), 2) << boxes[0].text.toStdString();
    EXPECT_EQ(lines[0], "Open/close test completed.");
    EXPECT_TRUE(
        QRegularExpression(
            R"(^(No frame arrived|The camera was not opened or closed) within 10 s in cycle \d+\.$)")
            .match(lines[1])
            .hasMatch())
        << lines[1].toStdString();
    EXPECT_EQ(nimbrel::sim::ReadCounters(OtherCamera().id)->opens, 0u);
    EXPECT_FALSE(dlg->IsCameraOpen());
    for (const std::string& name : FilesIn(g_outputDir)) {
        EXPECT_TRUE(QRegularExpression(R"(^\d+_320x240_\d{8}_\d{6}_\d{3}\.jpg$)")
                        .match(QString::fromStdString(name))
                        .hasMatch())
            << name;
    }
}

}  // namespace
}  // namespace camtests_test
