// Runs of the response test through its page: on a healthy camera the box
// says only its sentence, every setting is back as it was and each step saved
// one capture; each fault that breaks a setting gives its own box line, and
// each control the camera lacks its not-tested line.
#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QPixmap>
#include <QStringList>
#include <string>
#include <vector>

#include "camera/camera_globals.h"
#include "platform/testing/ui_driver.h"
#include "records/run_record.h"
#include "records/run_words.h"
#include "test_sheet_fixture.h"

namespace camtests_test {
namespace {

struct ResponseCase {
    const char* name;
    std::vector<nimbrel::sim::Fault> faults;
    // The box's lines after its sentence, each told by how it begins.
    std::vector<const char*> lineStarts;
};

void PrintTo(const ResponseCase& c, std::ostream* os) {
    *os << c.name;
}

// One response run of one cycle from the page, on the fast bench camera
// unless a test picks another.
class ResponsePageTest : public TestSheetTest {
protected:
    nimbrel::CameraModel Camera() const override { return FastBenchCamera(); }
    // The box's lines after its sentence; the page keeps the run's record.
    void RunOnce(QStringList& lines) {
        UseFixedSecond();
        ShowPage(kResponseTab);
        StartRun(1);
        ASSERT_TRUE(WaitForBox());
        ASSERT_TRUE(WaitUntilIdle());
        lines = boxes[0].text.split('\n');
        EXPECT_EQ(lines.takeFirst(), "Response test completed.");
        ASSERT_NE(page->Record(), nullptr);
    }
};

class ResponseRun : public ResponsePageTest, public ::testing::WithParamInterface<ResponseCase> {};

TEST_P(ResponseRun, SaysWhatEachSettingDidToThePicture) {
    const ResponseCase& c = GetParam();
    const HNimbrel camera = CurrentCamera();
    ASSERT_GE(Nimbrel_put_ExpoTime(camera, 20000), 0);
    ASSERT_GE(Nimbrel_put_ExpoAGain(camera, 150), 0);
    for (nimbrel::sim::Fault fault : c.faults) {
        ASSERT_TRUE(nimbrel::sim::SetFault(CameraId(), fault, true));
    }
    QStringList lines;
    ASSERT_NO_FATAL_FAILURE(RunOnce(lines));
    // The curves of the last sweep only inform: they come last.
    QStringList notes;
    for (const Note& note : page->Record()->notes) {
        if (note.kind == NoteKind::kTestFinding) notes << NoteWords(note);
    }
    ASSERT_EQ(notes.size(), 2);
    EXPECT_TRUE(notes[0].startsWith("Exposure levels in sweep 1: ")) << notes[0].toStdString();
    EXPECT_TRUE(notes[0].contains("; below saturation R squared ")) << notes[0].toStdString();
    EXPECT_TRUE(notes[1].startsWith("Gain levels in sweep 1: ")) << notes[1].toStdString();
    EXPECT_EQ(lines.mid(lines.size() - 2), notes);
    lines = lines.mid(0, lines.size() - 2);
    EXPECT_EQ(boxes[0].label, "1/1");
    ASSERT_EQ(lines.size(), static_cast<qsizetype>(c.lineStarts.size()))
        << boxes[0].text.toStdString();
    for (std::size_t i = 0; i < c.lineStarts.size(); ++i) {
        EXPECT_TRUE(lines[static_cast<qsizetype>(i)].startsWith(QString::fromUtf8(c.lineStarts[i])))
            << lines[static_cast<qsizetype>(i)].toStdString();
    }
    EXPECT_NE(page->Record()->ending, RunEnding::kNothingToTest);

    // Every setting is back as it was; auto exposure stays off as it was.
    for (nimbrel::sim::Fault fault : c.faults) nimbrel::sim::SetFault(CameraId(), fault, false);
    unsigned us = 0;
    unsigned short gain = 0;
    int autoExposure = 1;
    EXPECT_GE(Nimbrel_get_ExpoTime(camera, &us), 0);
    EXPECT_GE(Nimbrel_get_ExpoAGain(camera, &gain), 0);
    EXPECT_GE(Nimbrel_get_AutoExpoEnable(camera, &autoExposure), 0);
    EXPECT_EQ(us, 20000u);
    if (c.faults.empty()) {
        EXPECT_EQ(gain, 150);
    }
    EXPECT_EQ(autoExposure, 0);

    // One capture per step of each sweep.
    const std::set<std::string> files = FilesIn(FolderOfFixedSecond());
    EXPECT_EQ(files.size(), 16u);
    EXPECT_TRUE(files.contains("1_exposure_100.jpg"));
    EXPECT_TRUE(files.contains("1_gain_500.jpg"));
}

INSTANTIATE_TEST_SUITE_P(
    Faults, ResponseRun,
    ::testing::Values(
        ResponseCase{"Healthy", {}, {}},
        ResponseCase{"ExposureIgnored",
                     {nimbrel::sim::Fault::ExposureIgnored},
                     {"Exposure from 100 us to 333333 us moved the level by only "}},
        ResponseCase{"WbSwapped",
                     {nimbrel::sim::Fault::WbSwapped},
                     {"White balance from 6503 K to 9003 K did not raise the red-to-green ratio",
                      "White balance from 6503 K to 4003 K did not raise the blue-to-green ratio"}},
        ResponseCase{"GainReadbackOff",
                     {nimbrel::sim::Fault::GainReadbackOff},
                     {"Gain read back 90 instead of 100 in sweep 1."}}),
    [](const ::testing::TestParamInfo<ResponseCase>& info) {
        return std::string(info.param.name);
    });

// A camera without some of the controls: the box names each one it lacks,
// nothing else fails, and the run is "not tested" only when it lacks them all.
struct LackingCase {
    const char* name;
    nimbrel::CameraModel (*camera)();
    std::vector<const char*> notTested;  // the box's lines of the controls not tested
    RunOutcome outcome;
    RunEnding ending;
    int exitStatus;
};

void PrintTo(const LackingCase& c, std::ostream* os) {
    *os << c.name;
}

class ResponseLacking : public ResponsePageTest, public ::testing::WithParamInterface<LackingCase> {
protected:
    nimbrel::CameraModel Camera() const override { return GetParam().camera(); }
};

TEST_P(ResponseLacking, NamesTheControlsNotTested) {
    const LackingCase& c = GetParam();
    QStringList lines;
    ASSERT_NO_FATAL_FAILURE(RunOnce(lines));
    QStringList expected;
    for (const char* line : c.notTested) expected << QString::fromUtf8(line);
    EXPECT_EQ(lines.filter(": not tested, as the camera offers no such control."), expected)
        << boxes[0].text.toStdString();
    const RunRecord& record = *page->Record();
    EXPECT_TRUE(record.troubles.empty()) << boxes[0].text.toStdString();
    EXPECT_EQ(record.Outcome(), c.outcome);
    EXPECT_EQ(record.ending, c.ending);
    EXPECT_EQ(record.ExitStatus(), c.exitStatus);
}

INSTANTIATE_TEST_SUITE_P(
    Cameras, ResponseLacking,
    ::testing::Values(LackingCase{"NoControls",
                                  BenchCameraWithoutControls,
                                  {"Exposure: not tested, as the camera offers no such control.",
                                   "Gain: not tested, as the camera offers no such control.",
                                   "White balance: not tested, as the camera offers no such "
                                   "control."},
                                  RunOutcome::kNotTested,
                                  RunEnding::kNothingToTest,
                                  3},
                      LackingCase{"NoGain",
                                  [] {
                                      nimbrel::CameraModel model = FastBenchCamera();
                                      model.gainControl = false;
                                      return model;
                                  },
                                  {"Gain: not tested, as the camera offers no such control."},
                                  RunOutcome::kPassed,
                                  RunEnding::kCompleted,
                                  0}),
    [](const ::testing::TestParamInfo<LackingCase>& info) { return std::string(info.param.name); });

// Pictures of the page during a sweep and of the box of a camera whose colour
// gains are swapped, for the documentation; only when QUORVANE_SCREENSHOT_DIR
// names a folder.
TEST_F(TestSheetTest, ScreenshotsOfAResponseRunAndItsBox) {
    const QString dir = qEnvironmentVariable("QUORVANE_SCREENSHOT_DIR");
    if (dir.isEmpty()) GTEST_SKIP() << "QUORVANE_SCREENSHOT_DIR not set";
    ASSERT_TRUE(QDir().mkpath(dir));
    ASSERT_TRUE(nimbrel::sim::SetFault(CameraId(), nimbrel::sim::Fault::WbSwapped, true));
    UseFixedSecond();
    ShowPage(kResponseTab);
    StartRun(2);
    ASSERT_TRUE(ui::PumpUntil([&] { return Label() == "1/2"; }));
    ui::HandlePosted();
    const QString running = QDir(dir).filePath("response_test_running.png");
    EXPECT_TRUE(sheet->Widget()->grab().save(running)) << running.toStdString();
    ASSERT_TRUE(WaitForBox());
    ASSERT_TRUE(WaitUntilIdle());
    QMessageBox box(QMessageBox::Information, QApplication::applicationName(), boxes[0].text,
                    QMessageBox::Ok);
    box.show();
    ui::HandlePosted();
    EXPECT_TRUE(box.grab().save(QDir(dir).filePath("response_test_completion_box.png")));
    box.close();
}

}  // namespace
}  // namespace camtests_test
