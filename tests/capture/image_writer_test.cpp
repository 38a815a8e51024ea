#include "capture/image_writer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <set>
#include <string>

#include "tests/support/frame_buffer.h"
#include "tests/support/image_decoders.h"
#include "tests/support/temp_dir.h"

namespace {

struct Format {
    std::string name;
    std::string extension;
    std::function<DecodedImage(const std::string&)> decode;
    int tolerance;  // largest difference per byte allowed after the round trip
};

const Format kFormats[] = {
    {"Bmp", ".bmp", DecodeBmp, 0},
    {"Png", ".png", DecodePng, 0},
    {"Jpeg", ".jpg", DecodeJpeg, 48},
    {"JpegUpperCase", ".JPG", DecodeJpeg, 48},
};

class SaveImageFileFormat : public ::testing::TestWithParam<Format> {
protected:
    DecodedImage SaveAndDecode(const FrameBuffer& frame) {
        const std::string path = m_dir / ("picture" + GetParam().extension);
        EXPECT_TRUE(SaveImageFile(path, frame.bytes.data(), frame.header));
        EXPECT_EQ(m_dir.Names(), std::set<std::string>{"picture" + GetParam().extension});
        return GetParam().decode(ReadBytes(path));
    }

    TempDir m_dir;
};

TEST_P(SaveImageFileFormat, FileStartsWithTheTopRow) {
    FrameBuffer frame(2, 2);  // bottom row (first in memory) black
    for (int x = 0; x < 2; ++x) frame.Set(x, 0, 255, 255, 255);
    frame.FillPadding(0x5A);

    const DecodedImage image = SaveAndDecode(frame);
    ASSERT_TRUE(image.ok);
    ASSERT_EQ(image.width, 2);
    ASSERT_EQ(image.height, 2);
    for (int x = 0; x < 2; ++x) {
        for (int c = 0; c < 3; ++c) {
            EXPECT_GE(image.Pixel(x, 0)[c], 255 - GetParam().tolerance) << "top, x " << x;
            EXPECT_LE(image.Pixel(x, 1)[c], GetParam().tolerance) << "bottom, x " << x;
        }
    }
}

// 641 pixels make 1923 bytes in a 1924-byte row: the fill byte must not shift the
// following rows. Distinct channels and a marker column show any shift or swap.
TEST_P(SaveImageFileFormat, PaddingIsNotPartOfThePicture) {
    constexpr int kWidth = 641;
    constexpr int kHeight = 24;
    FrameBuffer frame(kWidth, kHeight);
    ASSERT_EQ(frame.stride, 1924u);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            frame.Set(x, y, static_cast<std::uint8_t>(x * 255 / (kWidth - 1)),
                      static_cast<std::uint8_t>(y * 10), x >= 600 ? 220 : 30);
        }
    }
    frame.FillPadding(0xFF);

    const DecodedImage image = SaveAndDecode(frame);
    ASSERT_TRUE(image.ok);
    ASSERT_EQ(image.width, kWidth);
    ASSERT_EQ(image.height, kHeight);
    long long totalError = 0;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            for (int c = 0; c < 3; ++c) {
                const int error = std::abs(image.Pixel(x, y)[c] - frame.Pixel(x, y)[c]);
                ASSERT_LE(error, GetParam().tolerance) << x << "," << y << " channel " << c;
                totalError += error;
            }
        }
    }
    // The lossy format must still be close on average, not only within the bound.
    EXPECT_LE(totalError, 2LL * kWidth * kHeight * 3);
}

TEST_P(SaveImageFileFormat, ReplacesAnExistingFileWithACompleteOne) {
    const std::string path = m_dir / ("picture" + GetParam().extension);
    WriteBytes(path, "an older file of the same name, much shorter than the new picture");
    FrameBuffer frame(64, 48, 0x40);

    ASSERT_TRUE(SaveImageFile(path, frame.bytes.data(), frame.header));
    EXPECT_EQ(m_dir.Names(), std::set<std::string>{"picture" + GetParam().extension});
    const DecodedImage image = GetParam().decode(ReadBytes(path));
    EXPECT_TRUE(image.ok);
    EXPECT_EQ(image.width, 64);
    EXPECT_EQ(image.height, 48);
}

TEST_P(SaveImageFileFormat, FailsWithoutLeavingAFileWhenTheFolderCannotHoldOne) {
    WriteBytes(m_dir / "plain_file", "not a folder");
    FrameBuffer frame(8, 8, 0x40);
    for (const std::string folder : {"missing", "plain_file"}) {
        EXPECT_FALSE(SaveImageFile(m_dir / (folder + "/picture" + GetParam().extension),
                                   frame.bytes.data(), frame.header))
            << folder;
    }
    EXPECT_EQ(m_dir.Names(), std::set<std::string>{"plain_file"});
}

INSTANTIATE_TEST_SUITE_P(Formats, SaveImageFileFormat, ::testing::ValuesIn(kFormats),
                         [](const ::testing::TestParamInfo<Format>& info) {
                             return info.param.name;
                         });

