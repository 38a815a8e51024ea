/*
 * Defines the open camera's handle and the camera table, empty until the first enumeration.
 */
#include "camera/camera_globals.h"

std::atomic<HNimbrel> g_hCamera{nullptr};
CameraEntry g_devices[NIMBREL_MAX] = {};
int g_deviceCount = 0;
