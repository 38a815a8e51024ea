// Ends a window session asked to end from outside (SIGTERM, SIGINT) as a
// person would before leaving the bench: every run is stopped as its Stop
// button does, each run's record is written whole once its worker has ended,
// and then the windows are closed, innermost first, so the program exits.
#pragma once

#include <QString>
#include <QTimer>
#include <functional>
#include <vector>

#include "camtests/test_page.h"

class WindowSessionEnd final : public TestRunObserver {
public:
    // `closeWindows` closes one window a call while any is open and says
    // whether any was; by default the innermost modal window by its close box.
    explicit WindowSessionEnd(std::function<bool()> closeWindows = {});
    ~WindowSessionEnd();
    WindowSessionEnd(const WindowSessionEnd&) = delete;
    WindowSessionEnd& operator=(const WindowSessionEnd&) = delete;

    // User-interface thread. `reason` ("SIGTERM") is what the records say
    // stopped the runs. A second call while ending changes nothing.
    void Begin(const QString& reason);
    bool Ending() const { return !m_reason.isEmpty(); }
    // Every run has ended and every window has been closed.
    bool Done() const { return m_bDone; }

    void OnCycleCounted(const CTestPage&, const CycleOutcome&) override {}
    void OnRunOver(const CTestPage&) override {}

private:
    void Step();

    std::function<bool()> m_closeWindows;
    QString m_reason;
    std::vector<CTestPage*> m_stopped;  // pages observed here until the session ends
    QTimer m_timer;
    bool m_bDone = false;
};
