#include "platform/testing/ui_driver.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QTimer>
#include <memory>

#include "platform/clock.h"
#include "platform/wnd.h"

namespace ui {
namespace {

constexpr int kRecheckMs = 2;
constexpr int kHungMs = 60000;  // real time; only a hung program reaches it

}  // namespace

bool PressEscape(CWnd& window) {
    if (!window.Widget()) return false;
    QTest::keyClick(window.Widget(), Qt::Key_Escape);
    return true;
}

bool PumpUntil(const std::function<bool()>& done, int timeoutMs) {
    QElapsedTimer timer;
    timer.start();
    // Wakes the sleeping pass for conditions that no message announces: a
    // worker's flag, the program clock.
    QTimer recheck;
    recheck.setTimerType(Qt::PreciseTimer);
    recheck.start(kRecheckMs);
    while (!done()) {
        if (timer.elapsed() > timeoutMs) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        QCoreApplication::sendPostedEvents();
    }
    return true;
}

void Pump(int ms) {
    QElapsedTimer timer;
    timer.start();
    PumpUntil([&] { return timer.elapsed() >= ms; }, ms + 1000);
}

void HandlePosted() {
    // Shared: a marker left unhandled by a hung program must not outlive its flag.
    auto handled = std::make_shared<bool>(false);
    QMetaObject::invokeMethod(
        qApp, [handled] { *handled = true; }, Qt::QueuedConnection);
    PumpUntil([handled] { return *handled; }, kHungMs);
}

void PumpProgramTime(unsigned ms) {
    const std::uint64_t end = ProgramClockMs() + ms;
    PumpUntil([end] { return ProgramClockMs() >= end; }, kHungMs);
    HandlePosted();
}

}  // namespace ui
