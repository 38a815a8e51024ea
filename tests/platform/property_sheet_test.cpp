/*
 * Checks a property sheet made of three small pages: its tab captions, when page windows are
 * created, the starting page, the close item and the end of the page handles. SampleSheet owns the
 * CountingPage objects and gives raw pointers to AddPage, so a test reaches a page through
 * pages[i] once Create or DoModal has run. DoModal blocks until the sheet closes, so the steps of
 * the modal test are queued with RunInNextModalLoop first.
 */
#include <gtest/gtest.h>
#include <memory>

#include "platform/messaging.h"
#include "platform/property_sheet.h"
#include "platform/testing/ui_driver.h"

namespace {

const DialogTemplate kFirst{
    910, "First", 100, 40, {{ControlKind::PushButton, 1, "A", 3, 3, 40, 14}}};
const DialogTemplate kSecond{
    911, "Second", 120, 60, {{ControlKind::PushButton, 2, "B", 3, 3, 40, 14}}};
const DialogTemplate kThird{912, "Third", 80, 30, {}};

class CountingPage : public CPropertyPage {
public:
    using CPropertyPage::CPropertyPage;
    BOOL OnInitDialog() override {
        ++inits;
        return TRUE;
    }
    int inits = 0;
};

class SampleSheet : public CPropertySheet {
public:
    explicit SampleSheet(int start = 0) : CPropertySheet("Sample sheet", nullptr, start) {
        for (const DialogTemplate* t : {&kFirst, &kSecond, &kThird}) {
            pages.push_back(std::make_unique<CountingPage>(*t));
            AddPage(pages.back().get());
        }
    }
    // Members go before the base class, so these pages are already destroyed when the
    // CPropertySheet destructor runs.
    std::vector<std::unique_ptr<CountingPage>> pages;
};

TEST(PropertySheet, TabsCarryTheTemplateCaptionsInOrder) {
    SampleSheet sheet;
    sheet.Create();
    EXPECT_EQ(sheet.GetWindowText(), "Sample sheet");
    EXPECT_EQ(sheet.GetTabCaption(0), "First");
    EXPECT_EQ(sheet.GetTabCaption(1), "Second");
    EXPECT_EQ(sheet.GetTabCaption(2), "Third");
}

TEST(PropertySheet, CreatesEachPageOnItsFirstSelectionOnly) {
    SampleSheet sheet;
    sheet.Create();
    EXPECT_TRUE(sheet.pages[0]->HasWindow());
    EXPECT_FALSE(sheet.pages[1]->HasWindow());
    EXPECT_FALSE(sheet.pages[2]->HasWindow());
    sheet.SetActivePage(1);
    sheet.SetActivePage(0);
    sheet.SetActivePage(1);
    EXPECT_TRUE(sheet.pages[1]->HasWindow());
    // Page 0 was selected twice, at the start and by the second SetActivePage, yet its count stays
    // 1: going back to a page must reuse its window.
    EXPECT_EQ(sheet.pages[0]->inits, 1);
    EXPECT_EQ(sheet.pages[1]->inits, 1);
    EXPECT_FALSE(sheet.pages[2]->HasWindow());
}

TEST(PropertySheet, StartsOnTheChosenPage) {
    SampleSheet sheet(2);
    sheet.Create();
    EXPECT_EQ(sheet.GetActiveIndex(), 2);
    EXPECT_TRUE(sheet.pages[2]->HasWindow());
    EXPECT_FALSE(sheet.pages[0]->HasWindow());
}

using CloseGesture = bool (*)(CWnd&);

class SheetCloseItem : public ::testing::TestWithParam<CloseGesture> {};

TEST_P(SheetCloseItem, DisabledKeepsTheModalSheetOpenEnabledClosesIt) {
    SampleSheet sheet;
    bool stillOpenWhileDisabled = false;
    // The steps run inside the DoModal call below, so the locals captured by reference are still
    // alive.
    ui::RunInNextModalLoop([&](CWnd* modal) {
        ASSERT_EQ(modal, &sheet);
        sheet.EnableCloseItem(false);
        GetParam()(sheet);
        // Handles a close that was only posted; without this the sheet could look open merely
        // because the close was still waiting.
        ui::HandlePosted();
        stillOpenWhileDisabled = sheet.Widget()->isVisible();
        sheet.EnableCloseItem(true);
        GetParam()(sheet);
    });
    sheet.DoModal();  // returns only once the gesture closed it
    EXPECT_TRUE(stillOpenWhileDisabled);
    EXPECT_FALSE(sheet.Widget()->isVisible());
}

INSTANTIATE_TEST_SUITE_P(Gestures, SheetCloseItem,
                         ::testing::Values(&ui::PressCloseBox, &ui::PressEscape),
                         [](const auto& info) {
                             return std::string(info.param == &ui::PressCloseBox ? "CloseBox"
                                                                                 : "Escape");
                         });

TEST(PropertySheet, PagesLoseTheirHandlesWhenTheSheetGoes) {
    HWND pageHandle = nullptr;
    {
        SampleSheet sheet;
        sheet.Create();
        pageHandle = sheet.pages[0]->GetSafeHwnd();
        EXPECT_TRUE(IsWindow(pageHandle));
    }
    EXPECT_FALSE(IsWindow(pageHandle));
}

}  // namespace
