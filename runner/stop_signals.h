// SIGINT and SIGTERM turned into a call on the user-interface thread, so an
// unattended run can stop the way the Stop button does. The handler only
// writes the signal's number into a pipe; a socket notifier reads it there.
// A second signal of either kind ends the program at once, as by default.
#pragma once

#include <QSocketNotifier>
#include <functional>
#include <memory>

class StopSignals {
public:
    // `onSignal` gets the signal's name ("SIGINT", "SIGTERM"). Only one
    // StopSignals may exist at a time.
    explicit StopSignals(std::function<void(const char* name)> onSignal);
    // Restores the signals' previous handling.
    ~StopSignals();

    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

private:
    void OnReadable();

    std::function<void(const char*)> m_onSignal;
    int m_pipe[2] = {-1, -1};
    std::unique_ptr<QSocketNotifier> m_notifier;
};
