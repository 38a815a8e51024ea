// JPEG compression of 24-bit bottom-up bitmaps, keeping the compressor and its
// output buffer from one frame to the next so that saving a frame allocates
// nothing of its own size.
#pragma once

#include <cstddef>

class JpegEncoder {
public:
    // Quality on the encoder's 1..100 scale; 75 is the writer's 0.75.
    static constexpr int kQuality = 75;

    JpegEncoder();
    ~JpegEncoder();

    JpegEncoder(const JpegEncoder&) = delete;
    JpegEncoder& operator=(const JpegEncoder&) = delete;

    // Compresses `height` rows of `width` blue-green-red pixels, bottom row
    // first, `stride` bytes apart (the padding is not read), 4:2:0 chroma.
    // On success `*data` and `*size` describe the JPEG stream, valid until the
    // next call on this encoder.
    bool Encode(const void* bits, int width, int height, std::size_t stride,
                const unsigned char** data, std::size_t* size);

    // The encoder of the calling thread (frames are saved on the user-interface
    // thread, so in practice there is one).
    static JpegEncoder& ForThisThread();

private:
    bool ReserveOutput(unsigned long size);

    void* m_hCompressor = nullptr;  // tjhandle
    unsigned char* m_pOutput = nullptr;
    unsigned long m_nOutputCapacity = 0;
};