// libjpeg's scaling of the standard tables: quality 75 halves them, rounding.
std::vector<int> ScaledForQuality75(const int (&base)[64]) {
    // Position in the file (zigzag) -> position in the 8 x 8 block (row by row).
    static const int kZigzag[64] = {0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,
                                    12, 19, 26, 33, 40, 48, 41, 34, 27, 20, 13, 6,  7,  14, 21, 28,
                                    35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23, 30, 37, 44, 51,
                                    58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};
    std::vector<int> table;
    for (int i = 0; i < 64; ++i) {
        table.push_back(std::clamp((base[kZigzag[i]] * 50 + 50) / 100, 1, 255));
    }
    return table;
}

TEST(SaveImageFileJpeg, UsesQuality75AndHalfResolutionChroma) {
    static const int kLuminance[64] = {
        16, 11, 10, 16, 24,  40,  51,  61,  12, 12, 14, 19, 26,  58,  60,  55,
        14, 13, 16, 24, 40,  57,  69,  56,  14, 17, 22, 29, 51,  87,  80,  62,
        18, 22, 37, 56, 68,  109, 103, 77,  24, 35, 55, 64, 81,  104, 113, 92,
        49, 64, 78, 87, 103, 121, 120, 101, 72, 92, 95, 98, 112, 100, 103, 99};
    static const int kChrominance[64] = {
        17, 18, 24, 47, 99, 99, 99, 99, 18, 21, 26, 66, 99, 99, 99, 99, 24, 26, 56, 99, 99, 99,
        99, 99, 47, 66, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99,
        99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99};
    TempDir dir;
    FrameBuffer frame(32, 16, 0x80);
    ASSERT_TRUE(SaveImageFile(dir / "q.jpg", frame.bytes.data(), frame.header));
    const std::string bytes = ReadBytes(dir / "q.jpg");

    EXPECT_EQ(JpegQuantTable(bytes, 0), ScaledForQuality75(kLuminance));
    EXPECT_EQ(JpegQuantTable(bytes, 1), ScaledForQuality75(kChrominance));
    // Luma sampled 2 x 2 against 1 x 1 for each chroma component: 4:2:0.
    EXPECT_EQ(JpegSamplingFactors(bytes), (std::vector<int>{2, 2, 1, 1, 1, 1}));
}

TEST(SaveImageFile, OtherExtensionsWriteNothing) {
    TempDir dir;
    FrameBuffer frame(4, 4, 0x40);
    for (const std::string name : {"a.jpeg", "a.tif", "a", "a.jpg.txt", "jpg"}) {
        EXPECT_FALSE(SaveImageFile(dir / name, frame.bytes.data(), frame.header)) << name;
    }
    EXPECT_TRUE(dir.Names().empty());
}

TEST(SaveImageFile, RejectsPicturesItCannotDescribe) {
    TempDir dir;
    FrameBuffer frame(4, 4, 0x40);
    for (const auto& [width, height, bitCount] :
         {std::tuple{0, 4, 24}, {4, 0, 24}, {-4, 4, 24}, {4, -4, 24}, {4, 4, 32}, {4, 4, 8}}) {
        BITMAPINFOHEADER header = frame.header;
        header.biWidth = width;
        header.biHeight = height;
        header.biBitCount = static_cast<WORD>(bitCount);
        EXPECT_FALSE(SaveImageFile(dir / "a.bmp", frame.bytes.data(), header))
            << width << "x" << height << "x" << bitCount;
    }
    EXPECT_TRUE(dir.Names().empty());
}

// The encoder refuses these sizes only after the file was begun: the old file
// must come through unchanged and no temporary file may stay.
TEST(SaveImageFile, EncoderFailureKeepsTheExistingFile) {
    struct Oversized {
        std::string name;
        int width;
    };
    for (const auto& [name, width] : {Oversized{"wide.jpg", 70000}, {"wide.png", 1000001}}) {
        TempDir dir;
        const std::string path = dir / name;
        WriteBytes(path, "the earlier file");
        FrameBuffer frame(width, 1, 0x40);
        EXPECT_FALSE(SaveImageFile(path, frame.bytes.data(), frame.header)) << name;
        EXPECT_EQ(ReadBytes(path), "the earlier file") << name;
        EXPECT_EQ(dir.Names(), std::set<std::string>{name});
    }
}

TEST(SaveImageFile, BareNameGoesToTheCurrentDirectory) {
    TempDir dir;
    ScopedCurrentDir inDir(dir.Path());
    FrameBuffer frame(4, 4, 0x40);
    ASSERT_TRUE(SaveImageFile("quorvane_2.jpg", frame.bytes.data(), frame.header));
    EXPECT_EQ(dir.Names(), std::set<std::string>{"quorvane_2.jpg"});
    EXPECT_TRUE(DecodeJpeg(ReadBytes(dir / "quorvane_2.jpg")).ok);
}

}  // namespace
