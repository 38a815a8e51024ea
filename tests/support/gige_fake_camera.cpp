#include "tests/support/gige_fake_camera.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <vector>

#include "nimbrel/genicam/gige_query.h"

extern char** environ;

namespace gige_test {

namespace {

// Each query waits up to 1.2 s for an answer; a camera that has not answered
// after this long did not start.
constexpr auto kStartLimit = std::chrono::seconds(15);

// The control protocol's register read of the control channel privilege.
constexpr std::uint16_t kControlPort = 3956;
constexpr std::uint16_t kReadRegisterCmd = 0x0080;
constexpr std::uint16_t kReadRegisterAck = 0x0081;
constexpr std::uint32_t kControlPrivilegeRegister = 0x0A00;
constexpr int kAnswerWaitMs = 1000;
constexpr int kReadTries = 3;

}  // namespace

bool EndForeignCamera(pid_t pid, int limitMs) {
    if (pid <= 0) return true;
    // A process descriptor is readable once every thread of the process has
    // ended, whoever its parent is.
    const int process = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    if (process < 0) return true;  // gone already
    ::kill(pid, SIGKILL);
    pollfd ended{process, POLLIN, 0};
    const int ready = ::poll(&ended, 1, limitMs);
    ::close(process);
    return ready > 0;
}

GigeFakeCamera::GigeFakeCamera(std::string serial, int lostPerThousand)
    : m_serial(std::move(serial)), m_lostPerThousand(lostPerThousand) {}

GigeFakeCamera::~GigeFakeCamera() {
    Kill();
}

bool GigeFakeCamera::Start() {
    if (Running()) return true;
    std::vector<std::string> args = {kFakeGigeProgram, "-i", kLoopback, "-s", m_serial};
    if (m_lostPerThousand > 0) {
        args.insert(args.end(), {"-r", std::to_string(m_lostPerThousand)});
    }
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);

    // Its own chatter is of no interest to the test's output.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const int failed =
        posix_spawnp(&pid, kFakeGigeProgram, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (failed) return false;
    m_pid = pid;

    const auto giveUp = std::chrono::steady_clock::now() + kStartLimit;
    while (std::chrono::steady_clock::now() < giveUp) {
        int status = 0;
        if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {  // it could not start (port taken?)
            m_pid = -1;
            return false;
        }
        const auto answer = nimbrel::QueryGigeCamera(kLoopback);
        if (answer && answer->serial == m_serial) return true;
    }
    Kill();
    return false;
}

void GigeFakeCamera::Kill() {
    if (!Running()) return;
    ::kill(m_pid, SIGKILL);
    int status = 0;
    ::waitpid(m_pid, &status, 0);
    m_pid = -1;
}

std::optional<bool> GigeFakeCamera::HasController() const {
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return std::nullopt;
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(kControlPort);
    ::inet_pton(AF_INET, kLoopback, &to.sin_addr);
    std::optional<bool> controlled;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&to), sizeof to) == 0) {
        for (std::uint8_t id = 1; id <= kReadTries && !controlled; ++id) {
            const std::array<std::uint8_t, 12> command = {0x42,
                                                          0x01,
                                                          0,
                                                          kReadRegisterCmd & 0xFF,
                                                          0,
                                                          4,
                                                          0,
                                                          id,
                                                          0,
                                                          0,
                                                          kControlPrivilegeRegister >> 8,
                                                          kControlPrivilegeRegister & 0xFF};
            if (::send(fd, command.data(), command.size(), 0) < 0) break;
            pollfd wait{fd, POLLIN, 0};
            while (!controlled && ::poll(&wait, 1, kAnswerWaitMs) > 0) {
                std::array<std::uint8_t, 64> answer{};
                if (::recv(fd, answer.data(), answer.size(), 0) < 12) break;
                if (answer[3] != (kReadRegisterAck & 0xFF) || answer[7] != id) continue;
                controlled = (answer[8] | answer[9] | answer[10] | answer[11]) != 0;
            }
        }
    }
    ::close(fd);
    return controlled;
}

}  // namespace gige_test
