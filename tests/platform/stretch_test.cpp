#include <gtest/gtest.h>
#include <memory>
#include <vector>

#include "platform/stretch.h"
#include "platform/wintypes.h"
#include "tests/support/case_names.h"

namespace {

// A bottom-up 24-bit picture in a buffer of exactly stride x height bytes, so
// that any read past the end is caught by the sanitizers.
struct Bitmap {
    Bitmap(int w, int h)
        : width(w), height(h), stride(DibStride(w)), bytes(new std::uint8_t[stride * h]) {
        std::fill(bytes.get(), bytes.get() + stride * h, std::uint8_t{0xEE});  // padding marker
    }
    // Pixel (x, y) with y counted from the top of the picture.
    void Set(int x, int y, std::uint32_t rgb) {
        std::uint8_t* p = bytes.get() + static_cast<std::size_t>(height - 1 - y) * stride + 3 * x;
        p[0] = rgb & 0xFF;
        p[1] = (rgb >> 8) & 0xFF;
        p[2] = (rgb >> 16) & 0xFF;
    }
    StretchSource Source() const { return {bytes.get(), width, height, stride}; }
    int width, height;
    std::size_t stride;
    std::unique_ptr<std::uint8_t[]> bytes;
};

std::vector<std::uint32_t> Stretch(const Bitmap& b, int w, int h) {
    std::vector<std::uint32_t> out(static_cast<std::size_t>(w * h));
    StretchBottomUpBgr(b.Source(), {out.data(), w, h, static_cast<std::size_t>(w)});
    return out;
}

TEST(Stretch, DrawsABottomUpPictureTheRightWayUp) {
    Bitmap b(2, 2);
    b.Set(0, 0, 0xFFFFFF);  // top row white
    b.Set(1, 0, 0xFFFFFF);
    b.Set(0, 1, 0x000000);  // bottom row black
    b.Set(1, 1, 0x000000);
    const auto out = Stretch(b, 4, 4);
    for (int x = 0; x < 4; ++x) {
        EXPECT_EQ(out[x], 0xFFFFFFFFu) << "top row";
        EXPECT_EQ(out[12 + x], 0xFF000000u) << "bottom row";
    }
}

TEST(Stretch, KeepsColourChannelsInPlace) {
    Bitmap b(1, 1);
    b.Set(0, 0, 0x123456);
    EXPECT_EQ(Stretch(b, 3, 2), std::vector<std::uint32_t>(6, 0xFF123456u));
}

class StretchWidths : public ::testing::TestWithParam<int> {};

TEST_P(StretchWidths, NeverReadsThePaddingAsPixels) {
    const int w = GetParam();
    Bitmap b(w, 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < w; ++x) b.Set(x, y, x == w - 1 ? 0x00FF00 : 0x0000FF);
    const auto out = Stretch(b, w, 3);  // one to one: the last column is the last pixel
    for (int y = 0; y < 3; ++y) {
        EXPECT_EQ(out[static_cast<std::size_t>(y * w + w - 1)], 0xFF00FF00u);
        EXPECT_EQ(out[static_cast<std::size_t>(y * w)], 0xFF0000FFu);
    }
}

INSTANTIATE_TEST_SUITE_P(Widths, StretchWidths, ::testing::Values(641, 640, 3, 2),
                         NumberedCase("Width"));

TEST(Stretch, ShrinksAndEnlargesByNearestNeighbour) {
    Bitmap b(4, 1);
    for (int x = 0; x < 4; ++x) b.Set(x, 0, static_cast<std::uint32_t>(x + 1));
    EXPECT_EQ(Stretch(b, 2, 1), (std::vector<std::uint32_t>{0xFF000001u, 0xFF000003u}));
    EXPECT_EQ(Stretch(b, 8, 1)[7], 0xFF000004u);
}

}  // namespace
