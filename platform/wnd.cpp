/*
 * Gives a Qt widget the message interface of a window. AttachWindow ties the widget to a handle
 * and a message sink; BuildControls fills it from a template and turns the controls' Qt signals
 * into WM_COMMAND and WM_HSCROLL. These and posted messages go through SendMessage and WindowProc
 * to the message map, or to DefWindowProc when no entry matches. The control methods find their
 * widget by id; an unknown id or a control of the wrong kind makes them do nothing or return a
 * neutral value.
 */
#include "platform/wnd.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QSlider>

#include "platform/controls.h"
#include "platform/preview_surface.h"
#include "platform/window_registry.h"

namespace {

// Null and widgets of another class both give null, so callers can pass GetDlgItem's result
// straight in and test once.
template <class W>
W* As(QWidget* w) {
    return qobject_cast<W*>(w);
}

// Set on a drop-down list when its selection moves, cleared when the move is
// reported or was the program's own.
constexpr const char* kSelectionChanged = "selectionChanged";

// Needed after each change the program makes itself: Qt signals those too, and a mark left set
// would make the user's choosing the current item again look like a change.
void ForgetSelectionChange(QComboBox* combo) {
    combo->setProperty(kSelectionChanged, false);
}

// Packs two 16-bit halves and cuts off higher bits: id 1001 (0x03E9) with EN_CHANGE (0x0300) gives
// 0x030003E9.
WPARAM MakeWParam(unsigned low, unsigned high) {
    return static_cast<WPARAM>((low & 0xFFFFu) | ((high & 0xFFFFu) << 16));
}

}  // namespace

// Catches a window still alive here. Derived classes such as the property page destroy theirs in
// their own destructor, while their members and overrides still exist.
CWnd::~CWnd() {
    DestroyWindow();
}

void CWnd::AttachWindow(QWidget* widget, bool topLevel) {
    m_widget = widget;
    // The sink is a child of the widget, so deleting the widget deletes it too. The callback holds
    // a plain pointer to this object, so the sink must be detached before the object goes.
    m_sink = new MessageSink([this](UINT message, WPARAM wParam,
                                    LPARAM lParam) { SendMessage(message, wParam, lParam); },
                             topLevel, widget);
    m_hWnd = m_sink->handle();
}

void CWnd::DestroyWindow() {
    if (m_sink) m_sink->Detach();  // from now on, posts to this window return false
    m_hWnd = nullptr;
    // Emptied before the widget goes, so a lookup by id during the teardown finds nothing.
    m_controls.clear();
    m_kinds.clear();
    delete m_widget.data();
    m_widget = nullptr;
}

void CWnd::BuildControls(const DialogTemplate& t) {
    int radioGroup = 0;
    bool previousWasRadio = false;
    for (const DialogControl& c : t.controls) {
        QWidget* control = CreateControl(c, m_widget);
        const bool isRadio = c.kind == ControlKind::AutoRadioButton;
        // Numbers the runs of radio buttons: radio, radio, edit, radio gives groups 1, 1 and 2. A
        // button with kGroupStart opens a new group even directly after another radio button.
        if (isRadio && ((c.style & kGroupStart) || !previousWasRadio)) ++radioGroup;
        if (isRadio) control->setProperty("radioGroup", radioGroup);
        previousWasRadio = isRadio;
        // A control without an id still ends a run of radio buttons, but it cannot be looked up
        // and sends no notifications.
        if (c.id == kNoId) continue;
        m_controls[c.id] = control;
        m_kinds[c.id] = c.kind;
        ConnectNotifications(c.id, control, c.kind);
    }
}

