// The program's command line. --cameras chooses where cameras come from; --help
// describes it.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

#include "nimbrel/camera_sources.h"

struct CommandLine {
    // Set when the program is to run with these sources.
    std::optional<nimbrel::CameraSources> cameras;
    // Otherwise the program ends at once with this code, after printing the text.
    int exitCode = 0;
    QString text;
};

// Reads the arguments, the program's name first.
CommandLine ParseCommandLine(const QStringList& arguments);
