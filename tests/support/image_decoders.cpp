#include "tests/support/image_decoders.h"

#include <png.h>
#include <turbojpeg.h>

#include <cstring>

namespace {

const unsigned char* Data(const std::string& bytes) {
    return reinterpret_cast<const unsigned char*>(bytes.data());
}

std::uint32_t Le32(const std::string& bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i) value = (value << 8) | Data(bytes)[at + i];
    return value;
}

int Be16(const std::string& bytes, std::size_t at) {
    return (Data(bytes)[at] << 8) | Data(bytes)[at + 1];
}

// Calls `visit(marker, payloadOffset, payloadLength)` for each segment before the scan.
template <typename Visit>
void ForEachJpegSegment(const std::string& bytes, Visit visit) {
    std::size_t at = 2;  // after SOI
    while (at + 4 <= bytes.size() && Data(bytes)[at] == 0xFF) {
        const int marker = Data(bytes)[at + 1];
        const int length = Be16(bytes, at + 2);
        if (marker == 0xDA || length < 2 || at + 2 + length > bytes.size()) return;
        visit(marker, at + 4, static_cast<std::size_t>(length - 2));
        at += 2 + length;
    }
}

}  // namespace

DecodedImage DecodeJpeg(const std::string& bytes) {
    DecodedImage image;
    tjhandle handle = tjInitDecompress();
    int subsamp = 0;
    int colorspace = 0;
    if (tjDecompressHeader3(handle, Data(bytes), bytes.size(), &image.width, &image.height,
                            &subsamp, &colorspace) == 0) {
        image.bgr.resize(static_cast<std::size_t>(image.width) * image.height * 3);
        image.ok = tjDecompress2(handle, Data(bytes), bytes.size(), image.bgr.data(), image.width,
                                 0, image.height, TJPF_BGR, 0) == 0;
    }
    tjDestroy(handle);
    return image;
}

DecodedImage DecodePng(const std::string& bytes) {
    DecodedImage image;
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&png, bytes.data(), bytes.size())) return image;
    png.format = PNG_FORMAT_BGR;
    image.width = static_cast<int>(png.width);
    image.height = static_cast<int>(png.height);
    image.bgr.resize(PNG_IMAGE_SIZE(png));
    image.ok = png_image_finish_read(&png, nullptr, image.bgr.data(), 0, nullptr) != 0;
    png_image_free(&png);
    return image;
}

DecodedImage DecodeBmp(const std::string& bytes) {
    DecodedImage image;
    if (bytes.size() < 54 || bytes[0] != 'B' || bytes[1] != 'M') return image;
    const std::uint32_t fileSize = Le32(bytes, 2);
    const std::uint32_t offset = Le32(bytes, 10);
    const auto width = static_cast<std::int32_t>(Le32(bytes, 18));
    const auto height = static_cast<std::int32_t>(Le32(bytes, 22));
    const int bitCount = Data(bytes)[28] | (Data(bytes)[29] << 8);
    const std::size_t stride = ((static_cast<std::size_t>(width) * 24 + 31) / 32) * 4;
    if (fileSize != bytes.size() || Le32(bytes, 14) != 40 || bitCount != 24 || width <= 0 ||
        height <= 0 || Le32(bytes, 30) != 0 || offset + stride * height != bytes.size()) {
        return image;
    }
    image.width = width;
    image.height = height;
    image.bgr.resize(static_cast<std::size_t>(width) * height * 3);
    for (int y = 0; y < height; ++y) {  // the file's rows run bottom-up
        std::memcpy(image.bgr.data() + static_cast<std::size_t>(y) * width * 3,
                    bytes.data() + offset + (height - 1 - y) * stride,
                    static_cast<std::size_t>(width) * 3);
    }
    image.ok = true;
    return image;
}

std::vector<int> JpegQuantTable(const std::string& bytes, int id) {
    std::vector<int> table;
    ForEachJpegSegment(bytes, [&](int marker, std::size_t at, std::size_t length) {
        if (marker != 0xDB) return;
        for (std::size_t p = at; p + 65 <= at + length; p += 65) {
            const int precisionAndId = Data(bytes)[p];
            if ((precisionAndId >> 4) != 0) return;  // 16-bit tables are not expected
            if ((precisionAndId & 0x0F) == id)
                table.assign(Data(bytes) + p + 1, Data(bytes) + p + 65);
        }
    });
    return table;
}

std::vector<int> JpegSamplingFactors(const std::string& bytes) {
    std::vector<int> factors;
    ForEachJpegSegment(bytes, [&](int marker, std::size_t at, std::size_t) {
        if (marker != 0xC0) return;
        const int components = Data(bytes)[at + 5];
        for (int c = 0; c < components; ++c) {
            const int hv = Data(bytes)[at + 6 + 3 * c + 1];
            factors.push_back(hv >> 4);
            factors.push_back(hv & 0x0F);
        }
    });
    return factors;
}