// Each connection uses the control as its context object, so Qt drops it when the control is
// deleted.
void CWnd::ConnectNotifications(int id, QWidget* control, ControlKind kind) {
    switch (kind) {
        case ControlKind::PushButton:
        case ControlKind::AutoCheckBox:
            QObject::connect(As<QAbstractButton>(control), &QAbstractButton::clicked, control,
                             [this, id] { NotifyCommand(id, BN_CLICKED); });
            break;
        case ControlKind::AutoRadioButton:
            // An automatic radio button checks itself and unchecks the rest of its group.
            QObject::connect(As<QAbstractButton>(control), &QAbstractButton::clicked, control,
                             [this, id] {
                                 // Done before the notification, so the handler already reads the
                                 // new state of the group.
                                 CheckDlgButton(id, BST_CHECKED);
                                 NotifyCommand(id, BN_CLICKED);
                             });
            break;
        case ControlKind::Edit:
            // textChanged also fires for text set by the program, so SetDlgItemText with a
            // different text sends EN_CHANGE as well.
            QObject::connect(As<QLineEdit>(control), &QLineEdit::textChanged, control,
                             [this, id] { NotifyCommand(id, EN_CHANGE); });
            break;
        case ControlKind::DropDownList: {
            // The selection-change notification comes only when the user's
            // choice changed the selection: choosing the current item again
            // notifies no one. The program's own changes never notify.
            auto* combo = As<QComboBox>(control);
            // When the user picks another item, Qt emits currentIndexChanged before activated, so
            // the mark is set by the time the second handler tests it.
            QObject::connect(combo, &QComboBox::currentIndexChanged, control,
                             [combo] { combo->setProperty(kSelectionChanged, true); });
            QObject::connect(combo, &QComboBox::activated, control, [this, id, combo] {
                if (!combo->property(kSelectionChanged).toBool()) return;
                combo->setProperty(kSelectionChanged, false);
                NotifyCommand(id, CBN_SELCHANGE);
            });
            break;
        }
        case ControlKind::Slider: {
            auto* slider = As<QSlider>(control);
            // Every user movement, also while the thumb is dragged; the position
            // has already moved when the handler reads it back.
            QObject::connect(
                slider, &QAbstractSlider::actionTriggered, control, [this, id, slider](int action) {
                    UINT code = TB_THUMBTRACK;
                    switch (action) {
                        case QAbstractSlider::SliderSingleStepAdd:
                            code = TB_LINEDOWN;
                            break;
                        case QAbstractSlider::SliderSingleStepSub:
                            code = TB_LINEUP;
                            break;
                        case QAbstractSlider::SliderPageStepAdd:
                            code = TB_PAGEDOWN;
                            break;
                        case QAbstractSlider::SliderPageStepSub:
                            code = TB_PAGEUP;
                            break;
                        case QAbstractSlider::SliderToMinimum:
                            code = TB_TOP;
                            break;
                        case QAbstractSlider::SliderToMaximum:
                            code = TB_BOTTOM;
                            break;
                        default:
                            break;
                    }
                    // A move without the thumb held down, such as by the mouse wheel, is reported
                    // as a finished jump, not as tracking.
                    if (action == QAbstractSlider::SliderMove && !slider->isSliderDown()) {
                        code = TB_THUMBPOSITION;
                    }
                    NotifySlider(id, code);
                });
            QObject::connect(slider, &QAbstractSlider::sliderReleased, control,
                             [this, id] { NotifySlider(id, TB_ENDTRACK); });
            break;
        }
        default:
            break;
    }
}

void CWnd::NotifyCommand(int id, UINT code) {
    SendMessage(WM_COMMAND, MakeWParam(static_cast<unsigned>(id), code), 0);
}

void CWnd::NotifySlider(int id, UINT code) {
    // Here the low half is the scroll code and the id travels in lParam: TB_THUMBTRACK at position
    // 300 gives 0x012C0005. Only 16 bits of the position fit; SliderGetPos has the full value.
    SendMessage(WM_HSCROLL, MakeWParam(code, static_cast<unsigned>(SliderGetPos(id))), id);
}

// Runs the handler at once, inside the call, and returns its result; PostMessageW queues instead.
LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    return WindowProc(message, wParam, lParam);
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (const MessageMap* map = GetMessageMap()) {
        // Undoes MakeWParam as WM_COMMAND uses it: 0x030003E9 gives code 0x0300 and id 1001. For
        // WM_HSCROLL the low half is the scroll code, not an id.
        const UINT code = static_cast<UINT>((wParam >> 16) & 0xFFFF);
        const int id = static_cast<int>(wParam & 0xFFFF);
        if (const MessageMapEntry* entry = map->Find(message, code, id)) {
            return entry->call(*this, wParam, lParam);
        }
    }
    // Reached only without a matching entry, so a map entry for WM_CLOSE takes precedence over the
    // property sheet's own closing.
    return DefWindowProc(message, wParam, lParam);
}

LRESULT CWnd::DefWindowProc(UINT, WPARAM, LPARAM) {
    return 0;
}

void CWnd::SetWindowText(const QString& text) {
    if (m_widget) m_widget->setWindowTitle(text);
}

QString CWnd::GetWindowText() const {
    return m_widget ? m_widget->windowTitle() : QString();
}

QWidget* CWnd::GetDlgItem(int id) const {
    auto it = m_controls.find(id);
    return it == m_controls.end() ? nullptr : it->second.data();
}

