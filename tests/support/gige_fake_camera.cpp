#include "tests/support/gige_fake_camera.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <vector>

#include "nimbrel/genicam/gige_query.h"

extern char** environ;

namespace gige_test {

namespace {

// Each query waits up to 1.2 s for an answer; a camera that has not answered
// after this long did not start.
constexpr auto kStartLimit = std::chrono::seconds(15);

}  // namespace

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

}  // namespace gige_test
