// What the response test's worker found over a run, for its completion box
// and its record: the first trouble of each kind, the controls the camera
// does not offer, the latest curve of each setting. One response run at a
// time; the worker writes, the page reads once the worker has ended.
#pragma once

#include <QStringList>
#include <array>
#include <mutex>
#include <vector>

#include "camtests/response_checks.h"
#include "capture/capture_checks.h"

class ResponseFindings {
public:
    void Reset();
    // Keeps the first finding of each control and kind; counts the others.
    void Add(const std::vector<ResponseFinding>& found);
    void MarkUntested(ResponseControl control);
    void KeepCurve(ResponseControl control, const std::vector<ResponseStep>& steps, int sweep);
    void CountFailedSave();
    // A file the worker saved in the run's folder, in cycle `cycle`.
    void NoteSaved(const std::string& file, int cycle);

    // The box's lines that fail the run, then those that only inform (the
    // controls not tested, the latest sweep's curves).
    QStringList TroubleLines() const;
    QStringList NoteLines() const;
    // No control at all could be tested.
    bool NothingTested() const;
    int FailedSaves() const;
    // The files saved, as the run's record lists its captures.
    std::vector<CaptureRecord> Saved() const;
    std::vector<ResponseStep> Curve(ResponseControl control) const;

private:
    mutable std::mutex m_mutex;  // guards everything below
    std::vector<ResponseFinding> m_first;
    std::vector<int> m_again;  // further sweeps with the same trouble, beside m_first
    std::array<bool, kResponseControls> m_untested{};
    std::array<std::vector<ResponseStep>, kResponseControls> m_curves;  // the latest sweep's
    int m_curveSweep = 0;
    int m_failedSaves = 0;
    std::vector<CaptureRecord> m_saved;
};

ResponseFindings& CurrentResponseFindings();
