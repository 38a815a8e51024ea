#include "platform/message_box.h"

#include <QApplication>
#include <QMessageBox>

#include "platform/modal_stack.h"
#include "platform/wnd.h"

namespace {
std::function<void(const QString&)>& Hook() {
    static std::function<void(const QString&)> hook;  // user-interface thread only
    return hook;
}
}  // namespace

void SetMessageBoxReader(std::function<void(const QString&)> answer) {
    Hook() = std::move(answer);
}

int AfxMessageBox(const QString& text, UINT) {
    if (Hook()) {
        auto answer = Hook();  // the hook may replace itself
        answer(text);
        return IDOK;
    }
    QWidget* owner = ActiveModal() ? ActiveModal()->Widget() : QApplication::activeWindow();
    QMessageBox box(QMessageBox::Information, QApplication::applicationName(), text,
                    QMessageBox::Ok, owner);
    box.exec();
    return IDOK;
}
