#include "capture/black_frame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <numeric>
#include <ostream>
#include <random>
#include <string>

#include "tests/support/frame_buffer.h"

namespace black_rows {
// Names the implementation in test output.
void PrintTo(const Implementation& implementation, std::ostream* out) {
    *out << implementation.name;
}
}  // namespace black_rows

namespace {

// The rule pixel by pixel, stopping as soon as the count passes the threshold.
bool ReferenceIsBlack(const FrameBuffer& frame) {
    const long long width = frame.Width();
    const long long height = frame.Height();
    if (width <= 0 || height <= 0) return false;
    const long long threshold = width * height / 2;
    long long count = 0;
    for (long long r = 0; r < height; ++r) {
        for (long long x = 0; x < width; ++x) {
            const std::uint8_t* p = frame.bytes.data() + r * frame.stride + 3 * x;
            if (p[0] == 0 && p[1] == 0 && p[2] == 0 && ++count > threshold) return true;
        }
    }
    return false;
}

struct BlackCase {
    std::string name;
    int width;
    int height;
    std::function<void(FrameBuffer&)> paint;  // starts from a frame of all 0x80 bytes
    bool black;
};

// Makes the first `count` pixels in memory order black.
std::function<void(FrameBuffer&)> FirstBlack(int count) {
    return [count](FrameBuffer& frame) {
        for (int i = 0; i < count; ++i) frame.Set(i % frame.Width(), i / frame.Width(), 0, 0, 0);
    };
}

void AllZero(FrameBuffer& frame) {
    std::fill(frame.bytes.begin(), frame.bytes.end(), 0);
}

// Two of every pixel's three bytes are zero, the nonzero one moving from pixel to pixel.
void TwoZeroBytesEach(FrameBuffer& frame) {
    AllZero(frame);
    for (int y = 0; y < frame.Height(); ++y) {
        for (int x = 0; x < frame.Width(); ++x) frame.Pixel(x, y)[(x + y) % 3] = 1;
    }
}

void HalfBlackZeroPadding(FrameBuffer& frame) {
    FirstBlack(frame.Width() * frame.Height() / 2)(frame);
    frame.FillPadding(0);
}

class BlackFrameRule : public ::testing::TestWithParam<BlackCase> {};

TEST_P(BlackFrameRule, GivesTheVerdict) {
    const BlackCase& c = GetParam();
    FrameBuffer frame(c.width, c.height, 0x80);
    c.paint(frame);
    EXPECT_EQ(IsBlackFrame(frame.bytes.data(), frame.header), c.black);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BlackFrameRule,
    ::testing::Values(BlackCase{"OnePixelZero", 1, 1, FirstBlack(1), true},
                      BlackCase{"OnePixelNotZero", 1, 1, FirstBlack(0), false},
                      BlackCase{"TwoOfFourAtThreshold", 2, 2, FirstBlack(2), false},
                      BlackCase{"ThreeOfFour", 2, 2, FirstBlack(3), true},
                      // 33 x 2: two full 16-pixel blocks and a tail in each row; threshold 33.
                      BlackCase{"HalfOfWideRows", 33, 2, FirstBlack(33), false},
                      BlackCase{"OneMoreThanHalfOfWideRows", 33, 2, FirstBlack(34), true},
                      BlackCase{"AllZero1x1", 1, 1, AllZero, true},
                      BlackCase{"AllZero16x1", 16, 1, AllZero, true},
                      BlackCase{"AllZero17x3", 17, 3, AllZero, true},
                      BlackCase{"AllZero641x5", 641, 5, AllZero, true},
                      BlackCase{"AllZero640x480", 640, 480, AllZero, true},
                      BlackCase{"ZeroBytesNeverAWholePixel641", 641, 4, TwoZeroBytesEach, false},
                      BlackCase{"ZeroBytesNeverAWholePixel48", 48, 2, TwoZeroBytesEach, false},
                      // Exactly half black and three zero padding bytes a row, which would tip
                      // the verdict if they were counted as a pixel.
                      BlackCase{"ZeroPaddingIsNotAPixel", 3, 2, HalfBlackZeroPadding, false},
                      BlackCase{"ZeroPaddingIsNotAPixelWide", 19, 2, HalfBlackZeroPadding, false},
                      BlackCase{"WidthZero", 0, 4, AllZero, false},
                      BlackCase{"HeightZero", 4, 0, AllZero, false}),
    [](const ::testing::TestParamInfo<BlackCase>& info) { return info.param.name; });

TEST(BlackFrameRule, NoPixelsAndNoBufferIsNotBlack) {
    BITMAPINFOHEADER header{};
    header.biBitCount = 24;
    EXPECT_FALSE(IsBlackFrame(nullptr, header));
}

// Runs IsBlackFrame with one row-counting implementation, the fastest again after.
class BlackRowImplementation : public ::testing::TestWithParam<black_rows::Implementation> {
protected:
    void SetUp() override {
        if (!GetParam().runsHere()) GTEST_SKIP() << "this processor lacks " << GetParam().name;
        UseBlackRowCounterForTesting(GetParam().count);
    }
    void TearDown() override { UseBlackRowCounterForTesting(nullptr); }
};

// The block-wise count must agree with the pixel-by-pixel rule on all row lengths,
// near the threshold, with partly zero pixels and random padding.
TEST_P(BlackRowImplementation, AgreesWithPixelByPixelCount) {
    std::mt19937 rng(20240131);
    std::uniform_int_distribution<int> byte(0, 255);
    for (int round = 0; round < 1000; ++round) {
        // Every width from 1 to 200, odd and even, and now and then a wide row.
        const int width =
            std::uniform_int_distribution<int>(1, 200)(rng) + (round % 10 == 0 ? 541 : 0);
        const int height = std::uniform_int_distribution<int>(1, 12)(rng);
        const long long pixels = static_cast<long long>(width) * height;
        FrameBuffer frame(width, height);
        for (auto& b : frame.bytes) b = static_cast<std::uint8_t>(byte(rng) < 128 ? 0 : byte(rng));
        // Make the black count land at, just under or just over the threshold.
        std::vector<int> order(static_cast<std::size_t>(pixels));
        std::iota(order.begin(), order.end(), 0);
        std::shuffle(order.begin(), order.end(), rng);
        const long long wanted = std::clamp<long long>(
            pixels / 2 + std::uniform_int_distribution<int>(-2, 2)(rng), 0, pixels);
        for (long long i = 0; i < pixels; ++i) {
            const int index = order[static_cast<std::size_t>(i)];
            std::uint8_t* p = frame.Pixel(index % width, index / width);
            if (i < wanted) {
                p[0] = p[1] = p[2] = 0;
            } else if (p[0] == 0 && p[1] == 0 && p[2] == 0) {
                p[i % 3] = 1;
            }
        }
        ASSERT_EQ(IsBlackFrame(frame.bytes.data(), frame.header), ReferenceIsBlack(frame))
            << width << "x" << height << " with " << wanted << " black";
    }
}

// A lone black pixel at every position of a row, and a lone non-black one in a
// black row, each at each of the first bytes of its pixel: every lane of every
// block judges its own pixel and no other.
TEST_P(BlackRowImplementation, JudgesEachPixelByItsOwnBytes) {
    // 192: whole blocks of every size, the last one ending the row; 200: a tail.
    for (const int width : {192, 200}) {
        for (int x = 0; x < width; ++x) {
            FrameBuffer lone(width, 1, 0x80);
            lone.Set(x, 0, 0, 0, 0);
            const auto row = static_cast<const std::uint8_t*>(lone.bytes.data());
            ASSERT_EQ(GetParam().count(row, width), 1) << "black pixel " << x << " of " << width;
            for (int byteOfPixel = 0; byteOfPixel < 3; ++byteOfPixel) {
                FrameBuffer dark(width, 1, 0);
                dark.Pixel(x, 0)[byteOfPixel] = 1;
                const auto darkRow = static_cast<const std::uint8_t*>(dark.bytes.data());
                ASSERT_EQ(GetParam().count(darkRow, width), width - 1)
                    << "lit byte " << byteOfPixel << " of pixel " << x << " of " << width;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(AllOfThisBuild, BlackRowImplementation,
                         ::testing::ValuesIn(black_rows::Implementations()),
                         [](const ::testing::TestParamInfo<black_rows::Implementation>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
