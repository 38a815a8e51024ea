#include "platform/testing/ui_driver.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QSlider>
#include <QTest>
#include <QTimer>
#include <memory>

#include "platform/clock.h"
#include "platform/modal_stack.h"
#include "platform/wnd.h"

namespace ui {
namespace {

constexpr int kRecheckMs = 2;
constexpr int kHungMs = 60000;  // real time; only a hung program reaches it

QWidget* Usable(CWnd& window, int id) {
    QWidget* w = window.GetDlgItem(id);
    if (!w || w->isHidden() || !w->isEnabled()) return nullptr;
    return w;
}

}  // namespace

bool Click(CWnd& window, int id) {
    auto* button = qobject_cast<QAbstractButton*>(Usable(window, id));
    if (!button) return false;
    button->click();
    return true;
}

bool Type(CWnd& window, int id, const QString& text) {
    auto* edit = qobject_cast<QLineEdit*>(Usable(window, id));
    if (!edit || edit->isReadOnly()) return false;
    edit->selectAll();
    edit->del();
    for (const QChar ch : text) {
        // Goes through the edit's validator, as a keystroke would.
        QString candidate = edit->text();
        candidate.insert(edit->cursorPosition(), ch);
        int pos = edit->cursorPosition() + 1;
        if (edit->validator() &&
            edit->validator()->validate(candidate, pos) == QValidator::Invalid) {
            continue;
        }
        edit->insert(QString(ch));
    }
    return true;
}

bool Select(CWnd& window, int id, int index) {
    auto* combo = qobject_cast<QComboBox*>(Usable(window, id));
    if (!combo || index < 0 || index >= combo->count()) return false;
    combo->setCurrentIndex(index);
    emit combo->activated(index);
    return true;
}

bool DragSlider(CWnd& window, int id, int position) {
    auto* slider = qobject_cast<QSlider*>(Usable(window, id));
    if (!slider) return false;
    slider->setSliderDown(true);
    slider->setSliderPosition(position);
    return true;
}

bool ReleaseSlider(CWnd& window, int id) {
    auto* slider = qobject_cast<QSlider*>(window.GetDlgItem(id));
    if (!slider || !slider->isSliderDown()) return false;
    slider->setSliderDown(false);
    return true;
}

bool PressCloseBox(CWnd& window) {
    if (!window.Widget()) return false;
    return window.Widget()->close();
}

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
    QMetaObject::invokeMethod(qApp, [handled] { *handled = true; }, Qt::QueuedConnection);
    PumpUntil([handled] { return *handled; }, kHungMs);
}

void PumpProgramTime(unsigned ms) {
    const std::uint64_t end = ProgramClockMs() + ms;
    PumpUntil([end] { return ProgramClockMs() >= end; }, kHungMs);
    HandlePosted();
}

void RunInNextModalLoop(std::function<void(CWnd* modal)> inside) {
    QTimer::singleShot(0, qApp, [inside = std::move(inside)] { inside(ActiveModal()); });
}

}  // namespace ui
