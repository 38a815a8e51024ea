// Names for the cases of parameterised suites. CTest lists every case by its
// name, so a name must read well and stay the same from one build to the next
// (gtest would otherwise print the parameter, pointers and all).
#pragma once

#include <string>

// "<prefix><value>" for a suite of numbers.
inline auto NumberedCase(std::string prefix) {
    return [prefix = std::move(prefix)](const auto& info) {
        return prefix + std::to_string(info.param);
    };
}
