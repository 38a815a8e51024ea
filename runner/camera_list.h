// `quorvane --list-cameras`: the cameras the chosen sources list, one line
// each or as JSON, for a person or a script (the shell completion) choosing
// --camera. No camera is opened.
#pragma once

#include <QByteArray>
#include <QString>
#include <vector>

#include "nimbrel/camera_description.h"

// One line per camera in list order, fields separated by tabs: position,
// display name, id, source, "live: W x H, ..." and "still: ...". A list with
// no camera is one line saying so and naming `sources`.
QString CameraListText(const std::vector<nimbrel::CameraDescription>& cameras,
                       const QString& sources);

// {"sources": ..., "cameras": [{"position", "name", "id", "source",
// "liveSizes", "stillSizes"}]}; sizes are [{"width", "height"}], or null when
// they are read only from the open camera.
QByteArray CameraListJson(const std::vector<nimbrel::CameraDescription>& cameras,
                          const QString& sources);

// The whole program in that mode, once the sources are in use: prints the
// list on standard output and returns the exit status (0; 2 when a test-only
// variable is wrong).
int ListCamerasCommand(const QString& sources, bool asJson);
