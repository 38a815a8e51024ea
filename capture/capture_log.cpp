/*
 * Keeps a bounded pool of thumbnails while a run goes on and picks a contact sheet from it on
 * demand. Note files each capture into up to four lists, and KeepEvenlySpaced thins one of them by
 * doubling a stride as the run grows. Sheet changes none of these lists, so it can be called
 * mid-run.
 */
#include "capture/capture_log.h"

#include <algorithm>

void CaptureLog::Note(const std::string& file, int cycle, bool failed, const void* bits,
                      const BITMAPINFOHEADER& header) {
    const std::size_t index = m_noted++;
    SheetEntry entry{index, file, cycle, failed, MakeThumbnail(bits, header)};
    if (index == 0) m_first = {entry};
    // Once full, the earliest problems stay and later ones are not added.
    if (failed && m_withProblems.size() < kSheetSize) m_withProblems.push_back(entry);
    if (index % m_stride == 0) KeepEvenlySpaced(entry);
    // Moved last, because the lists above copy from entry.
    m_newest = {std::move(entry)};
}

void CaptureLog::KeepEvenlySpaced(SheetEntry entry) {
    m_spaced.push_back(std::move(entry));
    if (m_spaced.size() <= 2 * kSheetSize) return;
    m_stride *= 2;
    // Capture 120 makes 121 entries at stride 1; stride 2 then leaves 0, 2 .. 120, which is 61.
    std::erase_if(m_spaced, [this](const SheetEntry& e) { return e.capture % m_stride != 0; });
}

std::vector<SheetEntry> CaptureLog::Sheet() const {
    std::vector<SheetEntry> chosen;
    const auto add = [&chosen](const SheetEntry& e) {
        if (chosen.size() >= kSheetSize) return;
        if (std::none_of(chosen.begin(), chosen.end(),
                         [&e](const SheetEntry& c) { return c.capture == e.capture; })) {
            chosen.push_back(e);
        }
    };
    // List order is priority when room runs short; a lone capture is both first and newest, and
    // add takes it once.
    for (const auto* list : {&m_first, &m_newest, &m_withProblems}) {
        for (const SheetEntry& e : *list) add(e);
    }
    // Evenly spaced over the others kept, as many as there is room for.
    std::vector<const SheetEntry*> others;
    for (const SheetEntry& e : m_spaced) {
        if (std::none_of(chosen.begin(), chosen.end(),
                         [&e](const SheetEntry& c) { return c.capture == e.capture; })) {
            others.push_back(&e);
        }
    }
    const std::size_t room = kSheetSize - std::min(kSheetSize, chosen.size());
    const std::size_t take = std::min(room, others.size());
    // With 98 others and 58 places, i = 0, 1, 2 .. 57 picks 0, 1, 3 .. 96. With take 0 the
    // division is never reached.
    for (std::size_t i = 0; i < take; ++i) add(*others[i * others.size() / take]);
    std::sort(chosen.begin(), chosen.end(),
              [](const SheetEntry& a, const SheetEntry& b) { return a.capture < b.capture; });
    return chosen;
}
