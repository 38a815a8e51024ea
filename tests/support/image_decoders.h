// Reads back the files the writer made, each with its own library or by hand.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct DecodedImage {
    bool ok = false;
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> bgr;  // top row first, 3 bytes a pixel, no padding

    const std::uint8_t* Pixel(int x, int yFromTop) const {
        return bgr.data() + (static_cast<std::size_t>(yFromTop) * width + x) * 3;
    }
};

DecodedImage DecodeJpeg(const std::string& bytes);
DecodedImage DecodePng(const std::string& bytes);
DecodedImage DecodeBmp(const std::string& bytes);

// The 64 values of the 8-bit quantisation table `id` from the file's DQT
// segments, in the order they are stored (zigzag); empty when missing.
std::vector<int> JpegQuantTable(const std::string& bytes, int id);

// The horizontal and vertical sampling factors of each component in the frame header.
std::vector<int> JpegSamplingFactors(const std::string& bytes);
