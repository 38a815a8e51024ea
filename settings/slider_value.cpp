#include "settings/slider_value.h"

void ShowSliderValue(CWnd& page, int sliderId, int labelId, int value) {
    page.SliderSetPos(sliderId, value);
    page.SetDlgItemText(labelId, QString::number(value));
}
