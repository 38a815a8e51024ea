/*
 * Answers all format questions from one table, whose order is part of the logic. DescribeFormat
 * looks a format up, PairFor adds the deepest offered format of the same kind, and InitialPair
 * picks the 8-bit format that PairFor starts from.
 */
#include "nimbrel/genicam/genicam_formats.h"

#include <algorithm>
#include <array>

namespace nimbrel {

namespace {

enum Kind { Mono, Rgb, Bgr, BayerRG, BayerGR, BayerGB, BayerBG };

// Each kind has one 8-bit row, and those rows must stay together at the front, since the last loop
// of InitialPair stops at the first deeper one. Rgb and Bgr have no deeper row, so their pairs
// hold the same format twice.
constexpr std::array<FormatInfo, 23> kFormats{{
    // 8-bit formats first, in the order a camera's first format is chosen.
    {ARV_PIXEL_FORMAT_MONO_8, PixelLayout::Mono8, 8, Mono},
    {ARV_PIXEL_FORMAT_BAYER_RG_8, PixelLayout::BayerRG8, 8, BayerRG},
    {ARV_PIXEL_FORMAT_BAYER_GR_8, PixelLayout::BayerGR8, 8, BayerGR},
    {ARV_PIXEL_FORMAT_BAYER_GB_8, PixelLayout::BayerGB8, 8, BayerGB},
    {ARV_PIXEL_FORMAT_BAYER_BG_8, PixelLayout::BayerBG8, 8, BayerBG},
    {ARV_PIXEL_FORMAT_RGB_8_PACKED, PixelLayout::Rgb8, 8, Rgb},
    {ARV_PIXEL_FORMAT_BGR_8_PACKED, PixelLayout::Bgr8, 8, Bgr},
    {ARV_PIXEL_FORMAT_MONO_10, PixelLayout::Mono16, 10, Mono},
    {ARV_PIXEL_FORMAT_MONO_12, PixelLayout::Mono16, 12, Mono},
    {ARV_PIXEL_FORMAT_MONO_14, PixelLayout::Mono16, 14, Mono},
    {ARV_PIXEL_FORMAT_MONO_16, PixelLayout::Mono16, 16, Mono},
    {ARV_PIXEL_FORMAT_BAYER_RG_10, PixelLayout::BayerRG16, 10, BayerRG},
    {ARV_PIXEL_FORMAT_BAYER_RG_12, PixelLayout::BayerRG16, 12, BayerRG},
    {ARV_PIXEL_FORMAT_BAYER_RG_16, PixelLayout::BayerRG16, 16, BayerRG},
    {ARV_PIXEL_FORMAT_BAYER_GR_10, PixelLayout::BayerGR16, 10, BayerGR},
    {ARV_PIXEL_FORMAT_BAYER_GR_12, PixelLayout::BayerGR16, 12, BayerGR},
    {ARV_PIXEL_FORMAT_BAYER_GR_16, PixelLayout::BayerGR16, 16, BayerGR},
    {ARV_PIXEL_FORMAT_BAYER_GB_10, PixelLayout::BayerGB16, 10, BayerGB},
    {ARV_PIXEL_FORMAT_BAYER_GB_12, PixelLayout::BayerGB16, 12, BayerGB},
    {ARV_PIXEL_FORMAT_BAYER_GB_16, PixelLayout::BayerGB16, 16, BayerGB},
    {ARV_PIXEL_FORMAT_BAYER_BG_10, PixelLayout::BayerBG16, 10, BayerBG},
    {ARV_PIXEL_FORMAT_BAYER_BG_12, PixelLayout::BayerBG16, 12, BayerBG},
    {ARV_PIXEL_FORMAT_BAYER_BG_16, PixelLayout::BayerBG16, 16, BayerBG},
}};

bool Offered(const std::vector<ArvPixelFormat>& offered, ArvPixelFormat format) {
    return std::find(offered.begin(), offered.end(), format) != offered.end();
}

}  // namespace

std::optional<FormatInfo> DescribeFormat(ArvPixelFormat format) {
    for (const FormatInfo& info : kFormats) {
        if (info.format == format) return info;
    }
    return std::nullopt;
}

std::optional<FormatPair> PairFor(const std::vector<ArvPixelFormat>& offered,
                                  ArvPixelFormat wanted) {
    const auto eight = DescribeFormat(wanted);
    if (!eight || eight->bits != 8 || !Offered(offered, wanted)) return std::nullopt;
    // The 8-bit format stands as its own highest until a deeper one turns up. With Mono8, Mono10
    // and Mono12 offered, highest goes from 8 to 10 to 12 bits; with Mono8 alone it stays at 8.
    FormatPair pair{*eight, *eight};
    for (const FormatInfo& info : kFormats) {
        if (info.kind == eight->kind && info.bits > pair.highest.bits &&
            Offered(offered, info.format)) {
            pair.highest = info;
        }
    }
    return pair;
}

std::optional<FormatPair> InitialPair(const std::vector<ArvPixelFormat>& offered,
                                      ArvPixelFormat current) {
    // A camera set to BayerRG12 that also offers BayerRG8 starts with BayerRG8, so its colour kind
    // is kept. If BayerRG8 is not offered, or the current format is not in the table, the choice
    // falls to the table's order below.
    if (const auto now = DescribeFormat(current)) {
        for (const FormatInfo& info : kFormats) {
            if (info.kind != now->kind || info.bits != 8) continue;
            if (auto pair = PairFor(offered, info.format)) return pair;
        }
    }
    for (const FormatInfo& info : kFormats) {
        if (info.bits != 8) break;
        if (auto pair = PairFor(offered, info.format)) return pair;
    }
    return std::nullopt;
}

}  // namespace nimbrel
