// Requests that test threads and the Preview & Snap page post to the main dialog.
#include "main_dialog_fixture.h"

namespace {

using nimbrel::sim::BenchContents;
using nimbrel::sim::Fault;

TEST_F(MainDialogTest, ResolutionRequestAtTheCurrentIndexNeitherStopsNorRestarts) {
    StartWith(BenchContents::Default);
    OpenSelectedCamera();
    const std::uint8_t* buffer = dlg->FrameBuffer();
    // A stop would now fail and the request with it.
    nimbrel::sim::SetFault(FiveMegapixelId(), Fault::StopFails, true);
    EXPECT_EQ(dlg->SendMessage(WM_REQ_RESOLUTION, 0), 0);
    EXPECT_TRUE(g_resolutionDone.load());
    EXPECT_EQ(dlg->FrameBuffer(), buffer);
    WaitForFrames();
}

TEST_F(MainDialogTest, ResolutionRequestAtAnotherIndexRestartsAtTheNewSize) {
    StartWith(BenchContents::Default);
    OpenSelectedCamera();
    EXPECT_EQ(dlg->SendMessage(WM_REQ_RESOLUTION, 2), 0);
    EXPECT_TRUE(g_resolutionDone.load());
    unsigned index = 99;
    Nimbrel_get_eSize(CurrentCamera(), &index);
    EXPECT_EQ(index, 2u);
    EXPECT_EQ(dlg->FrameHeader().biWidth, 640);
    EXPECT_EQ(dlg->FrameHeader().biHeight, 480);
    EXPECT_EQ(dlg->FrameHeader().biSizeImage, 640u * 3 * 480);
    EXPECT_EQ(dlg->GetWindowText(), "Nimbrel C5M [640 x 480]");
    WaitForFrames();
}

struct FailedRequest {
    const char* name;
    bool open;
    Fault fault;
    bool withFault;
};

class FailedResolutionRequest : public MainDialogTest,
                                public ::testing::WithParamInterface<FailedRequest> {};

TEST_P(FailedResolutionRequest, AnswersMinusOneAndLeavesTheFlagAndIndex) {
    StartWith(BenchContents::Default);
    if (GetParam().open) OpenSelectedCamera();
    if (GetParam().withFault) nimbrel::sim::SetFault(FiveMegapixelId(), GetParam().fault, true);
    EXPECT_EQ(dlg->SendMessage(WM_REQ_RESOLUTION, 1), -1);
    EXPECT_FALSE(g_resolutionDone.load());
    if (GetParam().open) {
        nimbrel::sim::SetFault(FiveMegapixelId(), GetParam().fault, false);
        unsigned index = 99;
        Nimbrel_get_eSize(CurrentCamera(), &index);
        EXPECT_EQ(index, 0u);
        EXPECT_EQ(dlg->GetWindowText(), "Nimbrel C5M [2592 x 1944]");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FailedResolutionRequest,
    ::testing::Values(FailedRequest{"NoCamera", false, Fault::StopFails, false},
                      FailedRequest{"IndexUnreadable", true, Fault::GetESizeFails, true},
                      FailedRequest{"StreamNotStoppable", true, Fault::StopFails, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MainDialogTest, ToggleRequestOpensThenClosesAndAlwaysReportsDone) {
    StartWith(BenchContents::Default);
    EXPECT_EQ(dlg->SendMessage(WM_REQ_TOGGLE), 0);
    EXPECT_TRUE(g_toggleDone.load());
    EXPECT_TRUE(dlg->IsCameraOpen());
    g_toggleDone = false;
    dlg->SendMessage(WM_REQ_TOGGLE);
    EXPECT_TRUE(g_toggleDone.load());
    EXPECT_FALSE(dlg->IsCameraOpen());
}

TEST_F(MainDialogTest, ToggleRequestWithNoCameraListedStillReportsDone) {
    StartWith(BenchContents::Empty);
    EXPECT_EQ(dlg->SendMessage(WM_REQ_TOGGLE), 0);
    EXPECT_TRUE(g_toggleDone.load());
    EXPECT_FALSE(dlg->IsCameraOpen());
}

}  // namespace
