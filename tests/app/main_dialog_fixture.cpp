#include "main_dialog_fixture.h"

#include "platform/clock_testing.h"

std::u16string FiveMegapixelId() {
    return nimbrel::ColourFiveMegapixelModel().id;
}
std::u16string FullHdId() {
    return nimbrel::FullHdModel().id;
}

void MainDialogTest::SetUp() {
    SetProgramClockSpeedup(20);
    ResetCoordinationState();
}

void MainDialogTest::TearDown() {
    dlg.reset();
    nimbrel::sim::ResetBench();
    SetProgramClockSpeedup(1);
}

void MainDialogTest::StartWith(nimbrel::sim::BenchContents contents) {
    nimbrel::sim::ResetBench(contents);
    ui::HandlePosted();  // device changes of the reset reach no dialog yet
    dlg = std::make_unique<CQuorvaneDlg>();
    dlg->Create();
}

void MainDialogTest::OpenSelectedCamera() {
    ASSERT_TRUE(ui::Click(*dlg, IDC_OPEN));
    ASSERT_TRUE(dlg->IsCameraOpen());
    WaitForFrames();
}

void MainDialogTest::WaitForFrames(int frames) {
    const std::u16string id = dlg->CameraId();
    const auto start = nimbrel::sim::ReadCounters(id)->framesPulled;
    ASSERT_TRUE(ui::PumpUntil(
        [&] { return nimbrel::sim::ReadCounters(id)->framesPulled >= start + frames; }));
}
