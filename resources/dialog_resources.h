// The program's dialog templates, by number (102 to 154).
#pragma once

#include "platform/dialog_template.h"

// The template with that number; throws std::out_of_range for an unknown one.
const DialogTemplate& GetDialogTemplate(int number);
