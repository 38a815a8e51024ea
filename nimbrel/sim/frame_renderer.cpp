#include "nimbrel/sim/frame_renderer.h"

#include <bit>
#include <cstring>

#include "nimbrel/sim/overlay.h"
#include "nimbrel/sim/sensor_noise.h"
#include "nimbrel/sim/tone_map.h"
#include "platform/wintypes.h"

namespace nimbrel {

FrameRenderer::FrameRenderer(const Resolution& sensor) : m_scene(sensor.width, sensor.height) {}

void FrameRenderer::PreparePicture(const FrameDesc& frame) {
    const unsigned w = frame.pictureWidth, h = frame.pictureHeight;
    if (m_radiance.empty() || w != m_width || h != m_height || frame.skip != m_skip) {
        m_radiance = m_scene.Sample(w, h, frame.skip);
        m_width = w;
        m_height = h;
        m_skip = frame.skip;
        m_pictureValid = false;
    }
    if (!m_tone || *m_tone != frame.tone) {
        const ToneMap tone(frame.tone);
        m_lut = tone.BuildLut(&m_levels);
        m_noise = tone.Noise();
        std::uint16_t white[3];
        Scene::White(white);
        for (int c = 0; c < 3; ++c) m_white[c] = tone.Map(c, white[c]);
        m_tone = frame.tone;
        m_pictureValid = false;
    }
    if (m_pictureValid) return;
    const std::size_t stride = DibStride(w);
    m_picture.assign(stride * h, 0);
    const std::uint8_t* lut = m_lut.data();
    const std::uint16_t* levels = m_levels.data();
    std::uint32_t anyLevel = 0;  // every bit some level of the picture set
    for (unsigned y = 0; y < h; ++y) {
        const std::uint16_t* src = m_radiance.data() + std::size_t(y) * w * 3;
        std::uint8_t* dst = m_picture.data() + std::size_t(h - 1 - y) * stride;
        for (unsigned x = 0; x < w; ++x, src += 3, dst += 3) {
            dst[0] = lut[src[0]];
            dst[1] = lut[65536 + src[1]];
            dst[2] = lut[2 * 65536 + src[2]];
            anyLevel |= levels[src[0]] | levels[65536 + src[1]] | levels[2 * 65536 + src[2]];
        }
    }
    m_pictureDepth = anyLevel == 0 ? 0u : 16u - static_cast<unsigned>(std::countr_zero(anyLevel));
    m_pictureValid = true;
}

unsigned FrameRenderer::Render(const FrameDesc& frame, std::uint8_t* bits) {
    const std::size_t stride = DibStride(frame.width);
    if (frame.covered) {
        std::memset(bits, 0, stride * frame.height);
        return 0;
    }
    PreparePicture(frame);
    const std::size_t pictureStride = DibStride(m_width);
    // The frame is the picture's top left: its rows are the picture's last rows in memory.
    const std::uint8_t* src = m_picture.data() + (m_height - frame.height) * pictureStride;
    if (frame.width == m_width) {
        std::memcpy(bits, src, stride * frame.height);
    } else {
        const std::size_t used = std::size_t(frame.width) * 3;
        for (unsigned row = 0; row < frame.height; ++row) {
            std::memcpy(bits + row * stride, src + row * pictureStride, used);
            std::memset(bits + row * stride + used, 0, stride - used);
        }
    }
    // A frozen sensor repeats its first frame's grain with its pixels.
    const std::uint32_t drawn = frame.frozenSeq ? frame.frozenSeq : frame.seq;
    m_noise->Add(bits, std::size_t(frame.width) * 3, stride, frame.height, drawn);
    DrawOverlay(bits, {frame.width, frame.height, frame.pictureWidth, frame.pictureHeight}, drawn,
                m_white);
    return m_pictureDepth;
}

}  // namespace nimbrel
