#include "runner/stop_signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

namespace {

constexpr int kSignals[] = {SIGINT, SIGTERM};

// Read by the handler: a plain int that is set before the handlers are
// installed and cleared after they are removed.
volatile sig_atomic_t g_writeEnd = -1;
struct sigaction g_previous[2];

void RestoreDefaults() {
    struct sigaction byDefault {};
    byDefault.sa_handler = SIG_DFL;
    sigemptyset(&byDefault.sa_mask);
    for (int s : kSignals) sigaction(s, &byDefault, nullptr);
}

// Async-signal-safe: write, sigaction and errno only.
void OnStopSignal(int number) {
    const int savedErrno = errno;
    RestoreDefaults();  // a second Ctrl-C is not ignored while the run winds down
    const auto byte = static_cast<unsigned char>(number);
    if (g_writeEnd >= 0) {
        [[maybe_unused]] const ssize_t ignored = write(g_writeEnd, &byte, 1);
    }
    errno = savedErrno;
}

}  // namespace

StopSignals::StopSignals(std::function<void(const char*)> onSignal)
    : m_onSignal(std::move(onSignal)) {
    if (pipe2(m_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
        throw std::runtime_error("no pipe for the stop signals");
    m_notifier = std::make_unique<QSocketNotifier>(m_pipe[0], QSocketNotifier::Read);
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, [this] { OnReadable(); });
    g_writeEnd = m_pipe[1];
    struct sigaction handler {};
    handler.sa_handler = &OnStopSignal;
    sigemptyset(&handler.sa_mask);
    handler.sa_flags = SA_RESTART;
    for (int i = 0; i < 2; ++i) sigaction(kSignals[i], &handler, &g_previous[i]);
}

StopSignals::~StopSignals() {
    for (int i = 0; i < 2; ++i) sigaction(kSignals[i], &g_previous[i], nullptr);
    g_writeEnd = -1;
    m_notifier.reset();
    close(m_pipe[0]);
    close(m_pipe[1]);
}

void StopSignals::OnReadable() {
    unsigned char byte = 0;
    while (read(m_pipe[0], &byte, 1) == 1) {
        if (m_onSignal) m_onSignal(byte == SIGINT ? "SIGINT" : "SIGTERM");
    }
}
