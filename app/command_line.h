// The program's camera sources, --cameras SOURCES (or --cameras=SOURCES): read
// before anything else, in either mode (the main window or an unattended run).
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

#include "nimbrel/camera_sources.h"

struct ProgramCommandLine {
    // The sources to list cameras from; unset after a mistake, told in `error`.
    std::optional<nimbrel::CameraSources> cameras;
    QString error;
    // The arguments without --cameras and its value, the program's name first.
    QStringList rest;
};

// Reads the arguments, the program's name first. Default: the simulated bench.
ProgramCommandLine ParseProgramCommandLine(const QStringList& arguments);
