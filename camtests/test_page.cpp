#include "camtests/test_page.h"

#include <stdexcept>

#include "app/dialog_resources.h"
#include "app/quorvane_dlg.h"
#include "app/resource.h"
#include "camera/camera_globals.h"
#include "camtests/completion_text.h"
#include "camtests/test_folder.h"
#include "capture/coordination.h"
#include "platform/clock.h"
#include "platform/message_box.h"
#include "platform/messaging.h"
#include "platform/property_sheet.h"

namespace {

// Each page has its own control ids, so each page gets its own table.
MessageMap BuildMessageMap(const TestPageData& data) {
    return MessageMap(nullptr, {
                                   OnEnChange(data.timesEditId, &CTestPage::OnEnChangeTimes),
                                   OnBnClicked(data.startButtonId, &CTestPage::OnBnClickedStart),
                                   OnMessage(data.progressMessage, &CTestPage::OnTestProgress),
                                   OnMessage(WM_TEST_WORKER_ENDED, &CTestPage::OnWorkerEnded),
                               });
}

HWND MainDialogWindow() {
    return g_pMainDlg ? g_pMainDlg->GetSafeHwnd() : nullptr;
}

}  // namespace

CTestPage::CTestPage(const TestPageData& data)
    : CPropertyPage(GetDialogTemplate(data.templateNumber)),
      m_data(data),
      m_messageMap(BuildMessageMap(data)) {}

CTestPage::~CTestPage() {
    if (IsRunning()) {
        m_bRunning.store(false, std::memory_order_release);
        if (m_data.lowerFlags) m_data.lowerFlags();
    }
    // A worker left over from a Stop may still wait for the main dialog; it
    // gives up at once, lowers what it raised and ends, so the join is short.
    RaiseAndWake(m_bAbandon);
    JoinWorker();
}

BOOL CTestPage::OnInitDialog() {
    CPropertyPage::OnInitDialog();
    UpdateProgressLabel();
    EnableDlgItem(m_data.startButtonId, false);
    return TRUE;
}

void CTestPage::UpdateProgressLabel() {
    SetDlgItemText(m_data.progressLabelId, QString::asprintf("%d/%d", m_nDone, m_nTimes));
}

// Start needs a positive count and no worker left over from a Stop; Stop is
// always available.
void CTestPage::UpdateStartButton() {
    EnableDlgItem(m_data.startButtonId, IsRunning() || (m_nTimes > 0 && !m_hThread));
}

void CTestPage::OnEnChangeTimes() {
    bool ok = false;
    const int times = GetDlgItemText(m_data.timesEditId).toInt(&ok);
    m_nTimes = ok ? times : 0;
    UpdateProgressLabel();
    UpdateStartButton();
}

void CTestPage::OnBnClickedStart() {
    if (IsRunning()) {
        StopRun();
    } else {
        StartRun();
    }
}

void CTestPage::StartRun() {
    if (m_hThread || m_nTimes <= 0) return;
    if (m_data.folderName) {
        try {
            g_outputDir = MakeTestFolderPath(m_data.folderName);
        } catch (const std::invalid_argument&) {
            return;  // no local time, no folder name: the run does not start
        }
        EnsureTestFolder(g_outputDir);  // a folder that cannot be made shows as failed saves
        m_strRunFolder = g_outputDir;
    }
    g_failedSaveCount.store(0, std::memory_order_release);
    if (m_data.raiseFlags) m_data.raiseFlags();
    m_bRunning.store(true, std::memory_order_release);

    m_run = TestRun{m_nTimes, m_run.number + 1, GetSafeHwnd(), MainDialogWindow()};
    SetDlgItemText(m_data.startButtonId, QStringLiteral("Stop"));
    EnableDlgItem(m_data.timesEditId, false);
    EnableCloseItem(false);
    m_hThread = WorkerThread::Begin(&CTestPage::WorkerMain, this);
}

// The worker is not waited for: it finishes its cycle, its late report is
// not counted, and Start stays disabled until it has ended.
void CTestPage::StopRun() {
    m_bRunning.store(false, std::memory_order_release);
    if (m_data.lowerFlags) m_data.lowerFlags();
    EnableCloseItem(true);
    ShowIdle();
}

LRESULT CTestPage::OnTestProgress(WPARAM run, LPARAM missed) {
    if (!IsRunning() || run != m_run.number) return 0;  // a stopped run's last cycle
    ++m_nDone;
    UpdateProgressLabel();
    const auto unanswered = static_cast<Handshake>(missed);
    const bool black = m_data.endsOnBlackFrame && g_blackFrame.load(std::memory_order_acquire);
    if (m_nDone != m_nTimes && !black && unanswered == Handshake::kNone) return 0;
    EndRun(unanswered);
    return 0;
}

// The worker has posted its last report and only returns, so the join is short.
void CTestPage::EndRun(Handshake missed) {
    m_bRunning.store(false, std::memory_order_release);
    if (m_data.lowerFlags && !m_data.lowersAfterBox) m_data.lowerFlags();
    JoinWorker();
    EnableCloseItem(true);
    const int failedSaves = g_failedSaveCount.load(std::memory_order_acquire);
    AfxMessageBox(CompletionText(QString::fromUtf8(m_data.completionText), missed, m_nDone,
                                 failedSaves, m_strRunFolder),
                  MB_OK);
    ShowIdle();
    if (m_data.lowerFlags && m_data.lowersAfterBox) m_data.lowerFlags();
}

LRESULT CTestPage::OnWorkerEnded(WPARAM run, LPARAM) {
    if (run == m_run.number) JoinWorker();  // it has returned; this only releases it
    UpdateStartButton();
    return 0;
}

void CTestPage::ShowIdle() {
    SetDlgItemText(m_data.startButtonId, QStringLiteral("Start"));
    EnableDlgItem(m_data.timesEditId, true);
    m_nDone = 0;
    UpdateProgressLabel();
    UpdateStartButton();
}

void CTestPage::EnableCloseItem(bool enable) {
    if (CPropertySheet* sheet = GetSheet()) sheet->EnableCloseItem(enable);
}

void CTestPage::JoinWorker() {
    if (!m_hThread) return;
    m_hThread->Join();
    m_hThread.reset();
}

void CTestPage::PostProgress(Handshake missed) const {
    PostMessageW(m_run.page, m_data.progressMessage, m_run.number, static_cast<LPARAM>(missed));
}

unsigned CTestPage::WorkerMain(void* argument) {
    CTestPage& page = *static_cast<CTestPage*>(argument);
    const unsigned result = page.m_data.worker(page);
    // The last act: from here on the page may join this thread at any time.
    PostMessageW(page.m_run.page, WM_TEST_WORKER_ENDED, page.m_run.number, 0);
    return result;
}
