#include "capture/jpeg_encoder.h"

#include <turbojpeg.h>

#include <climits>

JpegEncoder::JpegEncoder() : m_hCompressor(tjInitCompress()) {}

JpegEncoder::~JpegEncoder() {
    tjFree(m_pOutput);
    if (m_hCompressor != nullptr) tjDestroy(m_hCompressor);
}

JpegEncoder& JpegEncoder::ForThisThread() {
    thread_local JpegEncoder encoder;
    return encoder;
}

bool JpegEncoder::ReserveOutput(unsigned long size) {
    if (size <= m_nOutputCapacity) return true;
    tjFree(m_pOutput);
    m_nOutputCapacity = 0;
    m_pOutput = tjAlloc(static_cast<int>(size));
    if (m_pOutput == nullptr) return false;
    m_nOutputCapacity = size;
    return true;
}

bool JpegEncoder::Encode(const void* bits, int width, int height, std::size_t stride,
                         const unsigned char** data, std::size_t* size) {
    if (m_hCompressor == nullptr || width <= 0 || height <= 0 || stride > INT_MAX) return false;
    // The worst case for this size, so the compressor never has to grow the buffer.
    const unsigned long bound = tjBufSize(width, height, TJSAMP_420);
    if (bound == static_cast<unsigned long>(-1) || bound > INT_MAX || !ReserveOutput(bound)) {
        return false;
    }
    unsigned char* out = m_pOutput;
    unsigned long outSize = m_nOutputCapacity;
    const int status = tjCompress2(m_hCompressor, static_cast<const unsigned char*>(bits), width,
                                   static_cast<int>(stride), height, TJPF_BGR, &out, &outSize,
                                   TJSAMP_420, kQuality, TJFLAG_BOTTOMUP | TJFLAG_NOREALLOC);
    if (status != 0 || out != m_pOutput) return false;
    *data = out;
    *size = outSize;
    return true;
}
