// A camera that fails or is unplugged: closed silently, and with "Auto Replug
// when error" replugged and opened again.
#include "main_dialog_fixture.h"

#include <atomic>
#include "tests/support/case_names.h"

namespace {

using nimbrel::sim::BenchContents;

class LostCamera : public MainDialogTest, public ::testing::WithParamInterface<unsigned> {
protected:
    void SetUp() override {
        MainDialogTest::SetUp();
        nimbrel::sim::SetEventObserver([this](HNimbrel, HWND, UINT message, WPARAM) {
            if (message == WM_DEVICECHANGE) deviceChanges.fetch_add(1);
        });
    }
    void TearDown() override {
        nimbrel::sim::SetEventObserver({});
        MainDialogTest::TearDown();
    }
    std::atomic<int> deviceChanges{0};
};

TEST_P(LostCamera, WithTheBoxClearClosesAndDoesNotReplug) {
    StartWith(BenchContents::Default);
    OpenSelectedCamera();
    const auto opens = nimbrel::sim::ReadCounters(FiveMegapixelId())->opens;
    deviceChanges = 0;
    ASSERT_TRUE(nimbrel::sim::FailCamera(FiveMegapixelId(), GetParam()));
    ASSERT_TRUE(ui::PumpUntil([&] { return !dlg->IsCameraOpen(); }));
    EXPECT_EQ(CurrentCamera(), nullptr);
    EXPECT_EQ(dlg->FrameBuffer(), nullptr);
    EXPECT_EQ(dlg->GetWindowText(), "");
    EXPECT_TRUE(dlg->IsDlgItemEnabled(IDC_OPEN));
    EXPECT_FALSE(dlg->IsDlgItemEnabled(IDC_SETTINGS));
    // A replug would have left and come back within twice its delay.
    ui::PumpProgramTime(2 * nimbrel::sim::kReplugDelayMs);
    EXPECT_EQ(deviceChanges.load(), 0);
    EXPECT_EQ(nimbrel::sim::ReadCounters(FiveMegapixelId())->opens, opens);
}

TEST_P(LostCamera, WithTheBoxSetIsRepluggedAndOpenedAgain) {
    // One camera on the bench: while it is away no camera is listed, and the
    // device change of its return opens it.
    StartWith(BenchContents::Empty);
    nimbrel::sim::Plug(nimbrel::FullHdModel());
    ASSERT_TRUE(ui::PumpUntil([] { return g_deviceCount == 1; }));
    dlg->CheckDlgButton(IDC_AUTO_REPLUG, BST_CHECKED);
    OpenSelectedCamera();
    const auto opens = nimbrel::sim::ReadCounters(FullHdId())->opens;
    deviceChanges = 0;
    ASSERT_TRUE(nimbrel::sim::FailCamera(FullHdId(), GetParam()));
    ASSERT_TRUE(ui::PumpUntil([&] {
        return nimbrel::sim::ReadCounters(FullHdId())->opens == opens + 1 && dlg->IsCameraOpen();
    }));
    EXPECT_EQ(deviceChanges.load(), 2);  // gone, then back
    EXPECT_EQ(dlg->CameraId(), FullHdId());
    EXPECT_EQ(dlg->GetWindowText(), "Nimbrel HD1080 [1920 x 1080]");
    WaitForFrames();
}

INSTANTIATE_TEST_SUITE_P(Codes, LostCamera, ::testing::Values(128u, 129u, 130u),
                         NumberedCase("Code"));

TEST_F(LostCamera, ReplugButtonReplugsTheSelectedCameraWithoutClosingTheOpenOne) {
    StartWith(BenchContents::Default);
    OpenSelectedCamera();  // the 5-megapixel camera
    ui::Select(*dlg, IDC_CAMERA_LIST, 1);
    deviceChanges = 0;
    ui::Click(*dlg, IDC_REPLUG);
    EXPECT_TRUE(dlg->IsCameraOpen());
    // The 1080p camera leaves and comes back; the open camera keeps streaming.
    ASSERT_TRUE(ui::PumpUntil([&] { return deviceChanges.load() == 2 && g_deviceCount == 2; }));
    EXPECT_TRUE(dlg->IsCameraOpen());
    WaitForFrames();
}

TEST_F(MainDialogTest, AClosedCameraIsOpenedAfterADeviceChangeWithTheBoxSet) {
    StartWith(BenchContents::Default);
    dlg->CheckDlgButton(IDC_AUTO_REPLUG, BST_CHECKED);
    ui::Select(*dlg, IDC_CAMERA_LIST, 1);
    OpenSelectedCamera();
    ui::Click(*dlg, IDC_OPEN);  // closed by the user
    nimbrel::CameraModel extra = nimbrel::FullHdModel();
    extra.id = u"extra-camera";
    extra.name = u"Extra";
    nimbrel::sim::Plug(extra);
    ASSERT_TRUE(ui::PumpUntil([&] { return dlg->IsCameraOpen(); }));
    EXPECT_EQ(dlg->CameraId(), FullHdId());  // the camera of the last open attempt
}

}  // namespace
