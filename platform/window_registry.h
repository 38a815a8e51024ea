// Handles of live windows and the objects that receive their posted messages.
// Internal to the platform: the only place a handle becomes an object, always
// under the registry's lock, so a post to a window being destroyed on the UI
// thread is either queued before the window goes or refused.
#pragma once

#include <QEvent>
#include <QObject>
#include <functional>

#include "platform/wintypes.h"

// The event that carries one posted message through Qt's queue.
class PostedMessageEvent : public QEvent {
public:
    PostedMessageEvent(UINT message, WPARAM wParam, LPARAM lParam);
    static QEvent::Type EventType();
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

// Lives on the UI thread beside a window; hands posted messages to the window's
// procedure (`deliver`). Its destructor withdraws the handle from the registry.
class MessageSink : public QObject {
public:
    using Deliver = std::function<void(UINT message, WPARAM wParam, LPARAM lParam)>;
    MessageSink(Deliver deliver, bool topLevel, QObject* parent);
    ~MessageSink() override;
    HWND handle() const { return m_handle; }
    void Detach();  // withdraws the handle; later posts return false

protected:
    bool event(QEvent* e) override;

private:
    Deliver m_deliver;
    HWND m_handle;
};
