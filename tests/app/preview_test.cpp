// The live picture stretched over the whole preview area.
#include <QImage>
#include <cstdlib>

#include "main_dialog_fixture.h"
#include "platform/preview_surface.h"

namespace {

using nimbrel::sim::BenchContents;

QRgb FramePixel(const CQuorvaneDlg& dlg, int width, int height, int x, int yFromTop) {
    const std::uint8_t* p = dlg.FrameBuffer() +
                            static_cast<std::size_t>(height - 1 - yFromTop) * DibStride(width) +
                            3 * x;
    return qRgb(p[2], p[1], p[0]);
}

const QImage& PreviewImage(const CQuorvaneDlg& dlg) {
    return static_cast<PreviewSurface*>(dlg.GetDlgItem(IDC_PREVIEW))->Image();
}

// The preview's corners are the frame's corners: the picture fills the area,
// the right way up. Checked right after a frame was drawn, before the next pull.
void ExpectFillsThePreview(const CQuorvaneDlg& dlg, int width, int height) {
    const QImage& image = PreviewImage(dlg);
    ASSERT_EQ(image.size(), dlg.GetDlgItemRect(IDC_PREVIEW).size());
    const int w = image.width() - 1;
    const int h = image.height() - 1;
    EXPECT_EQ(image.pixel(0, 0), FramePixel(dlg, width, height, 0, 0));
    EXPECT_EQ(image.pixel(w, h),
              FramePixel(dlg, width, height, (w * width) / (w + 1), (h * height) / (h + 1)));
}

class PreviewShapes : public MainDialogTest, public ::testing::WithParamInterface<int> {};

TEST_P(PreviewShapes, FrameFillsTheWholePreviewArea) {
    StartWith(BenchContents::Default);
    ui::Select(*dlg, IDC_CAMERA_LIST, GetParam());
    OpenSelectedCamera();
    ExpectFillsThePreview(*dlg, dlg->FrameHeader().biWidth, dlg->FrameHeader().biHeight);
    // The preview area of template 102: 325 x 276 dialog units at 105, 3.
    EXPECT_EQ(dlg->GetDlgItemRect(IDC_PREVIEW), QRect(158, 5, 487, 448));
}

INSTANTIATE_TEST_SUITE_P(FourByThreeAndSixteenByNine, PreviewShapes, ::testing::Values(0, 1),
                         [](const auto& info) {
                             return std::string(info.param == 0 ? "FourByThree" : "SixteenByNine");
                         });

TEST_F(MainDialogTest, ARegionOfInterestIsDrawnWholeAtItsOwnSize) {
    StartWith(BenchContents::Default);
    OpenSelectedCamera();
    ASSERT_GE(Nimbrel_put_Roi(CurrentCamera(), 0, 0, 640, 480), 0);
    WaitForFrames(4);
    // The buffer keeps the live size; the frame in it is the region's.
    EXPECT_EQ(dlg->FrameHeader().biWidth, 2592);
    ExpectFillsThePreview(*dlg, 640, 480);
}

TEST_F(MainDialogTest, Screenshot) {
    const char* dir = std::getenv("QUORVANE_SCREENSHOT_DIR");
    if (!dir) GTEST_SKIP() << "set QUORVANE_SCREENSHOT_DIR to write screenshots";
    StartWith(BenchContents::Default);
    OpenSelectedCamera();
    WaitForFrames(3);
    ui::HandlePosted();
    EXPECT_TRUE(dlg->Widget()->grab().save(QString::fromUtf8(dir) + "/main_dialog.png"));
}

}  // namespace
