// The command line of an unattended run: which test, its numbers, the camera
// and the report. Read and checked before any window or camera is opened.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "camtests/test_page.h"

// A test that can be run from the command line, and its tab in the Test sheet.
struct RunnableTest {
    const char* name;  // as typed after --run
    int tab;
};
const std::vector<RunnableTest>& RunnableTests();

struct RunOptions {
    RunnableTest test{};
    std::optional<int> times;
    std::optional<int> interval;
    QString camera;      // name, id or list position; empty: the first camera listed
    QString reportPath;  // empty: no report
    QString outputDir;   // where the run's folder is made; empty: as from the window
};

struct CommandLine {
    enum class Kind { kRun, kHelp, kUsageError };
    Kind kind = Kind::kUsageError;
    RunOptions options;
    QString error;  // one line, for kUsageError
};

// True when any argument is one of the options below: the program then runs
// unattended (or prints the usage, or names the mistake) and never shows its
// main window.
bool IsRunCommandLine(const QStringList& arguments);

// Reads the arguments (the program's name first, as Qt gives them). Numbers
// are checked against the rules of the test page's own inputs, so the command
// line accepts exactly what the page would accept.
CommandLine ParseRunCommandLine(const QStringList& arguments);

// The page's inputs the options are typed into, with their rules.
std::vector<TestInput> InputsOfTest(const RunnableTest& test);

// The position in the camera list that `wanted` names: an exact display
// name, an exact id, or a position counted from 0; empty wants the first.
// -1 when none fits.
int ChooseCamera(const QString& wanted, const QStringList& names, const QStringList& ids);

QString RunUsage();