void CWnd::SetDlgItemText(int id, const QString& text) {
    QWidget* w = GetDlgItem(id);
    if (auto* b = As<QAbstractButton>(w))
        b->setText(text);
    else if (auto* l = As<QLabel>(w))
        l->setText(text);
    else if (auto* e = As<QLineEdit>(w))
        e->setText(text);
}

QString CWnd::GetDlgItemText(int id) const {
    QWidget* w = GetDlgItem(id);
    if (auto* b = As<QAbstractButton>(w)) return b->text();
    if (auto* l = As<QLabel>(w)) return l->text();
    if (auto* e = As<QLineEdit>(w)) return e->text();
    if (auto* c = As<QComboBox>(w)) return c->currentText();
    return {};
}

void CWnd::EnableDlgItem(int id, bool enable) {
    if (QWidget* w = GetDlgItem(id)) w->setEnabled(enable);
}

bool CWnd::IsDlgItemEnabled(int id) const {
    QWidget* w = GetDlgItem(id);
    return w && w->isEnabled();
}

void CWnd::SetFocusToDlgItem(int id) {
    if (QWidget* w = GetDlgItem(id)) w->setFocus(Qt::OtherFocusReason);
}

bool CWnd::DlgItemHasFocus(int id) const {
    QWidget* w = GetDlgItem(id);
    // Asks the window which child holds its focus, so the answer stays true while the window
    // itself is not active.
    return w && w->window()->focusWidget() == w;
}

void CWnd::ShowDlgItem(int id, bool show) {
    if (QWidget* w = GetDlgItem(id)) w->setVisible(show);
}

bool CWnd::IsDlgItemVisible(int id) const {
    QWidget* w = GetDlgItem(id);
    // Reports the control's own state: isVisible would also be false while a parent is hidden.
    return w && !w->isHidden();
}

QRect CWnd::GetDlgItemRect(int id) const {
    QWidget* w = GetDlgItem(id);
    return w ? w->geometry() : QRect();
}

void CWnd::CheckDlgButton(int id, int state) {
    auto* button = As<QAbstractButton>(GetDlgItem(id));
    if (!button) return;
    button->setChecked(state == BST_CHECKED);
    // Only checking a radio button affects others. setChecked emits no clicked signal, so none of
    // this sends WM_COMMAND.
    if (state != BST_CHECKED || m_kinds[id] != ControlKind::AutoRadioButton) return;
    // Uncheck the other radio buttons of the same group: the run of radio
    // buttons in tab order that this one belongs to.
    for (auto& [otherId, kind] : m_kinds) {
        if (otherId == id || kind != ControlKind::AutoRadioButton) continue;
        auto* other = As<QAbstractButton>(GetDlgItem(otherId));
        if (other && other->parentWidget() == button->parentWidget() &&
            other->property("radioGroup") == button->property("radioGroup")) {
            other->setChecked(false);
        }
    }
}

int CWnd::IsDlgButtonChecked(int id) const {
    auto* button = As<QAbstractButton>(GetDlgItem(id));
    return button && button->isChecked() ? BST_CHECKED : BST_UNCHECKED;
}

void CWnd::CheckRadioButton(int firstId, int lastId, int checkId) {
    // Goes by the id range, not by group: 10 to 12 with 11 leaves only 11 checked. Ids without a
    // button are skipped.
    for (int id = firstId; id <= lastId; ++id) {
        if (auto* b = As<QAbstractButton>(GetDlgItem(id))) b->setChecked(id == checkId);
    }
}

int CWnd::GetCheckedRadioButton(int firstId, int lastId) const {
    for (int id = firstId; id <= lastId; ++id) {
        if (IsDlgButtonChecked(id) == BST_CHECKED) return id;
    }
    return 0;
}

void CWnd::ComboResetContent(int id) {
    if (auto* c = As<QComboBox>(GetDlgItem(id))) {
        c->clear();
        ForgetSelectionChange(c);
    }
}

int CWnd::ComboAddString(int id, const QString& text) {
    auto* c = As<QComboBox>(GetDlgItem(id));
    if (!c) return -1;
    // Qt selects the first item added to an empty list by itself, which the next line undoes.
    c->addItem(text);
    if (c->count() == 1) c->setCurrentIndex(-1);  // a new list has no selection
    ForgetSelectionChange(c);
    return c->count() - 1;
}

