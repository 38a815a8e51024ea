// A small dialog that records the private messages it receives, for the platform tests.
#pragma once

#include <atomic>
#include <mutex>
#include <vector>

#include "platform/dialog.h"

// Private messages start at WM_USER (1024), so this one is 1124.
constexpr UINT WM_TEST_RECORD = WM_USER + 100;

inline const DialogTemplate& RecordingTemplate() {
    // Built on the first call and alive until the program ends, so the returned reference outlasts
    // each dialog made from it.
    static const DialogTemplate t{900,
                                  "Recorder",
                                  100,
                                  50,
                                  {
                                      {ControlKind::PushButton, 10, "OK", 5, 5, 40, 14, kTabStop},
                                  }};
    return t;
}

class RecordingDialog : public CDialog {
public:
    RecordingDialog() : CDialog(RecordingTemplate()) {}

    LRESULT OnRecord(WPARAM wParam, LPARAM lParam) {
        // Kept in order of arrival and as plain numbers: whatever an lParam points to is not
        // copied.
        received.push_back({wParam, lParam});
        return 0;
    }
    std::vector<std::pair<WPARAM, LPARAM>> received;  // user-interface thread only

protected:
    const MessageMap* GetMessageMap() const override {
        // One map, made on first use, serves all the dialogs of this class.
        static const MessageMap map(nullptr,
                                    {OnMessage(WM_TEST_RECORD, &RecordingDialog::OnRecord)});
        return &map;
    }
};
