/*
 * Builds dialogs from one shared template and checks their pixel layout and how their controls
 * behave. Most tests create a SampleDialog, call Create before touching any control, and then act
 * on controls by id, either as a user through the ui helpers or as the program through the
 * dialog's own methods. Control notifications pass through the dialog's message map to handlers
 * that count clicks or append to `seen`, and the tests read these back along with the control's
 * state.
 */
#include <gtest/gtest.h>
#include <QLineEdit>

#include "platform/dialog.h"
#include "platform/testing/ui_driver.h"

namespace {

using K = ControlKind;

const DialogTemplate& SampleTemplate() {
    // Positions and sizes are in dialog units, not pixels, and the tests find controls by their
    // ids, 40 to 46. Only 44 starts a group; 45 follows without the flag and so belongs to the
    // same one.
    static const DialogTemplate t{901,
                                  "Sample",
                                  163,
                                  48,
                                  {
                                      {K::Static, kNoId, "Times:", 3, 8, 50, 8},
                                      {K::Edit, 40, "", 73, 6, 85, 13, kTabStop},
                                      {K::PushButton, 41, "Start", 3, 30, 50, 14, kTabStop},
                                      {K::Static, 42, "0/0", 73, 30, 85, 8, kAlignRight},
                                      {K::DropDownList, 43, "", 3, 3, 95, 30, kTabStop},
                                      {K::AutoRadioButton, 44, "Bin", 3, 5, 29, 10, kGroupStart},
                                      {K::AutoRadioButton, 45, "Skip", 3, 20, 29, 10},
                                      {K::Slider, 46, "", 45, 39, 143, 15},
                                  }};
    return t;
}

struct Notification {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

class SampleDialog : public CDialog {
public:
    SampleDialog() : CDialog(SampleTemplate()) {}
    std::vector<Notification> seen;
    int clicks = 0;
    void OnStart() { ++clicks; }
    // Records fixed values, since the tests only count these entries. They go into the same list
    // as the scroll entries, so order across both kinds is kept.
    void OnTimes() { seen.push_back({WM_COMMAND, EN_CHANGE, 0}); }
    void OnScroll(UINT code, UINT pos, int) {
        seen.push_back({WM_HSCROLL, code, static_cast<LPARAM>(pos)});
    }

protected:
    const MessageMap* GetMessageMap() const override {
        // Built once and shared by all instances. The scroll entry names no control, unlike the
        // other two. The radio buttons and the list have no entry, so using them records nothing.
        static const MessageMap map(nullptr, {
                                                 OnBnClicked(41, &SampleDialog::OnStart),
                                                 OnEnChange(40, &SampleDialog::OnTimes),
                                                 OnHScrollMessage(&SampleDialog::OnScroll),
                                             });
        return &map;
    }
};

TEST(DialogFont, HasTheBaseUnitsOfTheDialogFont) {
    // A machine without the font silently draws with another: these would change.
    EXPECT_EQ(DialogBaseUnits(), QSize(6, 13));
}

struct LayoutCase {
    int id;
    QRect pixels;  // from x*6/4, y*13/8 rounded half up, per edge
};

class TemplateLayout : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(TemplateLayout, PlacesControlsAtTheirPixelRectangles) {
    SampleDialog dlg;
    dlg.Create();
    EXPECT_EQ(dlg.GetDlgItemRect(GetParam().id), GetParam().pixels);
}

// Each edge is rounded, not the size. For control 40, x is 73 * 6 / 4 = 109.5, so 110, and the
// right edge is 158 * 6 / 4 = 237. A QRect made from two points includes the second, hence 236.
// Rounding the width by itself would give 128 pixels instead of 127.
INSTANTIATE_TEST_SUITE_P(
    Sample, TemplateLayout,
    ::testing::Values(LayoutCase{40, QRect(QPoint(110, 10),
                                           QPoint(236, 30))},  // 73,6 85x13 -> right 237, bottom 31
                      LayoutCase{41, QRect(QPoint(5, 49), QPoint(79, 71))},  // 3,30 50x14
                      LayoutCase{42, QRect(QPoint(110, 49), QPoint(236, 61))}),
    [](const auto& info) { return "Control" + std::to_string(info.param.id); });

TEST(DialogTemplateRun, ClientSizeFollowsTheTemplate) {
    SampleDialog dlg;
    dlg.Create();
    // 163 * 6 / 4 is 244.5, rounded up to 245; 48 * 13 / 8 is exactly 78.
    EXPECT_EQ(dlg.Widget()->size(), QSize(245, 78));  // 163 x 48 dialog units
    EXPECT_EQ(dlg.GetWindowText(), "Sample");
}

TEST(DigitsOnlyEdit, AcceptsDigitsAndNothingElse) {
    SampleDialog dlg;
    dlg.Create();
    for (const char* typed : {"+5", "-3", "1,234", "12a3", " 7"}) {
        ui::Type(dlg, 40, QString::fromLatin1(typed));
        for (QChar c : dlg.GetDlgItemText(40)) EXPECT_TRUE(c.isDigit()) << typed;
    }
    // The comma alone is dropped and the digits around it stay. The exact match also shows that
    // typing replaces what the loop left in the field.
    ui::Type(dlg, 40, "1,234");
    EXPECT_EQ(dlg.GetDlgItemText(40), "1234");
}

TEST(Controls, ReportClicksOnlyWhileEnabled) {
    SampleDialog dlg;
    dlg.Create();
    EXPECT_TRUE(ui::Click(dlg, 41));
    dlg.EnableDlgItem(41, false);
    EXPECT_FALSE(ui::Click(dlg, 41));
    EXPECT_EQ(dlg.clicks, 1);
}

TEST(Controls, DropDownListKeepsInsertionOrderAndStartsUnselected) {
    SampleDialog dlg;
    dlg.Create();
    // Not in alphabetical order, so a list that sorted its items would give alpha, mu, zeta and
    // fail.
    for (const char* item : {"zeta", "alpha", "mu"}) dlg.ComboAddString(43, item);
    EXPECT_EQ(dlg.ComboGetItems(43), QStringList({"zeta", "alpha", "mu"}));
    EXPECT_EQ(dlg.ComboGetCurSel(43), -1);
    dlg.ComboSetCurSel(43, 2);
    EXPECT_EQ(dlg.ComboGetCurSel(43), 2);
}

TEST(Controls, AutomaticRadioButtonsCheckOneOfTheirGroup) {
    SampleDialog dlg;
    dlg.Create();
    // 0 stands for no button checked, which is how the template starts.
    EXPECT_EQ(dlg.GetCheckedRadioButton(44, 45), 0);
    ui::Click(dlg, 45);
    EXPECT_EQ(dlg.GetCheckedRadioButton(44, 45), 45);
    ui::Click(dlg, 44);
    EXPECT_EQ(dlg.IsDlgButtonChecked(45), BST_UNCHECKED);
    // -1 matches neither button, so the whole group is cleared.
    dlg.CheckRadioButton(44, 45, -1);
    EXPECT_EQ(dlg.GetCheckedRadioButton(44, 45), 0);
}

TEST(Controls, SliderReportsEveryDragStepAndTheReleaseButNotProgramMoves) {
    SampleDialog dlg;
    dlg.Create();
    dlg.SliderSetRange(46, 0, 100, false);
    dlg.SliderSetPos(46, 10);
    // Neither setting the range nor moving the slider from the program may call the scroll
    // handler.
    EXPECT_TRUE(dlg.seen.empty());
    for (int pos : {20, 30, 40}) {
        ui::DragSlider(dlg, 46, pos);
        // ASSERT, because back() on an empty vector is undefined.
        ASSERT_FALSE(dlg.seen.empty());
        EXPECT_EQ(dlg.seen.back().message, WM_HSCROLL);
        EXPECT_EQ(dlg.seen.back().lParam, pos);  // the position is already the slider's
        EXPECT_EQ(dlg.SliderGetPos(46), pos);
    }
    // The release must add exactly one entry of its own, after those of the drags.
    const auto moves = dlg.seen.size();
    ui::ReleaseSlider(dlg, 46);
    ASSERT_EQ(dlg.seen.size(), moves + 1);
    EXPECT_EQ(dlg.seen.back().wParam, TB_ENDTRACK);
}

TEST(Controls, EditChangeIsReportedForTypingAndForTextSetByTheProgram) {
    SampleDialog dlg;
    dlg.Create();
    ui::Type(dlg, 40, "12");
    const auto typed = dlg.seen.size();
    // At least one report per typed character; the exact number is left open. Text set by the
    // program, below, must give exactly one.
    EXPECT_GE(typed, 2u);
    dlg.SetDlgItemText(40, "7");
    EXPECT_EQ(dlg.seen.size(), typed + 1);
}

}  // namespace
