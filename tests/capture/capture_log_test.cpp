// The contact sheet of a run, chosen from a bounded set of thumbnails made
// in memory as its captures are noted.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "capture/capture_log.h"
#include "tests/support/frame_buffer.h"
#include "tests/support/image_decoders.h"

namespace {

// A long run with a few troubled captures: the sheet holds the first, the
// last and each troubled one, fills up to its limit with evenly spaced
// others, in capture order, and each thumbnail decodes at its stated size.
TEST(CaptureLog, SheetKeepsFirstLastTroubledAndEvenlySpacedOthers) {
    constexpr std::size_t kCaptures = 1000;
    const std::set<std::size_t> troubled{7, 500, 501};
    FrameBuffer frame(640, 480, 90);
    CaptureLog log;
    for (std::size_t i = 0; i < kCaptures; ++i) {
        log.Note(std::to_string(i) + ".jpg", static_cast<int>(i) + 1, troubled.count(i) > 0,
                 frame.bytes.data(), frame.header);
    }
    const std::vector<SheetEntry> sheet = log.Sheet();
    const auto entry500 = std::find_if(sheet.begin(), sheet.end(),
                                       [](const SheetEntry& e) { return e.capture == 500; });
    ASSERT_NE(entry500, sheet.end());
    EXPECT_EQ(entry500->file, "500.jpg");
    EXPECT_EQ(entry500->cycle, 501);
    EXPECT_TRUE(entry500->failed);
    EXPECT_FALSE(sheet.front().failed);

    ASSERT_EQ(sheet.size(), CaptureLog::kSheetSize);
    std::set<std::size_t> shown;
    for (const SheetEntry& entry : sheet) shown.insert(entry.capture);
    EXPECT_EQ(shown.size(), sheet.size()) << "no capture twice";
    for (std::size_t wanted :
         {std::size_t{0}, kCaptures - 1, std::size_t{7}, std::size_t{500}, std::size_t{501}}) {
        EXPECT_TRUE(shown.count(wanted)) << wanted;
    }
    EXPECT_TRUE(std::is_sorted(
        sheet.begin(), sheet.end(),
        [](const SheetEntry& a, const SheetEntry& b) { return a.capture < b.capture; }));
    // Evenly spaced: no gap between neighbours far beyond the even share.
    std::size_t widest = 0;
    for (std::size_t i = 1; i < sheet.size(); ++i) {
        widest = std::max(widest, sheet[i].capture - sheet[i - 1].capture);
    }
    EXPECT_LE(widest, 3 * kCaptures / CaptureLog::kSheetSize);

    const Thumbnail& thumb = sheet.front().thumbnail;
    EXPECT_EQ(thumb.width, 128);
    EXPECT_EQ(thumb.height, 96);
    const DecodedImage decoded = DecodeJpeg(thumb.jpeg);
    EXPECT_EQ(decoded.width, thumb.width);
    EXPECT_EQ(decoded.height, thumb.height);
}

// A capture that could not be named is still on the sheet, as failed.
TEST(CaptureLog, NotesACaptureWithoutAName) {
    FrameBuffer frame(64, 48, 0);
    CaptureLog log;
    log.Note("", 1, true, frame.bytes.data(), frame.header);
    ASSERT_EQ(log.Sheet().size(), 1u);
    EXPECT_EQ(log.Sheet()[0].file, "");
    EXPECT_TRUE(log.Sheet()[0].failed);
}

}  // namespace
