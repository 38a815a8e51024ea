// What the main dialog does with frames and stills that tests wait for: the
// order of its branches, the files it writes and the flags it lowers.
#include <unistd.h>
#include <QImage>
#include <QImageReader>
#include <QRegularExpression>

#include "capture/failed_captures.h"
#include "main_dialog_fixture.h"
#include "tests/support/temp_dir.h"

namespace {

using nimbrel::sim::BenchContents;

class CaptureFlow : public MainDialogTest {
protected:
    void SetUp() override {
        MainDialogTest::SetUp();
        StartWith(BenchContents::Default);
        OpenSelectedCamera();  // 2592 x 1944
        g_outputDir = folder.Path();
    }
    void TearDown() override {
        ResetCoordinationState();
        MainDialogTest::TearDown();
    }
    std::set<std::string> Matching(const char* pattern) const {
        std::set<std::string> names;
        for (const std::string& n : folder.Names())
            if (QRegularExpression(QRegularExpression::anchoredPattern(QString::fromUtf8(pattern)))
                    .match(QString::fromStdString(n))
                    .hasMatch()) {
                names.insert(n);
            }
        return names;
    }
    static QSize ImageSize(const std::string& path) {
        return QImageReader(QString::fromStdString(path)).size();
    }
    TempDir folder;
};

constexpr const char* kTriggerName = R"(\d{8}_\d{6}_\d{3}(_\d+)?\.jpg)";

TEST_F(CaptureFlow, TriggerFramesAreSavedBeforeAPendingCaptureWhichWaitsForTheTriggerToEnd) {
    g_triggerTestActive = true;
    g_captureIndex = 7;
    g_captureRequest = true;
    ASSERT_TRUE(ui::PumpUntil([&] { return Matching(kTriggerName).size() >= 3; }));
    EXPECT_TRUE(g_captureRequest.load());
    EXPECT_TRUE(Matching(R"(7_.*\.jpg)").empty());

    g_triggerTestActive = false;
    ASSERT_TRUE(ui::PumpUntil([] { return !g_captureRequest.load(); }));
    const auto captures = Matching(R"(7_2592x1944_\d{8}_\d{6}_\d{3}\.jpg)");
    ASSERT_EQ(captures.size(), 1u);
    EXPECT_EQ(ImageSize(folder / *captures.begin()), QSize(2592, 1944));
}

TEST_F(CaptureFlow, ARegionRequestTakesTheFirstFrameOfTheNewSizeAndCountsFromZero) {
    g_roiTestActive = true;
    g_roiCaptureCount = 0;
    const char* sizes[][2] = {{"640", "480"}, {"1000", "750"}};
    int n = 0;
    for (auto [w, h] : sizes) {
        g_roiCaptureDone = false;
        ASSERT_GE(Nimbrel_put_Roi(CurrentCamera(), 0, 0, std::stoi(w), std::stoi(h)), 0);
        g_roiCaptureRequest = true;  // frames of the old size may still be queued
        ASSERT_TRUE(ui::PumpUntil([] { return g_roiCaptureDone.load(); }));
        EXPECT_FALSE(g_roiCaptureRequest.load());
        const std::string pattern =
            std::to_string(n) + "_" + w + "x" + h + R"(_\d{8}_\d{6}_\d{3}\.jpg)";
        const auto files = Matching(pattern.c_str());
        ASSERT_EQ(files.size(), 1u) << pattern;
        EXPECT_EQ(ImageSize(folder / *files.begin()), QSize(std::stoi(w), std::stoi(h)));
        ++n;
    }
    EXPECT_EQ(g_roiCaptureCount, 2);
    EXPECT_EQ(folder.Names().size(), 2u);  // no frame of another size was saved
}

TEST_F(CaptureFlow, ACaptureIsJudgedForBlacknessOnlyWhenAsked) {
    struct Case {
        bool covered;
        bool check;
        bool expectBlack;
    } cases[] = {{true, true, true}, {false, true, false}, {true, false, false}};
    int index = 0;
    for (const Case& c : cases) {
        nimbrel::sim::SetFault(FiveMegapixelId(), nimbrel::sim::Fault::LensCovered, c.covered);
        WaitForFrames(2);  // frames made before the change are gone
        g_blackFrame = false;
        g_blackCheck = c.check;
        g_captureIndex = index;
        g_captureRequest = true;
        ASSERT_TRUE(ui::PumpUntil([] { return !g_captureRequest.load(); }));
        EXPECT_EQ(g_blackFrame.load(), c.expectBlack) << index;
        EXPECT_EQ(Matching((std::to_string(index) + "_.*").c_str()).size(), 1u);
        ++index;
    }
}

TEST_F(CaptureFlow, AFailedSaveIsCountedAndStillLowersTheRequest) {
    g_outputDir = folder / "missing-folder";
    g_captureRequest = true;
    ASSERT_TRUE(ui::PumpUntil([] { return !g_captureRequest.load(); }));
    EXPECT_EQ(FailedCaptures(CapturePurpose::kTestCapture), 1);
    EXPECT_TRUE(folder.Names().empty());
}

TEST_F(CaptureFlow, ATestStillIsNamedAfterLiveAndStillSizeAndReportedAfterItsFile) {
    ASSERT_EQ(dlg->SendMessage(WM_REQ_RESOLUTION, 1), 0);  // live 1280 x 960
    g_stillForTest = true;
    g_captureIndex = 0;
    g_stillDone = false;
    ASSERT_GE(Nimbrel_Snap(CurrentCamera(), 0), 0);
    ASSERT_TRUE(ui::PumpUntil([&] { return g_stillDone.load(); }));
    EXPECT_EQ(folder.Names(), std::set<std::string>{"0_1280x960_2592x1944.jpg"});
    EXPECT_EQ(ImageSize(folder / "0_1280x960_2592x1944.jpg"), QSize(2592, 1944));
}

TEST_F(CaptureFlow, AStillNoTestClaimsIsAManualSnapThatKeepsEarlierFiles) {
    TempDir cwd;
    char previous[4096];
    ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
    ASSERT_EQ(chdir(cwd.Path().c_str()), 0);
    { std::ofstream(cwd / "quorvane_2.jpg") << "left by an earlier run"; }
    g_captureRequest = false;
    g_triggerTestActive = true;  // a running test that takes no stills
    for (unsigned index : {1u, 2u}) {
        const auto stills = nimbrel::sim::ReadCounters(FiveMegapixelId())->stillsMade;
        ASSERT_GE(Nimbrel_Snap(CurrentCamera(), index), 0);
        ASSERT_TRUE(ui::PumpUntil([&] {
            return nimbrel::sim::ReadCounters(FiveMegapixelId())->stillsMade > stills &&
                   cwd.Names().size() == index + 1;
        }));
    }
    g_triggerTestActive = false;
    EXPECT_EQ(ImageSize(cwd / "quorvane_3.jpg"), QSize(1280, 960));
    EXPECT_EQ(ImageSize(cwd / "quorvane_4.jpg"), QSize(640, 480));
    std::ifstream kept(cwd / "quorvane_2.jpg");
    std::string text;
    std::getline(kept, text);
    EXPECT_EQ(text, "left by an earlier run");
    ASSERT_EQ(chdir(previous), 0);
    EXPECT_FALSE(g_stillDone.load());
}

}  // namespace
