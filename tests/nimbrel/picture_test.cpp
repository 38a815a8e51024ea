// The picture: it follows exposure, gain, white balance, sampling and bit depth;
// a covered lens or a too short exposure gives black; the frame shows it is live.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "nimbrel/sim/simulation.h"
#include "tests/support/camera_window.h"

namespace {

struct Mean {
    double b = 0, g = 0, r = 0;
};

// Mean colour over a rectangle given in fractions of the picture (x0, y0, x1, y1).
Mean RegionMean(const Picture& p, double x0, double y0, double x1, double y1) {
    Mean m;
    int n = 0;
    for (unsigned y = unsigned(y0 * p.info.height); y < unsigned(y1 * p.info.height); ++y) {
        for (unsigned x = unsigned(x0 * p.info.width); x < unsigned(x1 * p.info.width); ++x) {
            const std::uint8_t* px = p.Pixel(x, y);
            m.b += px[0];
            m.g += px[1];
            m.r += px[2];
            ++n;
        }
    }
    m.b /= n;
    m.g /= n;
    m.r /= n;
    return m;
}

Mean GreyCard(const Picture& p) {
    return RegionMean(p, 0.6, 0.6, 0.9, 0.7);
}

// Green values along one row of the picture between two fractions of its width.
std::vector<int> RowGreens(const Picture& p, double y, double x0, double x1) {
    std::vector<int> values;
    const unsigned row = unsigned(y * p.info.height);
    for (unsigned x = unsigned(x0 * p.info.width); x < unsigned(x1 * p.info.width); ++x) {
        values.push_back(p.Pixel(x, row)[1]);
    }
    return values;
}

class PictureTest : public CameraTest {
protected:
    void SetUp() override {
        CameraTest::SetUp();
        h = OpenAndStart(0, 2);  // 640 x 480
        ASSERT_GE(Nimbrel_put_AutoExpoEnable(h, 0), 0);
    }
    Picture With(unsigned exposureUs, unsigned short gain) {
        EXPECT_GE(Nimbrel_put_ExpoTime(h, exposureUs), 0);
        EXPECT_GE(Nimbrel_put_ExpoAGain(h, gain), 0);
        return NextFrame(h);
    }
    HNimbrel h = nullptr;
};

TEST_F(PictureTest, BrightnessFollowsExposureTimeAndGain) {
    const double base = With(5000, 100).MeanLuma();
    EXPECT_GT(With(20000, 100).MeanLuma(), base + 10);
    EXPECT_GT(With(5000, 400).MeanLuma(), base + 10);
}

TEST_F(PictureTest, TooShortAnExposureOrACoveredLensGivesBlack) {
    EXPECT_TRUE(With(100, 100).AllBlack());
    EXPECT_FALSE(With(10000, 100).AllBlack());
    ASSERT_TRUE(nimbrel::sim::SetFault(CameraId(0), nimbrel::sim::Fault::LensCovered, true));
    EXPECT_TRUE(NextFrame(h).AllBlack());
    ASSERT_TRUE(nimbrel::sim::SetFault(CameraId(0), nimbrel::sim::Fault::LensCovered, false));
    EXPECT_FALSE(NextFrame(h).AllBlack());
}

TEST_F(PictureTest, ColourFollowsTemperatureAndTint) {
    With(10000, 100);
    ASSERT_GE(Nimbrel_put_TempTint(h, 3000, 1000), 0);
    const Mean warm = GreyCard(NextFrame(h));
    ASSERT_GE(Nimbrel_put_TempTint(h, 12000, 1000), 0);
    const Mean cool = GreyCard(NextFrame(h));
    EXPECT_GT(cool.r - cool.b, warm.r - warm.b + 20);

    ASSERT_GE(Nimbrel_put_TempTint(h, 6503, 300), 0);
    const Mean green = GreyCard(NextFrame(h));
    ASSERT_GE(Nimbrel_put_TempTint(h, 6503, 2400), 0);
    const Mean magenta = GreyCard(NextFrame(h));
    EXPECT_GT(green.g - magenta.g, 20);
}

TEST_F(PictureTest, SkippingAliasesFineStripesThatBinningSmooths) {
    With(10000, 100);
    auto spread = [](const std::vector<int>& v) {
        return *std::max_element(v.begin(), v.end()) - *std::min_element(v.begin(), v.end());
    };
    ASSERT_GE(Nimbrel_put_Mode(h, 0), 0);
    const int binned = spread(RowGreens(NextFrame(h), 0.65, 0.05, 0.45));
    ASSERT_GE(Nimbrel_put_Mode(h, 1), 0);
    int skip = -1;
    EXPECT_GE(Nimbrel_get_Mode(h, &skip), 0);
    EXPECT_EQ(skip, 1);
    const int skipped = spread(RowGreens(NextFrame(h), 0.65, 0.05, 0.45));
    EXPECT_GT(skipped, 2 * binned + 20);
}

TEST_F(PictureTest, TheHighBitDepthShowsFinerShadowSteps) {
    With(10000, 100);
    auto levels = [&] {
        const std::vector<int> row = RowGreens(NextFrame(h), 0.5, 0.0, 1.0);
        return std::set<int>(row.begin(), row.end()).size();
    };
    ASSERT_GE(Nimbrel_put_Option(h, NIMBREL_OPTION_BITDEPTH, 0), 0);
    const std::size_t eightBit = levels();
    ASSERT_GE(Nimbrel_put_Option(h, NIMBREL_OPTION_BITDEPTH, 1), 0);
    const std::size_t high = levels();
    EXPECT_GT(high, 2 * eightBit);
}

TEST_F(PictureTest, SuccessiveFramesMoveAndAreNumbered) {
    With(10000, 100);
    const Picture a = NextFrame(h);
    const Picture b = NextFrame(h);
    EXPECT_GT(b.info.seq, a.info.seq);
    EXPECT_GT(b.info.timestamp, a.info.timestamp);
    // The top of the picture (bottom-up rows: the end of the buffer) holds the
    // moving marker and the frame number; compared byte for byte.
    auto top = [](const Picture& p) {
        const std::size_t bytes = p.info.height * 45 / 100 * p.Stride();
        return std::vector<std::uint8_t>(p.bits.end() - static_cast<std::ptrdiff_t>(bytes),
                                         p.bits.end());
    };
    EXPECT_NE(top(a), top(b)) << "marker and number change";
    const Mean ga = GreyCard(a), gb = GreyCard(b);
    EXPECT_NEAR(ga.g, gb.g, 0.5) << "the still part is the same but for its grain";
}

}  // namespace
