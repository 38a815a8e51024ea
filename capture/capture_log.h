// The captures of the run in progress, as the main dialog saves them: one
// record per capture with the problems its checks found, and a bounded set
// of thumbnails from which the run's contact sheet is chosen. User-interface
// thread only.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "capture/thumbnail.h"
#include "platform/wintypes.h"

struct LoggedCapture {
    std::string file;                   // the file's name in the run's folder
    int cycle = 0;                      // the cycle it belongs to, from 1
    std::vector<std::string> problems;  // what its checks found; empty when fine
};

struct SheetEntry {
    std::size_t capture = 0;  // index into Captures()
    Thumbnail thumbnail;
};

class CaptureLog {
public:
    static constexpr std::size_t kSheetSize = 60;

    // The cycle later captures belong to.
    void SetCycle(int cycle) { m_cycle = cycle; }

    // A capture saved (or not) under `path`; its thumbnail is made from the
    // frame in memory.
    void Note(const std::string& path, const void* bits, const BITMAPINFOHEADER& header,
              std::vector<std::string> problems);

    const std::vector<LoggedCapture>& Captures() const { return m_captures; }

    // The contact sheet: the first capture, the last, every capture with a
    // problem and evenly spaced others, at most kSheetSize, in capture order.
    std::vector<SheetEntry> Sheet() const;

private:
    void KeepEvenlySpaced(SheetEntry entry);

    int m_cycle = 1;
    std::vector<LoggedCapture> m_captures;
    // Bounded whatever the run's length: the first and the newest, those with
    // problems (at most kSheetSize), and every m_stride-th capture (at most
    // 2 * kSheetSize; the stride doubles when they would be more).
    std::vector<SheetEntry> m_first;
    std::vector<SheetEntry> m_newest;
    std::vector<SheetEntry> m_withProblems;
    std::vector<SheetEntry> m_spaced;
    std::size_t m_stride = 1;
};
