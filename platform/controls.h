// Qt widgets that stand for the template's control kinds.
#pragma once

#include <QWidget>

#include "platform/dialog_template.h"

// Creates the control of `c.kind` as a child of `parent`, at its pixel rectangle.
QWidget* CreateControl(const DialogControl& c, QWidget* parent);
