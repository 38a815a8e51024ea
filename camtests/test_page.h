// The pattern every test page follows: type a number of cycles, press Start,
// a worker repeats the test's cycle while the label counts "done/total" and
// the button reads "Stop"; at the end a completion box, then idle again.
// A page is its data (TestPageData) and its worker.
#pragma once

#include <QString>
#include <atomic>
#include <string>

#include "camtests/test_handshakes.h"
#include "platform/message_map.h"
#include "platform/property_page.h"
#include "platform/worker_thread.h"

class CTestPage;

struct TestPageData {
    int templateNumber;
    int timesEditId;
    int startButtonId;
    int progressLabelId;
    UINT progressMessage;
    const char* folderName;  // null: the test writes no files and keeps g_outputDir
    const char* completionText;
    bool endsOnBlackFrame;
    void (*raiseFlags)();  // Start, before the worker begins
    void (*lowerFlags)();  // Stop, completion and destruction of a running page
    bool lowersAfterBox;   // at completion: lower the flags once the box is dismissed
    unsigned (*worker)(CTestPage& page);
};

// What the worker of one run is given. Written by Start while no worker
// exists and left alone until that worker has ended.
struct TestRun {
    int count = 0;        // cycles asked for
    WPARAM number = 0;    // tells this run's messages from those of a stopped run
    HWND page = nullptr;  // where progress goes
    HWND mainDialog = nullptr;
};

class CTestPage : public CPropertyPage {
public:
    explicit CTestPage(const TestPageData& data);
    // Makes a worker that still runs give up its waits and pauses, then joins it.
    ~CTestPage() override;

    BOOL OnInitDialog() override;

    void OnEnChangeTimes();
    void OnBnClickedStart();
    LRESULT OnTestProgress(WPARAM run, LPARAM missed);
    LRESULT OnWorkerEnded(WPARAM run, LPARAM);
    void UpdateProgressLabel();

    // For the worker thread.
    const TestRun& Run() const { return m_run; }
    bool IsRunning() const { return m_bRunning.load(std::memory_order_acquire); }
    const std::atomic<bool>& AbandonFlag() const { return m_bAbandon; }
    bool IsAbandoned() const { return m_bAbandon.load(std::memory_order_acquire); }
    void PostProgress(Handshake missed = Handshake::kNone) const;

    // State, for the sheet and for tests (user-interface thread).
    const TestPageData& Data() const { return m_data; }
    int Times() const { return m_nTimes; }
    int Done() const { return m_nDone; }
    bool HasWorker() const { return m_hThread != nullptr; }

protected:
    const MessageMap* GetMessageMap() const override { return &m_messageMap; }

private:
    static unsigned WorkerMain(void* page);
    void StartRun();
    void StopRun();
    void EndRun(Handshake missed);
    void ShowIdle();
    void UpdateStartButton();
    void EnableCloseItem(bool enable);
    void JoinWorker();

    std::atomic<bool> m_bRunning{false};
    int m_nTimes = 0;
    int m_nDone = 0;
    ThreadHandle m_hThread;

    const TestPageData& m_data;  // static data of the page class
    const MessageMap m_messageMap;
    std::atomic<bool> m_bAbandon{false};
    TestRun m_run;
    std::string m_strRunFolder;  // the folder of the current run, for the completion box
};
