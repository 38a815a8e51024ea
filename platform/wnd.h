// A window of the program: a handle that posted messages reach, a message map,
// and the controls built from its dialog template, addressed by id.
#pragma once

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <map>

#include "platform/dialog_template.h"
#include "platform/message_map.h"
#include "platform/wintypes.h"

class MessageSink;
class PreviewSurface;

enum CheckState { BST_UNCHECKED = 0, BST_CHECKED = 1 };

class CWnd {
public:
    CWnd() = default;
    virtual ~CWnd();
    CWnd(const CWnd&) = delete;
    CWnd& operator=(const CWnd&) = delete;

    // Null until the window exists and after it is destroyed.
    HWND GetSafeHwnd() const { return m_hWnd; }
    bool HasWindow() const { return m_hWnd != nullptr; }
    QWidget* Widget() const { return m_widget; }

    // Handles a message at once on the calling (user-interface) thread.
    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);

    // The window's title.
    void SetWindowText(const QString& text);
    QString GetWindowText() const;

    // Controls by id.
    QWidget* GetDlgItem(int id) const;
    bool HasDlgItem(int id) const { return GetDlgItem(id) != nullptr; }
    void SetDlgItemText(int id, const QString& text);
    QString GetDlgItemText(int id) const;
    void EnableDlgItem(int id, bool enable);
    bool IsDlgItemEnabled(int id) const;
    // The control the keyboard focus is (or, in an inactive window, will be) on.
    void SetFocusToDlgItem(int id);
    bool DlgItemHasFocus(int id) const;
    void ShowDlgItem(int id, bool show);
    bool IsDlgItemVisible(int id) const;
    QRect GetDlgItemRect(int id) const;  // in the window's client coordinates

    // Check boxes and radio buttons.
    void CheckDlgButton(int id, int state);
    int IsDlgButtonChecked(int id) const;
    void CheckRadioButton(int firstId, int lastId, int checkId);  // checkId outside: none
    int GetCheckedRadioButton(int firstId, int lastId) const;     // 0 when none

    // Drop-down lists.
    void ComboResetContent(int id);
    int ComboAddString(int id, const QString& text);
    int ComboSetCurSel(int id, int index);  // -1 when index is out of range
    int ComboGetCurSel(int id) const;       // -1 when nothing is selected
    int ComboGetCount(int id) const;
    QString ComboGetItemText(int id, int index) const;
    QStringList ComboGetItems(int id) const;

    // Sliders.
    void SliderSetRange(int id, int minimum, int maximum, bool redraw);
    void SliderSetPos(int id, int position);
    int SliderGetPos(int id) const;
    int SliderGetRangeMin(int id) const;
    int SliderGetRangeMax(int id) const;

    // Progress bars (32-bit range).
    void ProgressSetRange32(int id, int lower, int upper);
    void ProgressSetPos(int id, int position);
    int ProgressGetPos(int id) const;
    int ProgressGetRangeMin(int id) const;
    int ProgressGetRangeMax(int id) const;

    // Draws a 24-bit bottom-up bitmap stretched over the whole preview control.
    void StretchDIBitsToControl(int id, const void* bits, const BITMAPINFOHEADER& header);
    // Paints the preview control black: no picture.
    void ClearPreviewControl(int id);

protected:
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    virtual const MessageMap* GetMessageMap() const { return nullptr; }

    // Makes `widget` this window: registers a handle and builds the controls.
    void AttachWindow(QWidget* widget, bool topLevel);
    void BuildControls(const DialogTemplate& dialogTemplate);
    void DestroyWindow();

private:
    void ConnectNotifications(int id, QWidget* control, ControlKind kind);
    void NotifyCommand(int id, UINT code);
    void NotifySlider(int id, UINT code);

    HWND m_hWnd = nullptr;
    QPointer<QWidget> m_widget;
    QPointer<MessageSink> m_sink;
    std::map<int, QPointer<QWidget>> m_controls;
    std::map<int, ControlKind> m_kinds;
};
