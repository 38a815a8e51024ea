#include "app/window_session_end.h"

#include <QApplication>
#include <QMessageBox>
#include <algorithm>

#include "camtests/live_test_pages.h"
#include "platform/control_driver.h"
#include "platform/message_box.h"
#include "platform/modal_stack.h"

namespace {

constexpr int kStepMs = 50;

bool CloseInnermostModal() {
    CWnd* window = ActiveModal();
    if (!window) return false;
    ui::PressCloseBox(*window);
    return true;
}

// A box shown before the end began: the record it follows is written already.
bool CloseShownBoxes() {
    bool any = false;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible()) {
            box->done(QMessageBox::Ok);
            any = true;
        }
    }
    return any;
}

}  // namespace

WindowSessionEnd::WindowSessionEnd(std::function<bool()> closeWindows)
    : m_closeWindows(closeWindows ? std::move(closeWindows) : &CloseInnermostModal) {
    m_timer.setInterval(kStepMs);
    QObject::connect(&m_timer, &QTimer::timeout, [this] { Step(); });
}

WindowSessionEnd::~WindowSessionEnd() {
    for (CTestPage* page : LiveTestPages()) {
        if (std::find(m_stopped.begin(), m_stopped.end(), page) != m_stopped.end())
            page->SetRunObserver(nullptr);
    }
    if (Ending()) SetMessageBoxReader({});
}

void WindowSessionEnd::Begin(const QString& reason) {
    if (Ending() || reason.isEmpty()) return;
    m_reason = reason;
    // From now on a completion box is read, not waited for: nobody is there
    // to click it, and the record it follows has been written.
    SetMessageBoxReader([](const QString&) {});
    CloseShownBoxes();
    for (CTestPage* page : LiveTestPages()) {
        if (!page->IsRunning()) continue;
        page->SetRunObserver(this);
        m_stopped.push_back(page);
        page->NameStop(reason);                        // the run's record says what stopped it
        ui::Click(*page, page->Data().startButtonId);  // Stop
    }
    m_timer.start();
}

// A stopped run's record is written when its worker has ended; the windows
// close only after every one has.
void WindowSessionEnd::Step() {
    const std::vector<CTestPage*> pages = LiveTestPages();
    const bool workersLeft =
        std::any_of(pages.begin(), pages.end(), [](CTestPage* page) { return page->HasWorker(); });
    if (workersLeft) return;
    if (CloseShownBoxes()) return;
    if (m_closeWindows()) return;
    m_timer.stop();
    m_bDone = true;
}
