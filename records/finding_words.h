// The words of what the response and recovery tests found, for run_words.h's
// TroubleWords and NoteWords: one function per wording.
#pragma once

#include <QString>

#include "records/recovery_facts.h"
#include "records/response_facts.h"

// "Gain read back 180 instead of 200 in sweep 1." and the like; with "So did
// N more sweeps." where later sweeps found the same.
QString ResponseFindingWords(const ResponseFinding& finding, int furtherSweeps);
// What a sweep measured, recorded for a limits file or a reader to judge:
// "Exposure levels in sweep 2: 0.0% at 100 us, ..., 100.0% at 333333 us;
// below saturation R squared 0.981, largest deviation 3.2% of full scale."
QString ResponseCurveWords(const ResponseCurve& curve);
// "Gain: not tested, as the camera offers no such control."
QString ControlNotTestedWords(ResponseControl control);
// "Bit depth: not tested, as its frames did not say how many bits they used."
QString DepthUnknownWords();
// "Exposure", "Gain", "White balance": a control at the head of a line.
QString ControlTitle(ResponseControl control);
// A setting's value with its unit: "333333 us", "200", "6503 K".
QString ControlValueWords(ResponseControl control, double value);

// "Cycle 3: the camera came back with gain 0 instead of 12."
QString SettingChangeWords(const SettingChange& change);
// "4 cycles in all brought the camera back with other settings."
QString CyclesChangedWords(int cycles);
QString NotDroppableWords();
