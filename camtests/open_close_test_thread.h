// The open/close test's worker: per cycle, close the camera, pause, open it,
// capture one frame, pause, report; stop after a black frame.
#pragma once

class CTestPage;

unsigned OpenCloseTestThread(CTestPage& page);
