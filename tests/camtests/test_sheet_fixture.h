// A main dialog with one small simulated camera open, the "Test" sheet shown
// without a modal loop, a sped-up program clock, completion boxes answered by
// the test, and the run folders removed afterwards.
#pragma once

#include <gtest/gtest.h>

#include <QString>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "app/quorvane_dlg.h"
#include "app/resource.h"
#include "camtests/open_close_test_page.h"
#include "camtests/test_property_sheet.h"
#include "nimbrel/simulation.h"
#include "platform/wintypes.h"

// Readable failure messages.
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

namespace camtests_test {

// Program time runs this much faster than real time: a cycle's two pauses
// take 50 ms, and the 10 s limit of a wait is half a second, long enough for
// a busy machine to answer.
constexpr unsigned kSpeedup = 20;

constexpr int kOpenCloseTab = 5;
constexpr int kTimesEdit = 1040;
constexpr int kStartButton = 1041;
constexpr int kProgressLabel = 1042;

// The camera of these tests: one small live size at few frames a second, so
// that the sped-up clock stays light on the machine.
nimbrel::CameraModel BenchCamera();
std::u16string BenchCameraId();

// What the page showed while its completion box was up.
struct ShownBox {
    QString text;
    QString label;
    QString button;
    bool closeItemEnabled;
};

// The files of a run folder, by name.
std::set<std::string> FilesIn(const std::string& folder);
// The capture numbers at the front of those names ("3_320x240_..." is 3).
std::multiset<int> CaptureNumbers(const std::string& folder);

class TestSheetTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The local time stands still at a second of this test's own (its name
    // picks it), so that the run folder is known and no other test shares it;
    // milliseconds still advance so that capture names differ.
    void UseFixedSecond();
    SYSTEMTIME FixedSecond() const { return m_fixed; }
    std::string FolderOfFixedSecond() const;

    // Shows the sheet modelessly on the open/close page.
    COpenCloseTestPropertyPage& ShowOpenClosePage();
    // Types the count and presses Start; remembers the run folder for cleanup.
    void StartRun(int times);
    // Waits until the page is idle with no worker left.
    bool WaitUntilIdle();
    QString Label() const { return page->GetDlgItemText(kProgressLabel); }
    QString Button() const { return page->GetDlgItemText(kStartButton); }
    void RemoveAfterwards(const std::string& path) { m_cleanup.push_back(path); }

    std::unique_ptr<CQuorvaneDlg> dlg;
    std::unique_ptr<CTestPropertySheet> sheet;
    COpenCloseTestPropertyPage* page = nullptr;
    std::vector<ShownBox> boxes;

private:
    SYSTEMTIME m_fixed{};
    std::vector<std::string> m_cleanup;
};

}  // namespace camtests_test
