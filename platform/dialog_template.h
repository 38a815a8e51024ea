// Dialogs described as data: a numbered template with a caption, a size in
// dialog units and its controls in tab order.
#pragma once

#include <QFont>
#include <QRect>
#include <QSize>
#include <initializer_list>
#include <vector>

enum class ControlKind {
    PushButton,
    AutoCheckBox,
    AutoRadioButton,
    Edit,          // digits only, scrolls horizontally
    Static,        // text
    BlackFrame,    // static drawn as a black frame; also the preview surface
    DropDownList,  // unsorted
    Slider,        // horizontal, no ticks
    ProgressBar,   // full 32-bit range
};

// Style bits of a control.
enum ControlStyle : unsigned {
    kStyleNone = 0,
    kGroupStart = 1u << 0,  // first radio button of a group
    kAlignRight = 1u << 1,  // right-aligned static text
    kTabStop = 1u << 2,
    kVScroll = 1u << 3,
};

constexpr int kNoId = -1;

struct DialogControl {
    ControlKind kind;
    int id;            // kNoId for labels that nobody addresses
    const char* text;  // UTF-8
    int x, y, cx, cy;  // dialog units
    unsigned style = kStyleNone;
};

struct DialogTemplate {
    int number;
    const char* caption;
    int cx, cy;  // client size in dialog units
    std::vector<DialogControl> controls;
};

// The dialog font: "MS Shell Dlg" 8 pt is drawn with DejaVu Sans Condensed at
// 11 pixels (8 pt at 96 dpi), whose base units are 6 x 13.
QFont DialogFont();

// Base units of the dialog font: x = (width of A-Z a-z / 26 + 1) / 2, y = height.
QSize DialogBaseUnits();

// Dialog units to pixels, rounded half up, as the system maps a dialog rectangle.
int DluToPixelsX(int dlu);
int DluToPixelsY(int dlu);
QRect DluRectToPixels(int x, int y, int cx, int cy);
