// The application object: starts the program and runs the main dialog.
#pragma once

class CQuorvaneApp {
public:
    // Runs the main dialog modally; returns false when it has ended, which ends the program.
    bool InitInstance();
};
