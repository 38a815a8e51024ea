// The test-only environment variables (QUORVANE_TEST_*) a run had in force:
// they change what it measures, so its record names them.
#pragma once

#include <QStringList>

// Every QUORVANE_TEST_* variable set, as NAME=value, sorted.
QStringList TestVariablesInForce();
