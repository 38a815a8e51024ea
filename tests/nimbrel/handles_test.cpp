// Null, closed and made-up handles fail without effect; workers calling on a handle
// while the user-interface thread closes and reopens it stay clean.
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cstring>
#include <functional>
#include <string>
#include <thread>

#include "nimbrel/sim/simulation.h"
#include "nimbrel/status.h"
#include "tests/support/camera_window.h"

namespace {

// Out-values every call may write; each starts as a pattern that must survive.
struct Outs {
    int i[2];
    unsigned u[4];
    unsigned short s[3];
    FrameInfo info;
    std::uint8_t bits[64];
};

struct HandleCall {
    const char* name;
    std::function<HRESULT(HNimbrel, Outs&)> call;
};

const HandleCall kCalls[] = {
    {"Close", [](HNimbrel h, Outs&) { return Nimbrel_Close(h); }},
    {"StartPullModeWithWndMsg",
     [](HNimbrel h, Outs&) { return Nimbrel_StartPullModeWithWndMsg(h, nullptr, WM_APP + 1); }},
    {"Stop", [](HNimbrel h, Outs&) { return Nimbrel_Stop(h); }},
    {"PullImageV2",
     [](HNimbrel h, Outs& o) { return Nimbrel_PullImageV2(h, o.bits, 24, &o.info); }},
    {"PullStillImageV2",
     [](HNimbrel h, Outs& o) { return Nimbrel_PullStillImageV2(h, nullptr, 24, &o.info); }},
    {"PullStillImage",
     [](HNimbrel h, Outs& o) { return Nimbrel_PullStillImage(h, o.bits, 24, &o.u[0], &o.u[1]); }},
    {"get_ResolutionNumber", [](HNimbrel h, Outs&) { return Nimbrel_get_ResolutionNumber(h); }},
    {"get_StillResolutionNumber",
     [](HNimbrel h, Outs&) { return Nimbrel_get_StillResolutionNumber(h); }},
    {"get_Resolution",
     [](HNimbrel h, Outs& o) { return Nimbrel_get_Resolution(h, 0, &o.i[0], &o.i[1]); }},
    {"get_StillResolution",
     [](HNimbrel h, Outs& o) { return Nimbrel_get_StillResolution(h, 0, &o.i[0], &o.i[1]); }},
    {"get_eSize", [](HNimbrel h, Outs& o) { return Nimbrel_get_eSize(h, &o.u[0]); }},
    {"put_eSize", [](HNimbrel h, Outs&) { return Nimbrel_put_eSize(h, 1); }},
    {"get_Size", [](HNimbrel h, Outs& o) { return Nimbrel_get_Size(h, &o.i[0], &o.i[1]); }},
    {"Snap", [](HNimbrel h, Outs&) { return Nimbrel_Snap(h, 0); }},
    {"put_Roi", [](HNimbrel h, Outs&) { return Nimbrel_put_Roi(h, 0, 0, 100, 100); }},
    {"get_Roi",
     [](HNimbrel h, Outs& o) { return Nimbrel_get_Roi(h, &o.u[0], &o.u[1], &o.u[2], &o.u[3]); }},
    {"get_AutoExpoEnable",
     [](HNimbrel h, Outs& o) { return Nimbrel_get_AutoExpoEnable(h, &o.i[0]); }},
    {"put_AutoExpoEnable", [](HNimbrel h, Outs&) { return Nimbrel_put_AutoExpoEnable(h, 0); }},
    {"get_AutoExpoTarget",
     [](HNimbrel h, Outs& o) { return Nimbrel_get_AutoExpoTarget(h, &o.s[0]); }},
    {"put_AutoExpoTarget", [](HNimbrel h, Outs&) { return Nimbrel_put_AutoExpoTarget(h, 100); }},
    {"get_ExpoTime", [](HNimbrel h, Outs& o) { return Nimbrel_get_ExpoTime(h, &o.u[0]); }},
    {"put_ExpoTime", [](HNimbrel h, Outs&) { return Nimbrel_put_ExpoTime(h, 20000); }},
    {"get_ExpTimeRange",
     [](HNimbrel h, Outs& o) { return Nimbrel_get_ExpTimeRange(h, &o.u[0], &o.u[1], &o.u[2]); }},
    {"get_ExpoAGain", [](HNimbrel h, Outs& o) { return Nimbrel_get_ExpoAGain(h, &o.s[0]); }},
    {"put_ExpoAGain", [](HNimbrel h, Outs&) { return Nimbrel_put_ExpoAGain(h, 200); }},
    {"get_ExpoAGainRange",
     [](HNimbrel h, Outs& o) { return Nimbrel_get_ExpoAGainRange(h, &o.s[0], &o.s[1], &o.s[2]); }},
    {"get_TempTint", [](HNimbrel h, Outs& o) { return Nimbrel_get_TempTint(h, &o.i[0], &o.i[1]); }},
    {"put_TempTint", [](HNimbrel h, Outs&) { return Nimbrel_put_TempTint(h, 5000, 900); }},
    {"AwbOnePush", [](HNimbrel h, Outs&) { return Nimbrel_AwbOnePush(h, nullptr, nullptr); }},
    {"get_Mode", [](HNimbrel h, Outs& o) { return Nimbrel_get_Mode(h, &o.i[0]); }},
    {"put_Mode", [](HNimbrel h, Outs&) { return Nimbrel_put_Mode(h, 1); }},
    {"get_MaxBitDepth", [](HNimbrel h, Outs&) { return Nimbrel_get_MaxBitDepth(h); }},
    {"get_Option",
     [](HNimbrel h, Outs& o) { return Nimbrel_get_Option(h, NIMBREL_OPTION_TRIGGER, &o.i[0]); }},
    {"put_Option",
     [](HNimbrel h, Outs&) { return Nimbrel_put_Option(h, NIMBREL_OPTION_TRIGGER, 1); }},
    {"Trigger", [](HNimbrel h, Outs&) { return Nimbrel_Trigger(h, 1); }},
};

enum class Stale { Null, Closed, MadeUp };

class DeadHandle : public CameraTest,
                   public ::testing::WithParamInterface<std::tuple<Stale, HandleCall>> {};

TEST_P(DeadHandle, FailsWithoutEffect) {
    const auto& [kind, call] = GetParam();
    HNimbrel h = nullptr;
    if (kind == Stale::Closed) {
        h = OpenAndStart(0, 2);
        ASSERT_GE(Nimbrel_Close(h), 0);
    } else if (kind == Stale::MadeUp) {
        h = reinterpret_cast<HNimbrel>(std::uintptr_t{0x4E490008});
    }
    Outs outs, pattern;
    std::memset(&outs, 0x5A, sizeof outs);
    std::memcpy(&pattern, &outs, sizeof outs);
    EXPECT_EQ(call.call(h, outs), nimbrel::kInvalidHandle);
    EXPECT_EQ(std::memcmp(&outs, &pattern, sizeof outs), 0) << "an out-value was written";

    // Nothing happened to the cameras: both still open and stream as before.
    for (unsigned i = 0; i < 2; ++i) {
        const HNimbrel live = OpenListed(i);
        EXPECT_NE(live, nullptr);
        EXPECT_GE(Nimbrel_Close(live), 0);
    }
}

std::string CaseName(const ::testing::TestParamInfo<std::tuple<Stale, HandleCall>>& info) {
    static const char* const kKinds[] = {"Null", "Closed", "MadeUp"};
    return std::string(kKinds[int(std::get<0>(info.param))]) + "_" + std::get<1>(info.param).name;
}

INSTANTIATE_TEST_SUITE_P(EveryCall, DeadHandle,
                         ::testing::Combine(::testing::Values(Stale::Null, Stale::Closed,
                                                              Stale::MadeUp),
                                            ::testing::ValuesIn(kCalls)),
                         CaseName);

class HandleRaces : public CameraTest {};

// Workers hammer whatever handle the UI thread currently holds while it closes,
// reopens and restarts the camera; the sanitizer builds watch this.
TEST_F(HandleRaces, WorkersCallingWhileTheUiThreadClosesAreClean) {
    std::atomic<HNimbrel> current{OpenAndStart(0, 2)};
    std::atomic<bool> done{false};
    std::vector<std::thread> workers;
    for (int w = 0; w < 3; ++w) {
        workers.emplace_back([&, w] {
            std::vector<std::uint8_t> buffer(DibStride(2592) * 1944);
            unsigned n = 0;
            while (!done.load(std::memory_order_acquire)) {
                const HNimbrel h = current.load(std::memory_order_acquire);
                int a = 0, b = 0;
                unsigned u = 0;
                FrameInfo info{};
                switch ((n++ + w) % 8) {
                    case 0:
                        Nimbrel_get_Size(h, &a, &b);
                        break;
                    case 1:
                        Nimbrel_PullImageV2(h, buffer.data(), 24, &info);
                        break;
                    case 2:
                        Nimbrel_get_eSize(h, &u);
                        break;
                    case 3:
                        Nimbrel_put_Roi(h, 0, 0, 64, 64);
                        break;
                    case 4:
                        Nimbrel_put_Option(h, NIMBREL_OPTION_BITDEPTH, int(n % 2));
                        break;
                    case 5:
                        Nimbrel_Snap(h, 2);
                        break;
                    case 6:
                        Nimbrel_put_Roi(h, 0, 0, 0, 0);
                        break;
                    default:
                        Nimbrel_get_ResolutionNumber(h);
                        break;
                }
            }
        });
    }
    for (int cycle = 0; cycle < 15; ++cycle) {
        PumpFor(40);
        const HNimbrel old = current.load(std::memory_order_acquire);
        EXPECT_GE(Nimbrel_Close(old), 0);
        PumpFor(10);
        HNimbrel next = OpenListed(0);
        ASSERT_NE(next, nullptr);
        Nimbrel_put_eSize(next, 2);
        Nimbrel_StartPullModeWithWndMsg(next, window.GetSafeHwnd(), WM_TEST_CAMERA_EVENT);
        current.store(next, std::memory_order_release);
    }
    done.store(true, std::memory_order_release);
    for (std::thread& t : workers) t.join();
    EXPECT_GE(Nimbrel_Close(current.load()), 0);
}

TEST_F(HandleRaces, NullIdsAreRefused) {
    EXPECT_EQ(Nimbrel_Open(nullptr), nullptr);
    EXPECT_LT(Nimbrel_Replug(nullptr), 0);
    std::u16string tooLong(80, u'x');
    EXPECT_EQ(Nimbrel_Open(tooLong.c_str()), nullptr);
}

}  // namespace
