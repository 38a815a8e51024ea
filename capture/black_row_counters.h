// Counting the black pixels of one row of a 24-bit bitmap, in several
// implementations for different processors. All give the same count.
#pragma once

#include <cstdint>
#include <span>

namespace black_rows {

// The number of pixels among the first `pixels` three-byte pixels at `row`
// whose three bytes are all zero. Reads exactly 3 * pixels bytes.
using RowCounter = std::int64_t (*)(const std::uint8_t* row, std::int64_t pixels);

struct Implementation {
    const char* name;
    RowCounter count;
    bool (*runsHere)();  // whether this processor has the instructions it needs
};

// Every implementation of this build, fastest first; the last one runs anywhere.
std::span<const Implementation> Implementations();

// The fastest implementation this processor runs.
RowCounter Fastest();

}  // namespace black_rows
