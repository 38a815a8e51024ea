// The "Test" sheet: its pages, how the main dialog opens it, and closing it
// while a stopped worker still waits.
#include <typeinfo>

#include "camera/camera_globals.h"
#include "camtests/bit_depth_test_page.h"
#include "camtests/res_test_page.h"
#include "camtests/roi_test_page.h"
#include "camtests/snap_res_test_page.h"
#include "camtests/snap_test_page.h"
#include "camtests/trigger_test_page.h"
#include "capture/coordination.h"
#include "platform/clock.h"
#include "platform/clock_testing.h"
#include "platform/testing/ui_driver.h"
#include "test_sheet_fixture.h"

namespace camtests_test {
namespace {

struct Tab {
    const char* caption;
    const std::type_info& pageClass;
};

TEST_F(TestSheetTest, SevenPagesInTabOrderFirstSelected) {
    const Tab tabs[] = {
        {"Still Snap & Resolution Test", typeid(CSnapResTestPropertyPage)},
        {"ROI Test", typeid(CROITestPropertyPage)},
        {"Resolution Test", typeid(CResTestPropertyPage)},
        {"Still Snap Test", typeid(CSnapTestPropertyPage)},
        {"Bitdepth Test", typeid(CBitDepthTestPropertyPage)},
        {"Open/Close Test", typeid(COpenCloseTestPropertyPage)},
        {"Trigger Test", typeid(CTriggerTestPropertyPage)},
    };
    CTestPropertySheet sheet(QStringLiteral("Test"), nullptr, 0);
    sheet.Create();
    EXPECT_EQ(sheet.GetWindowText(), "Test");
    EXPECT_EQ(sheet.GetActiveIndex(), 0);
    ASSERT_EQ(sheet.GetPageCount(), 7);
    for (int i = 0; i < 7; ++i) {
        SCOPED_TRACE(tabs[i].caption);
        EXPECT_EQ(sheet.GetTabCaption(i), tabs[i].caption);
        CPropertyPage* tabPage = sheet.GetPage(i);
        EXPECT_EQ(typeid(*tabPage), tabs[i].pageClass);
    }
}

// Opened by the main dialog's "Test" button; a run is stopped while its
// worker waits for a frame that never comes, and the sheet is closed at once.
// The worker gives up without waiting out its time limit, lowers its
// request, asks for nothing more, and the dialog goes on.
TEST_F(TestSheetTest, ClosingAfterStopEndsTheWaitingWorkerAtOnce) {
    SetProgramClockSpeedup(1);  // the 10 s limit is then 10 s of real time
    std::uint64_t closedAt = 0;
    bool sawSheet = false;
    ui::RunInNextModalLoop([&](CWnd* modal) {
        auto* shown = dynamic_cast<CTestPropertySheet*>(modal);
        ASSERT_NE(shown, nullptr);
        sawSheet = true;
        EXPECT_EQ(shown->GetWindowText(), "Test");
        EXPECT_EQ(shown->GetActiveIndex(), 0);
        shown->SetActivePage(kOpenCloseTab);
        page = dynamic_cast<CTestPage*>(shown->GetPage(kOpenCloseTab));
        ASSERT_NE(page, nullptr);
        ASSERT_TRUE(nimbrel::sim::SetFault(BenchCameraId(), nimbrel::sim::Fault::NoDelivery, true));
        StartRun(3);
        ASSERT_TRUE(ui::PumpUntil([] { return g_captureRequest.load(); }));
        ASSERT_TRUE(ui::Click(*page, kStartButton));  // Stop
        EXPECT_TRUE(page->HasWorker());
        closedAt = ProgramClockMs();
        ui::PressCloseBox(*shown);
        EXPECT_FALSE(shown->Widget()->isVisible());
    });
    ASSERT_TRUE(ui::Click(*dlg, IDC_TEST));  // returns once the sheet is destroyed
    const std::uint64_t gone = ProgramClockMs();
    const auto opensBefore = nimbrel::sim::ReadCounters(BenchCameraId())->opens;
    page = nullptr;
    ASSERT_TRUE(sawSheet);
    EXPECT_LT(gone - closedAt, 5000u) << "the worker waited out its time limit";
    EXPECT_FALSE(g_captureRequest.load());
    ui::HandlePosted();
    EXPECT_EQ(nimbrel::sim::ReadCounters(BenchCameraId())->opens, opensBefore);
    EXPECT_TRUE(dlg->IsCameraOpen());
    EXPECT_TRUE(boxes.empty());
}

}  // namespace
}  // namespace camtests_test

namespace camtests_test {
namespace {

// Closing the sheet while a run is in its pause: the page's destruction ends
// the worker at once instead of waiting out the pause.
struct ClosingCase {
    const char* name;
    int tab;
    bool (*pausing)(const std::u16string& camera);  // the worker is in a pause now or soon
};

void PrintTo(const ClosingCase& c, std::ostream* os) { *os << c.name; }

class ClosingDuringARun : public TestSheetTest, public ::testing::WithParamInterface<ClosingCase> {
protected:
    nimbrel::CameraModel Camera() const override {
        nimbrel::CameraModel model = BenchCamera();
        model.maxBitDepth = 12;
        return model;
    }
    unsigned Speedup() const override { return 1; }  // a pause is then a second of real time
};

TEST_P(ClosingDuringARun, EndsTheWorkerAtOnce) {
    ShowPage(GetParam().tab);
    StartRun(5);
    const std::u16string camera = CameraId();
    ASSERT_TRUE(ui::PumpUntil([&] { return GetParam().pausing(camera); }));
    const std::uint64_t closing = ProgramClockMs();
    page = nullptr;
    sheet.reset();
    EXPECT_LT(ProgramClockMs() - closing, 900u) << "the worker waited out its pause";
    EXPECT_TRUE(boxes.empty());
    EXPECT_TRUE(dlg->IsCameraOpen());
}

INSTANTIATE_TEST_SUITE_P(
    Tests, ClosingDuringARun,
    ::testing::Values(
        ClosingCase{"Resolution", kResTab,
                    [](const std::u16string&) { return !FilesIn(g_outputDir).empty(); }},
        ClosingCase{"Bitdepth", kBitDepthTab,
                    [](const std::u16string& camera) {
                        return !nimbrel::sim::OptionWrites(camera, 6).empty();
                    }}),
    [](const ::testing::TestParamInfo<ClosingCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace camtests_test
