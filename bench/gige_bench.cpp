// Frames a GigE Vision camera sent that the live picture never received: Aravis'
// GigE Vision fake camera as a child process on 127.0.0.1 (named by address, no
// discovery), streaming at its own rate at each live size for 5 s, pulled as
// the live picture pulls them, as soon as each is there. The frames it sent are
// counted by the same follower that judges every run's stream, so that the
// 16-bit block ids wrapping within the span cannot pass for billions of frames.
// Prints "ratio gige_live_frames_dropped_per_frame_<W>x<H> <x>"; the goal is 0.
// Fails with a message, and prints no ratio, when the fake camera cannot start
// or a camera with another serial answers at the address.
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "capture/stream_follower.h"
#include "nimbrel/camera_sources.h"
#include "nimbrel/nimbrel.h"
#include "tests/support/gige_fake_camera.h"

namespace {

constexpr auto kWarmUp = std::chrono::milliseconds(500);
constexpr auto kMeasured = std::chrono::seconds(5);

// Pulls every frame that comes until the time is up, polling as often as a
// millisecond allows, and follows it on its block id and time stamp.
StreamFollower PullFor(HNimbrel h, unsigned width, unsigned height, std::chrono::nanoseconds span) {
    std::vector<std::uint8_t> frame(DibStride(width) * height);
    StreamFollower follower;
    const auto end = std::chrono::steady_clock::now() + span;
    while (std::chrono::steady_clock::now() < end) {
        FrameInfo info{};
        if (Nimbrel_PullImageV2(h, frame.data(), 24, &info) < 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            continue;
        }
        follower.Follow({.number = info.seq,
                         .timeUs = info.timestamp,
                         .unpulledBefore = NIMBREL_FRAMEINFO_UNPULLED(info.flag)});
    }
    return follower;
}

std::string Utf8(const char16_t* text) {
    std::string out;
    for (; *text; ++text) out.push_back(*text < 0x80 ? static_cast<char>(*text) : '?');
    return out;
}

// The id of the camera that answers at the address; empty when none does.
std::string CameraAnswering() {
    CameraEntry entries[NIMBREL_MAX]{};
    const unsigned count = Nimbrel_EnumV2(entries);
    return count > 0 ? Utf8(entries[0].id) : std::string();
}

}  // namespace

int main() {
    gige_test::GigeFakeCamera camera("QVBENCH");
    if (!camera.Start()) {
        std::fprintf(stderr,
                     "gige_bench: the fake camera (%s) did not start or answer on %s; is "
                     "aravis-tools installed, and is no other fake camera holding the port?\n",
                     gige_test::kFakeGigeProgram, gige_test::kLoopback);
        return 1;
    }
    nimbrel::CameraSources sources{false, false, false};
    sources.gigeAddresses = {gige_test::kLoopback};
    nimbrel::UseCameraSources(sources);
    const std::string id = camera.Id();
    const std::string answering = CameraAnswering();
    if (answering != id) {
        std::fprintf(stderr,
                     "gige_bench: the camera at %s is \"%s\", not the fake camera \"%s\" this "
                     "benchmark started; another one is answering there\n",
                     gige_test::kLoopback, answering.empty() ? "(none)" : answering.c_str(),
                     id.c_str());
        nimbrel::UseCameraSources({});
        return 1;
    }
    const HNimbrel h = Nimbrel_Open(std::u16string(id.begin(), id.end()).c_str());
    if (!h) {
        std::fprintf(stderr, "gige_bench: the camera %s did not open\n", id.c_str());
        nimbrel::UseCameraSources({});
        return 1;
    }
    int status = 0;
    for (int index = 0; index < Nimbrel_get_ResolutionNumber(h); ++index) {
        int width = 0, height = 0;
        if (Nimbrel_get_Resolution(h, index, &width, &height) < 0 ||
            Nimbrel_put_eSize(h, index) < 0 || Nimbrel_StartPullModeWithWndMsg(h, nullptr, 0) < 0) {
            std::fprintf(stderr, "gige_bench: live size %d could not be set and started\n", index);
            status = 1;
            break;
        }
        PullFor(h, width, height, kWarmUp);
        const StreamFollower followed = PullFor(h, width, height, kMeasured);
        Nimbrel_Stop(h);
        const StreamTotals& t = followed.Totals();
        if (t.frames < 2) {
            std::fprintf(stderr, "gige_bench: %dx%d: fewer than 2 frames arrived\n", width, height);
            status = 1;
            continue;
        }
        // Every number the camera gave between the first and last frame
        // received, over each sequence: received, replaced before the pull, or lost.
        const std::uint64_t sent = t.frames + t.unpulled + t.dropped;
        std::printf(
            "%dx%d: %llu frames received of %llu sent (%llu replaced before the pull, "
            "%llu lost, %llu restarts)\n",
            width, height, static_cast<unsigned long long>(t.frames),
            static_cast<unsigned long long>(sent), static_cast<unsigned long long>(t.unpulled),
            static_cast<unsigned long long>(t.dropped),
            static_cast<unsigned long long>(t.sequences - 1));
        std::printf("ratio gige_live_frames_dropped_per_frame_%dx%d %.4f\n", width, height,
                    static_cast<double>(t.dropped) / static_cast<double>(sent));
    }
    Nimbrel_Close(h);
    nimbrel::UseCameraSources({});
    return status;
}
