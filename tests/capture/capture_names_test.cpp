#include "capture/capture_names.h"

#include <gtest/gtest.h>

#include "tests/support/temp_dir.h"

namespace {

constexpr SYSTEMTIME kMoment{2024, 1, 3, 31, 14, 5, 9, 7};  // 2024-01-31 14:05:09.007

TEST(CaptureNames, FollowThePatterns) {
    EXPECT_EQ(FormatCaptureName(3, 1920, 1080, kMoment), "3_1920x1080_20240131_140509_007.jpg");
    EXPECT_EQ(FormatTriggerName(kMoment), "20240131_140509_007.jpg");
    EXPECT_EQ(FormatTestStillName(0, 1280, 960, 2592, 1944), "0_1280x960_2592x1944.jpg");
    EXPECT_EQ(FormatSnapName(2), "quorvane_2.jpg");
}

TEST(CaptureNames, FolderIsJoinedAsItStands) {
    EXPECT_EQ(JoinOutputPath("/opt/q/ResTest_100%d_20240131140509", "0_1x1.jpg"),
              "/opt/q/ResTest_100%d_20240131140509/0_1x1.jpg");
}

TEST(CaptureNames, SameMillisecondGetsTheNextFreeSuffix) {
    TempDir dir;
    const std::string path = dir / FormatTriggerName(kMoment);
    EXPECT_EQ(UniqueCapturePath(path), path);
    WriteBytes(path, "first");
    EXPECT_EQ(UniqueCapturePath(path), dir / "20240131_140509_007_1.jpg");
    WriteBytes(dir / "20240131_140509_007_1.jpg", "second");
    EXPECT_EQ(UniqueCapturePath(path), dir / "20240131_140509_007_2.jpg");
}

TEST(CaptureNames, SnapNumberSkipsFilesAnEarlierRunLeft) {
    TempDir dir;
    ScopedCurrentDir inDir(dir.Path());
    EXPECT_EQ(NextFreeSnapNumber(1), 2);  // the first snap of a run is number 2
    for (int n : {2, 3, 5}) WriteBytes(FormatSnapName(n), "earlier snap");
    EXPECT_EQ(NextFreeSnapNumber(1), 4);
    EXPECT_EQ(NextFreeSnapNumber(4), 6);
}

}  // namespace
