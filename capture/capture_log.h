// The contact sheet of the run in progress, as the main dialog saves its
// captures: a bounded set of thumbnails from which the sheet is chosen,
// whatever the run's length. The captures themselves are the run's checks'
// (capture_checks.h). User-interface thread only.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "capture/thumbnail.h"
#include "platform/wintypes.h"

struct SheetEntry {
    std::size_t capture = 0;  // the capture's place in the run, from 0
    std::string file;         // its file's name in the run's folder; empty when none
    int cycle = 0;            // the cycle it belongs to, from 1
    bool failed = false;      // some check of it failed
    Thumbnail thumbnail;
};

class CaptureLog {
public:
    static constexpr std::size_t kSheetSize = 60;

    // A capture of `cycle` saved (or not) as `file`; its thumbnail is made
    // from the frame in memory.
    void Note(const std::string& file, int cycle, bool failed, const void* bits,
              const BITMAPINFOHEADER& header);

    // The contact sheet: the first capture, the last, every capture with a
    // problem and evenly spaced others, at most kSheetSize, in capture order.
    std::vector<SheetEntry> Sheet() const;

private:
    void KeepEvenlySpaced(SheetEntry entry);

    std::size_t m_noted = 0;
    // Bounded whatever the run's length: the first and the newest, those with
    // problems (at most kSheetSize), and every m_stride-th capture (at most
    // 2 * kSheetSize; the stride doubles when they would be more).
    std::vector<SheetEntry> m_first;
    std::vector<SheetEntry> m_newest;
    std::vector<SheetEntry> m_withProblems;
    std::vector<SheetEntry> m_spaced;
    std::size_t m_stride = 1;
};
