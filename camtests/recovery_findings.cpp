#include "camtests/recovery_findings.h"

#include <algorithm>

namespace {

const char* SettingName(RecoverySetting setting) {
    switch (setting) {
        case RecoverySetting::kAutoExposure:
            return "auto exposure";
        case RecoverySetting::kExposure:
            return "exposure";
        case RecoverySetting::kGain:
            return "gain";
        case RecoverySetting::kWhiteBalance:
            return "white balance";
    }
    return "";
}

QString SettingNumbers(RecoverySetting setting, const int (&value)[2]) {
    switch (setting) {
        case RecoverySetting::kAutoExposure:
            return value[0] ? QStringLiteral("on") : QStringLiteral("off");
        case RecoverySetting::kExposure:
            return QString("%1 µs").arg(value[0]);
        case RecoverySetting::kGain:
            return QString::number(value[0]);
        case RecoverySetting::kWhiteBalance:
            return QString("%1 K, tint %2").arg(value[0]).arg(value[1]);
    }
    return QString();
}

}  // namespace

QString SettingChangeLine(const SettingChange& change) {
    return QString("Cycle %1: the camera came back with %2 %3 instead of %4.")
        .arg(change.cycle)
        .arg(QLatin1String(SettingName(change.setting)))
        .arg(SettingNumbers(change.setting, change.after))
        .arg(SettingNumbers(change.setting, change.before));
}

void RecoveryFindings::Reset(const std::u16string& cameraId, bool autoReplug) {
    m_cameraId = cameraId;
    m_autoReplug = autoReplug;
    std::lock_guard lock(m_mutex);
    m_notDroppable = false;
    m_longestReturnMs = 0;
    m_first.clear();
    m_cyclesWithChanges = 0;
}

void RecoveryFindings::MarkNotDroppable() {
    std::lock_guard lock(m_mutex);
    m_notDroppable = true;
}

void RecoveryFindings::NoteReturn(int ms) {
    std::lock_guard lock(m_mutex);
    m_longestReturnMs = std::max(m_longestReturnMs, ms);
}

int RecoveryFindings::LongestReturnMs() const {
    std::lock_guard lock(m_mutex);
    return m_longestReturnMs;
}

void RecoveryFindings::NoteChanges(const std::vector<SettingChange>& changes) {
    if (changes.empty()) return;
    std::lock_guard lock(m_mutex);
    ++m_cyclesWithChanges;
    for (const SettingChange& change : changes) {
        const bool known = std::any_of(m_first.begin(), m_first.end(), [&](const auto& kept) {
            return kept.setting == change.setting;
        });
        if (!known) m_first.push_back(change);
    }
}

QStringList RecoveryFindings::NoteLines() const {
    std::lock_guard lock(m_mutex);
    QStringList lines;
    if (m_notDroppable) {
        lines << QStringLiteral("The camera could not be dropped: its recovery was not tested.");
    }
    for (const SettingChange& change : m_first) lines << SettingChangeLine(change);
    if (m_cyclesWithChanges > 1) {
        lines << QString("%1 cycles in all brought the camera back with other settings.")
                     .arg(m_cyclesWithChanges);
    }
    return lines;
}

bool RecoveryFindings::NothingTested() const {
    std::lock_guard lock(m_mutex);
    return m_notDroppable;
}

int RecoveryFindings::CyclesWithChanges() const {
    std::lock_guard lock(m_mutex);
    return m_cyclesWithChanges;
}

RecoveryFindings& CurrentRecoveryFindings() {
    static RecoveryFindings findings;
    return findings;
}
