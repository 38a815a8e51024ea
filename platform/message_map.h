// Message maps: one readable table per dialog or page class that binds its
// private messages and its controls' notifications to its On... handlers.
//
//   const MessageMap* CMyPage::GetMessageMap() const {
//       static const MessageMap map(CPropertyPage::GetThisMessageMap(), {
//           OnBnClicked(1041, &CMyPage::OnBnClickedStart),
//           OnEnChange(1040, &CMyPage::OnEnChangeTimes),
//           OnMessage(WM_USER + 10, &CMyPage::OnTestProgress),
//       });
//       return &map;
//   }
#pragma once

#include <functional>
#include <initializer_list>
#include <utility>
#include <vector>

#include "platform/wintypes.h"

class CWnd;

struct MessageMapEntry {
    UINT message;  // WM_COMMAND for control notifications
    UINT code;     // notification code (WM_COMMAND only)
    int id;        // control id (WM_COMMAND only)
    std::function<LRESULT(CWnd&, WPARAM, LPARAM)> call;
};

class MessageMap {
public:
    MessageMap(const MessageMap* base, std::initializer_list<MessageMapEntry> entries)
        : m_base(base), m_entries(entries) {}
    // A table put together at run time, for classes whose control ids are data.
    MessageMap(const MessageMap* base, std::vector<MessageMapEntry> entries)
        : m_base(base), m_entries(std::move(entries)) {}

    // The entry for a message, searching this class's table before its base's.
    const MessageMapEntry* Find(UINT message, UINT code, int id) const {
        for (const MessageMapEntry& e : m_entries) {
            if (e.message != message) continue;
            if (message == WM_COMMAND && (e.code != code || e.id != id)) continue;
            return &e;
        }
        return m_base ? m_base->Find(message, code, id) : nullptr;
    }

private:
    const MessageMap* m_base;
    std::vector<MessageMapEntry> m_entries;
};

// A window message with wParam and lParam and a result.
template <class T>
MessageMapEntry OnMessage(UINT message, LRESULT (T::*handler)(WPARAM, LPARAM)) {
    return {message, 0, 0, [handler](CWnd& w, WPARAM wp, LPARAM lp) {
                return (static_cast<T&>(w).*handler)(wp, lp);
            }};
}

// A control notification (WM_COMMAND with a code from the control `id`).
template <class T>
MessageMapEntry OnCommand(UINT code, int id, void (T::*handler)()) {
    return {WM_COMMAND, code, id, [handler](CWnd& w, WPARAM, LPARAM) -> LRESULT {
                (static_cast<T&>(w).*handler)();
                return 0;
            }};
}

template <class T>
MessageMapEntry OnBnClicked(int id, void (T::*handler)()) {
    return OnCommand(BN_CLICKED, id, handler);
}
template <class T>
MessageMapEntry OnEnChange(int id, void (T::*handler)()) {
    return OnCommand(EN_CHANGE, id, handler);
}
template <class T>
MessageMapEntry OnCbnSelchange(int id, void (T::*handler)()) {
    return OnCommand(CBN_SELCHANGE, id, handler);
}

// WM_HSCROLL from a slider: handler(scroll code, thumb position, slider id).
template <class T>
MessageMapEntry OnHScrollMessage(void (T::*handler)(UINT, UINT, int)) {
    return {WM_HSCROLL, 0, 0, [handler](CWnd& w, WPARAM wp, LPARAM lp) -> LRESULT {
                (static_cast<T&>(w).*handler)(static_cast<UINT>(wp & 0xFFFF),
                                              static_cast<UINT>((wp >> 16) & 0xFFFF),
                                              static_cast<int>(lp));
                return 0;
            }};
}

// WM_CLOSE (the title bar's close box or the system menu).
template <class T>
MessageMapEntry OnCloseMessage(void (T::*handler)()) {
    return {WM_CLOSE, 0, 0, [handler](CWnd& w, WPARAM, LPARAM) -> LRESULT {
                (static_cast<T&>(w).*handler)();
                return 0;
            }};
}