int CWnd::ComboSetCurSel(int id, int index) {
    auto* c = As<QComboBox>(GetDlgItem(id));
    if (!c) return -1;
    // An index out of range clears the selection, so -1 is the way to select nothing.
    if (index < 0 || index >= c->count()) {
        c->setCurrentIndex(-1);
        ForgetSelectionChange(c);
        return -1;
    }
    c->setCurrentIndex(index);
    ForgetSelectionChange(c);
    return index;
}

int CWnd::ComboGetCurSel(int id) const {
    auto* c = As<QComboBox>(GetDlgItem(id));
    return c ? c->currentIndex() : -1;
}

int CWnd::ComboGetCount(int id) const {
    auto* c = As<QComboBox>(GetDlgItem(id));
    return c ? c->count() : 0;
}

QString CWnd::ComboGetItemText(int id, int index) const {
    auto* c = As<QComboBox>(GetDlgItem(id));
    return c ? c->itemText(index) : QString();
}

QStringList CWnd::ComboGetItems(int id) const {
    QStringList items;
    for (int i = 0; i < ComboGetCount(id); ++i) items << ComboGetItemText(id, i);
    return items;
}

void CWnd::SliderSetRange(int id, int minimum, int maximum, bool redraw) {
    auto* s = As<QSlider>(GetDlgItem(id));
    if (!s) return;
    const QSignalBlocker quiet(s);  // setting a range notifies no one
    s->setRange(minimum, maximum);
    if (redraw) s->update();
}

void CWnd::SliderSetPos(int id, int position) {
    auto* s = As<QSlider>(GetDlgItem(id));
    if (!s) return;
    const QSignalBlocker quiet(s);  // a position set by the program notifies no one
    // In a range of 0 to 100, position 150 reads back as 100.
    s->setValue(position);          // clamped to the range, as the control does
    s->setSliderPosition(s->value());
}

int CWnd::SliderGetPos(int id) const {
    auto* s = As<QSlider>(GetDlgItem(id));
    // While actionTriggered is being handled, Qt has moved sliderPosition but not yet value, so
    // value would give handlers the previous position.
    return s ? s->sliderPosition() : 0;
}

int CWnd::SliderGetRangeMin(int id) const {
    auto* s = As<QSlider>(GetDlgItem(id));
    return s ? s->minimum() : 0;
}

int CWnd::SliderGetRangeMax(int id) const {
    auto* s = As<QSlider>(GetDlgItem(id));
    return s ? s->maximum() : 0;
}

namespace {
// The range as set, which an empty range does not leave in the bar.
constexpr const char* kRangeUpper = "quorvaneRangeUpper";
}  // namespace

void CWnd::ProgressSetRange32(int id, int lower, int upper) {
    auto* p = As<QProgressBar>(GetDlgItem(id));
    if (!p) return;
    // An empty range shows an empty bar, as a progress control does; Qt would
    // animate a busy indicator for it instead.
    p->setRange(lower, upper > lower ? upper : lower + 1);
    // Keeps the requested bound for ProgressGetRangeMax: a range of 0 to 0 runs the bar from 0 to
    // 1 but still reads back 0.
    p->setProperty(kRangeUpper, upper);
}

void CWnd::ProgressSetPos(int id, int position) {
    // Qt ignores a value outside the bar's range, so the bar then keeps its position; it is not
    // clamped as a slider's is.
    if (auto* p = As<QProgressBar>(GetDlgItem(id))) p->setValue(position);
}

int CWnd::ProgressGetPos(int id) const {
    auto* p = As<QProgressBar>(GetDlgItem(id));
    return p ? p->value() : 0;
}

int CWnd::ProgressGetRangeMin(int id) const {
    auto* p = As<QProgressBar>(GetDlgItem(id));
    return p ? p->minimum() : 0;
}

int CWnd::ProgressGetRangeMax(int id) const {
    auto* p = As<QProgressBar>(GetDlgItem(id));
    if (!p) return 0;
    const QVariant upper = p->property(kRangeUpper);
    return upper.isValid() ? upper.toInt() : p->maximum();
}

void CWnd::StretchDIBitsToControl(int id, const void* bits, const BITMAPINFOHEADER& header) {
    // PreviewSurface declares no Q_OBJECT, so qobject_cast, and with it As, cannot be used for it.
    if (auto* surface = dynamic_cast<PreviewSurface*>(GetDlgItem(id)))
        surface->Stretch(bits, header);
}

void CWnd::ClearPreviewControl(int id) {
    if (auto* surface = dynamic_cast<PreviewSurface*>(GetDlgItem(id))) surface->Clear();
}
