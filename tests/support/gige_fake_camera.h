// Aravis' GigE Vision fake camera (arv-fake-gv-camera-0.8, package aravis-tools)
// run as a child process on 127.0.0.1: the real protocol over UDP, with no packet
// to any other address. Its control port is fixed, so only one runs at a time:
// the tests that start one hold the CTest resource lock "gige_fake_camera".
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>

namespace gige_test {

inline constexpr const char* kFakeGigeProgram = "arv-fake-gv-camera-0.8";
inline constexpr const char* kLoopback = "127.0.0.1";

// Ends a fake camera this process did not start (one a drop command started)
// and waits until it is gone, sockets and all, for at most `limitMs`: a
// camera's many threads take a while to end, and until they have, a new camera
// cannot take its port. False when it was still there at the limit.
bool EndForeignCamera(pid_t pid, int limitMs = 30000);

class GigeFakeCamera {
public:
    // serial: the test's own (at most 16 characters); lostPerThousand: stream
    // packets the camera drops on purpose (its -r option).
    explicit GigeFakeCamera(std::string serial, int lostPerThousand = 0);
    ~GigeFakeCamera();  // ends it if it runs
    GigeFakeCamera(const GigeFakeCamera&) = delete;
    GigeFakeCamera& operator=(const GigeFakeCamera&) = delete;

    // Starts the process and returns once it answers at 127.0.0.1; false when it
    // does not (it is ended then).
    bool Start();
    // Ends the process by its id at once (SIGKILL: a camera pulled off the
    // network says nothing first) and reaps it.
    void Kill();
    bool Running() const { return m_pid > 0; }
    // Its process id while it runs (a test's drop command stops and continues it).
    pid_t Pid() const { return m_pid; }
    // Whether a program holds the camera's control channel now, read from its
    // control privilege register at 127.0.0.1; nullopt when it does not answer.
    std::optional<bool> HasController() const;

    // The id Aravis' discovery would give it: vendor-model-serial.
    std::string Id() const { return "Aravis-Fake-" + m_serial; }
    static constexpr const char* kName = "Aravis Fake";

private:
    std::string m_serial;
    int m_lostPerThousand;
    pid_t m_pid = -1;
};

}  // namespace gige_test
