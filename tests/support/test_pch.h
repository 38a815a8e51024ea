// Headers nearly every test file parses: the windowing code's shared headers,
// GoogleTest and a few more. Compiled once per build and shared by every test
// executable.
#pragma once

#include "pch/widgets_pch.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

#include <chrono>
#include <filesystem>
#include <thread>
