#include "camtests/response_findings.h"

#include <algorithm>

namespace {

std::size_t IndexOf(ResponseControl control) {
    return static_cast<std::size_t>(control);
}

}  // namespace

void ResponseFindings::Reset() {
    std::lock_guard lock(m_mutex);
    m_first.clear();
    m_again.clear();
    m_untested = {};
    for (auto& curve : m_curves) curve.clear();
    m_curveSweep = 0;
    m_failedSaves = 0;
    m_saved.clear();
}

void ResponseFindings::Add(const std::vector<ResponseFinding>& found) {
    std::lock_guard lock(m_mutex);
    for (const ResponseFinding& finding : found) {
        const auto same = std::find_if(m_first.begin(), m_first.end(), [&](const auto& kept) {
            return kept.control == finding.control && kept.trouble == finding.trouble;
        });
        if (same == m_first.end()) {
            m_first.push_back(finding);
            m_again.push_back(0);
        } else if (same->sweep != finding.sweep) {
            ++m_again[static_cast<std::size_t>(same - m_first.begin())];
        }
    }
}

void ResponseFindings::MarkUntested(ResponseControl control) {
    std::lock_guard lock(m_mutex);
    m_untested[IndexOf(control)] = true;
}

void ResponseFindings::KeepCurve(ResponseControl control, const std::vector<ResponseStep>& steps,
                                 int sweep) {
    std::lock_guard lock(m_mutex);
    m_curves[IndexOf(control)] = steps;
    m_curveSweep = sweep;
}

void ResponseFindings::CountFailedSave() {
    std::lock_guard lock(m_mutex);
    ++m_failedSaves;
}

void ResponseFindings::NoteSaved(const std::string& file, int cycle) {
    CaptureRecord capture;
    capture.cycle = cycle;
    capture.file = file;
    capture.saved = true;
    std::lock_guard lock(m_mutex);
    m_saved.push_back(std::move(capture));
}

std::vector<CaptureRecord> ResponseFindings::Saved() const {
    std::lock_guard lock(m_mutex);
    return m_saved;
}

QStringList ResponseFindings::TroubleLines() const {
    std::lock_guard lock(m_mutex);
    QStringList lines;
    for (std::size_t i = 0; i < m_first.size(); ++i) {
        QString line = ResponseFindingLine(m_first[i]);
        if (m_again[i] == 1) line += QStringLiteral(" So did 1 more sweep.");
        if (m_again[i] > 1) line += QString(" So did %1 more sweeps.").arg(m_again[i]);
        lines << line;
    }
    return lines;
}

QStringList ResponseFindings::NoteLines() const {
    std::lock_guard lock(m_mutex);
    QStringList lines;
    for (int c = 0; c < kResponseControls; ++c) {
        const auto control = static_cast<ResponseControl>(c);
        if (m_untested[IndexOf(control)]) lines << NotTestedLine(control);
    }
    for (int c = 0; c < kResponseControls; ++c) {
        const auto control = static_cast<ResponseControl>(c);
        const std::vector<ResponseStep>& curve = m_curves[IndexOf(control)];
        if (!curve.empty()) lines << CurveLine(control, curve, m_curveSweep);
    }
    return lines;
}

bool ResponseFindings::NothingTested() const {
    std::lock_guard lock(m_mutex);
    return std::all_of(m_untested.begin(), m_untested.end(),
                       [](bool untested) { return untested; });
}

int ResponseFindings::FailedSaves() const {
    std::lock_guard lock(m_mutex);
    return m_failedSaves;
}

std::vector<ResponseStep> ResponseFindings::Curve(ResponseControl control) const {
    std::lock_guard lock(m_mutex);
    return m_curves[IndexOf(control)];
}

ResponseFindings& CurrentResponseFindings() {
    static ResponseFindings findings;
    return findings;
}
