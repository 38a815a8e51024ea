// One open camera: its settings, the producer thread that makes frames while it
// streams, the newest frame and the stills waiting to be pulled. Every method may be
// called from any thread at once. After Shutdown (its handle was closed) every call
// fails with kInvalidHandle; after Lose (the camera failed or left) with kDeviceLost.
// No lock is held while an event is posted.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "nimbrel/auto_controls.h"
#include "nimbrel/camera_settings.h"
#include "nimbrel/device.h"
#include "nimbrel/frame_desc.h"
#include "nimbrel/frame_renderer.h"
#include "nimbrel/nimbrel.h"

namespace nimbrel {

class CameraSession {
public:
    // Program-time delays of the camera's asynchronous work.
    static constexpr unsigned kSnapDelayMs = 100;
    static constexpr unsigned kOnePushDelayMs = 300;
    static constexpr std::size_t kMaxWaitingStills = 8;

    CameraSession(HNimbrel handle, std::shared_ptr<Device> device, unsigned openOrdinal);
    ~CameraSession();
    CameraSession(const CameraSession&) = delete;
    CameraSession& operator=(const CameraSession&) = delete;

    // Ends the session for good: stops the producer and waits for it.
    void Shutdown();
    // The camera failed or left: posts code once; only Close works from then on.
    void Lose(WPARAM code);

    HRESULT Start(HWND window, UINT message);
    HRESULT Stop();
    // Pulls into `bits` of `capacity` bytes; a frame or still larger than that is
    // refused and nothing is written. The library's older pulls trust their buffer.
    static constexpr std::size_t kUncheckedCapacity = SIZE_MAX;
    HRESULT PullImage(void* bits, std::size_t capacity, int bitCount, FrameInfo* info);
    HRESULT PullStill(void* bits, std::size_t capacity, int bitCount, FrameInfo* info);
    HRESULT Snap(unsigned index);
    HRESULT Trigger(unsigned short count);
    HRESULT OnePushWhiteBalance(void* callback, void* context);
    bool MakeFrameNow();

    HRESULT ResolutionCount() const;
    HRESULT StillResolutionCount() const;
    HRESULT GetResolution(unsigned index, int* width, int* height) const;
    HRESULT GetStillResolution(unsigned index, int* width, int* height) const;
    HRESULT GetLiveIndex(unsigned* index) const;
    HRESULT PutLiveIndex(unsigned index);
    HRESULT GetSize(int* width, int* height) const;
    HRESULT PutRoi(unsigned x, unsigned y, unsigned width, unsigned height);
    HRESULT GetRoi(unsigned* x, unsigned* y, unsigned* width, unsigned* height) const;
    HRESULT GetAutoExposure(int* enabled) const;
    HRESULT PutAutoExposure(int enabled);
    HRESULT GetAutoExposureTarget(unsigned short* target) const;
    HRESULT PutAutoExposureTarget(unsigned short target);
    HRESULT GetExposureTime(unsigned* us) const;
    HRESULT PutExposureTime(unsigned us);
    HRESULT GetExposureTimeRange(unsigned* minimum, unsigned* maximum, unsigned* def) const;
    HRESULT GetGain(unsigned short* gain) const;
    HRESULT PutGain(unsigned short gain);
    HRESULT GetGainRange(unsigned short* minimum, unsigned short* maximum,
                         unsigned short* def) const;
    HRESULT GetTempTint(int* temperature, int* tint) const;
    HRESULT PutTempTint(int temperature, int tint);
    HRESULT GetMode(int* skip) const;
    HRESULT PutMode(int skip);
    HRESULT MaxBitDepth() const;
    HRESULT GetOption(unsigned option, int* value) const;
    HRESULT PutOption(unsigned option, int value);

private:
    struct PendingSnap {
        std::uint64_t due;
        Resolution size;
    };
    struct WorkResult {
        std::vector<WPARAM> events;
        bool checkExposure = false;
        std::uint64_t nextDue = 0;
    };

    // Status of a call in the current state; m_mutex held.
    HRESULT UsableLocked() const;
    const CameraModel& Model() const { return m_device->Model(); }
    Resolution LiveSizeLocked() const { return Model().live[m_settings.liveIndex]; }
    FrameDesc DescribeLocked(const Resolution& picture, unsigned width, unsigned height,
                             std::uint64_t now) const;
    // Makes one frame; true when its event is to be posted.
    bool MakeFrameLocked(std::uint64_t now);
    unsigned FrameIntervalMsLocked() const;
    WorkResult DoDueWorkLocked(std::uint64_t now);
    void AdjustExposure();
    void Post(const std::vector<WPARAM>& codes);
    void StopProducer();
    void ClearStreamLocked();
    void Run();
    // Runs f(m_settings) under the lock when the camera is usable.
    template <typename F>
    HRESULT WithSettings(F&& f) const;
    template <typename F>
    HRESULT WithSettings(F&& f);

    const HNimbrel m_handle;
    const std::shared_ptr<Device> m_device;
    const unsigned m_openOrdinal;
    const BrightnessProbe m_probe;

    std::mutex m_streamMutex;  // serialises Start, Stop and Shutdown; held while joining
    std::thread m_producer;    // guarded by m_streamMutex
    std::atomic<bool> m_abandon{false};
    std::atomic<bool> m_wake{false};

    mutable std::mutex m_mutex;  // guards everything below
    CameraSettings m_settings;
    HWND m_window = nullptr;
    UINT m_message = 0;
    bool m_closed = false;
    bool m_lost = false;
    bool m_streaming = false;
    std::uint32_t m_frameSeq = 0;
    std::optional<FrameDesc> m_newest;
    bool m_newestPulled = false;
    bool m_eventPending = false;
    std::uint64_t m_nextFrameDue = 0;
    unsigned m_triggers = 0;
    std::uint64_t m_triggeredFrames = 0;  // frames triggers asked for since the open
    std::vector<PendingSnap> m_snaps;
    std::optional<std::uint64_t> m_onePushDue;
    std::uint32_t m_stillSeq = 0;
    std::deque<FrameDesc> m_stills;

    std::mutex m_liveRenderMutex;
    FrameRenderer m_liveRenderer;
    std::mutex m_stillRenderMutex;
    FrameRenderer m_stillRenderer;
};

}  // namespace nimbrel
