// Pictures of the five pages for the documentation. Written only when
// QUORVANE_SCREENSHOT_DIR names a folder; otherwise the test does nothing.
#include <QDir>
#include <QPixmap>

#include "settings_fixture.h"

namespace settings_test {
namespace {

using Screenshots = SettingsTest;

TEST_F(Screenshots, OfEachSettingsPage) {
    const QString dir = qEnvironmentVariable("QUORVANE_SCREENSHOT_DIR");
    if (dir.isEmpty()) GTEST_SKIP() << "QUORVANE_SCREENSHOT_DIR not set";
    ASSERT_TRUE(QDir().mkpath(dir));

    nimbrel::CameraModel model = FiveMegapixel();
    model.autoExposure = false;
    OpenCamera(model);
    CSettingPropertySheet& sheet = ShowSheet(kPreviewSnap);
    const char* names[] = {"preview_snap", "exposure_gain", "white_balance", "sampling",
                           "bitdepth"};
    for (int i = 0; i < sheet.GetPageCount(); ++i) {
        sheet.SetActivePage(i);
        Settle();
        const QString path = QDir(dir).filePath(QStringLiteral("settings_%1.png").arg(names[i]));
        EXPECT_TRUE(sheet.Widget()->grab().save(path)) << path.toStdString();
    }
}

}  // namespace
}  // namespace settings_test
