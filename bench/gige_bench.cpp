// Frames a GigE Vision camera sent that the live picture never received: Aravis'
// GigE Vision fake camera as a child process on 127.0.0.1 (named by address, no
// discovery), streaming at its own rate at each live size for 5 s, pulled as
// the live picture pulls them, as soon as each is there. The camera numbers its
// frames, so the frames it sent are the span of the numbers received. Prints
// "ratio gige_live_frames_dropped_per_frame_<W>x<H> <x>"; the goal is 0.
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "nimbrel/camera_sources.h"
#include "nimbrel/nimbrel.h"
#include "tests/support/gige_fake_camera.h"

namespace {

constexpr auto kWarmUp = std::chrono::milliseconds(500);
constexpr auto kMeasured = std::chrono::seconds(5);

struct Counted {
    std::uint32_t first = 0, last = 0;
    unsigned received = 0;
};

// Pulls every frame that comes until the time is up, polling as often as a
// millisecond allows.
Counted PullFor(HNimbrel h, unsigned width, unsigned height, std::chrono::nanoseconds span) {
    std::vector<std::uint8_t> frame(DibStride(width) * height);
    Counted counted;
    const auto end = std::chrono::steady_clock::now() + span;
    while (std::chrono::steady_clock::now() < end) {
        FrameInfo info{};
        if (Nimbrel_PullImageV2(h, frame.data(), 24, &info) < 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            continue;
        }
        if (counted.received++ == 0) counted.first = info.seq;
        counted.last = info.seq;
    }
    return counted;
}

}  // namespace

int main() {
    gige_test::GigeFakeCamera camera("QVBENCH");
    if (!camera.Start()) {
        std::fprintf(stderr, "%s did not start on %s\n", gige_test::kFakeGigeProgram,
                     gige_test::kLoopback);
        return 1;
    }
    nimbrel::CameraSources sources{false, false, false};
    sources.gigeAddresses = {gige_test::kLoopback};
    nimbrel::UseCameraSources(sources);
    const std::string id = camera.Id();
    const HNimbrel h = Nimbrel_Open(std::u16string(id.begin(), id.end()).c_str());
    if (!h) {
        std::fprintf(stderr, "the camera %s did not open\n", id.c_str());
        return 1;
    }
    int status = 0;
    for (int index = 0; index < Nimbrel_get_ResolutionNumber(h); ++index) {
        int width = 0, height = 0;
        if (Nimbrel_get_Resolution(h, index, &width, &height) < 0 ||
            Nimbrel_put_eSize(h, index) < 0 || Nimbrel_StartPullModeWithWndMsg(h, nullptr, 0) < 0) {
            status = 1;
            break;
        }
        PullFor(h, width, height, kWarmUp);
        const Counted c = PullFor(h, width, height, kMeasured);
        Nimbrel_Stop(h);
        const double sent = c.received ? double(c.last - c.first) + 1 : 0;
        std::printf("%dx%d: %u frames received of %.0f sent\n", width, height, c.received, sent);
        std::printf("ratio gige_live_frames_dropped_per_frame_%dx%d %.4f\n", width, height,
                    sent > 0 ? (sent - c.received) / sent : 1.0);
    }
    Nimbrel_Close(h);
    nimbrel::UseCameraSources({});
    return status;
}
