#include <gtest/gtest.h>
#include <QApplication>
#include <QWidget>
#include <thread>

#include "platform/message_box.h"
#include "platform/messaging.h"
#include "platform/testing/ui_driver.h"
#include "recording_dialog.h"

namespace {

constexpr int kThreads = 4;
constexpr int kPerThread = 500;

// Posts kPerThread messages from each of kThreads threads; wParam = thread, lParam = sequence.
std::vector<std::thread> StartPosters(HWND target) {
    std::vector<std::thread> posters;
    for (int t = 0; t < kThreads; ++t) {
        posters.emplace_back([target, t] {
            for (int i = 0; i < kPerThread; ++i) PostMessageW(target, WM_TEST_RECORD, t, i);
        });
    }
    return posters;
}

// Every thread's messages arrived, each thread's in the order it posted them.
void ExpectAllInOrder(const RecordingDialog& dlg) {
    ASSERT_EQ(dlg.received.size(), std::size_t{kThreads * kPerThread});
    std::vector<LPARAM> next(kThreads, 0);
    for (auto [thread, sequence] : dlg.received) EXPECT_EQ(sequence, next[thread]++);
}

enum class Loop { Plain, NestedModalDialog, MessageBox };

class PostedMessages : public ::testing::TestWithParam<Loop> {};

TEST_P(PostedMessages, ArriveInOrderPerThreadWhateverLoopRuns) {
    RecordingDialog dlg;
    dlg.Create();
    const HWND target = dlg.GetSafeHwnd();
    std::vector<std::thread> posters;
    auto waitForAll = [&] {
        EXPECT_TRUE(ui::PumpUntil([&] { return dlg.received.size() == kThreads * kPerThread; }));
    };

    switch (GetParam()) {
        case Loop::Plain:
            posters = StartPosters(target);
            waitForAll();
            break;
        case Loop::NestedModalDialog: {
            RecordingDialog modal;
            ui::RunInNextModalLoop([&](CWnd* running) {
                EXPECT_EQ(running, &modal);
                posters = StartPosters(target);
                waitForAll();
                modal.EndDialog(IDOK);
            });
            modal.DoModal();
            break;
        }
        case Loop::MessageBox:
            // The real box: its own loop must keep handling posted messages.
            ui::RunInNextModalLoop([&](CWnd*) {
                posters = StartPosters(target);
                waitForAll();
                ASSERT_TRUE(
                    ui::PumpUntil([] { return QApplication::activeModalWidget() != nullptr; }));
                QApplication::activeModalWidget()->close();
            });
            AfxMessageBox(QStringLiteral("Working"));
            break;
    }
    for (auto& p : posters) p.join();
    ExpectAllInOrder(dlg);
}

std::string LoopName(const ::testing::TestParamInfo<Loop>& info) {
    switch (info.param) {
        case Loop::Plain:
            return "Plain";
        case Loop::NestedModalDialog:
            return "NestedModalDialog";
        case Loop::MessageBox:
            return "MessageBox";
    }
    return "Unknown";
}

INSTANTIATE_TEST_SUITE_P(Loops, PostedMessages,
                         ::testing::Values(Loop::Plain, Loop::NestedModalDialog, Loop::MessageBox),
                         LoopName);

TEST(PostedMessages, ToADestroyedWindowReturnFalseWhileAThreadKeepsPosting) {
    auto dlg = std::make_unique<RecordingDialog>();
    dlg->Create();
    const HWND target = dlg->GetSafeHwnd();
    std::atomic<bool> stop{false};
    std::atomic<int> refused{0};
    std::thread poster([&] {
        while (!stop.load()) {
            if (!PostMessageW(target, WM_TEST_RECORD, 0, 0)) refused.fetch_add(1);
            // Lets the UI thread take its turn: under valgrind, which runs one
            // thread at a time, a poster that never yields floods the queue
            // with millions of messages the UI thread must then work through.
            std::this_thread::yield();
        }
    });
    ui::PumpUntil([&] { return dlg->received.size() > 100; });
    dlg.reset();  // destroyed while messages are still queued and still being posted
    ui::PumpUntil([&] { return refused.load() > 100; });
    ui::HandlePosted();  // anything still queued must not reach the freed dialog
    stop = true;
    poster.join();
    EXPECT_FALSE(IsWindow(target));
    EXPECT_FALSE(PostMessageW(target, WM_TEST_RECORD, 0, 0));
}

TEST(PostedMessages, DeviceChangeReachesTopLevelWindows) {
    struct DeviceDialog : RecordingDialog {
        LRESULT OnDeviceChange(WPARAM type, LPARAM) {
            types.push_back(type);
            return 0;
        }
        std::vector<WPARAM> types;
        const MessageMap* GetMessageMap() const override {
            static const MessageMap map(
                nullptr, {OnMessage(WM_DEVICECHANGE, &DeviceDialog::OnDeviceChange)});
            return &map;
        }
    } dlg;
    dlg.Create();
    std::thread([] { BroadcastDeviceChange(DBT_DEVNODES_CHANGED); }).join();
    ASSERT_TRUE(ui::PumpUntil([&] { return !dlg.types.empty(); }));
    EXPECT_EQ(dlg.types, std::vector<WPARAM>{DBT_DEVNODES_CHANGED});
}

}  // namespace
