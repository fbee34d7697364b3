/*
 * Checks the program's menu, accelerator, string and dialog tables against expected values written
 * out here, then opens the dialogs to see that their controls fit the screen. The table tests read
 * TvkResourceTables directly and need no windows. The last test makes those tables current for the
 * window system, runs each dialog modally and restores the previous tables afterwards.
 */
#include "tests/support/UiTest.h"

#include "platform/ui/CDialog.h"
#include "platform/ui/ResourceTables.h"
#include "platform/ui/ShellMetrics.h"
#include "res/tables/ResourceIds.h"
#include "res/tables/TvkResources.h"

namespace {

const ResourceTables& R() { return TvkResourceTables(); }

// The texts are compared with their spaces, so "File " and " Calibrate " must keep them. Entries
// that open a popup have id 0, while the two direct commands carry their own ids.
TEST(TvkResources, MenuTextsAndCommandsAreExactlyTheMeters)
{
    const MenuTemplate* menu = R().FindMenu(IDR_MAINFRAME);
    ASSERT_NE(menu, nullptr);
    // The counts are asserted before the loops, since the loops index the tables without further
    // checks.
    ASSERT_EQ(menu->items.size(), 4u);
    struct Top {
        const char* text;
        UINT id;
        bool popup;
    };
    const Top tops[] = {
        {"File ", 0, true}, {" Calibrate ", 32778, false}, {" Job/Area ", 32785, false}, {" Help", 0, true}};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_STREQ(menu->items[i].text, tops[i].text);
        EXPECT_EQ(menu->items[i].id, tops[i].id);
        // Masks out the popup bit, so other menu flags do not affect the result.
        EXPECT_EQ((menu->items[i].flags & MF_POPUP) != 0, tops[i].popup);
    }
    const std::pair<const char*, UINT> file[] = {
        {"Exit", 57665}, {"Reset", 32789}, {"Save As", 32790}, {"Set Data Path", 32791}};
    ASSERT_EQ(menu->items[0].popup.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_STREQ(menu->items[0].popup[i].text, file[i].first);
        EXPECT_EQ(menu->items[0].popup[i].id, file[i].second);
    }
    ASSERT_EQ(menu->items[3].popup.size(), 2u);
    EXPECT_STREQ(menu->items[3].popup[0].text, "About TVK-7");
    EXPECT_EQ(menu->items[3].popup[0].id, 57664u);
    EXPECT_STREQ(menu->items[3].popup[1].text, "Index");
    EXPECT_EQ(menu->items[3].popup[1].id, 57671u);
}

TEST(TvkResources, AcceleratorsAndStrings)
{
    const AcceleratorTable* accel = R().FindAccelerators(IDR_MAINFRAME);
    ASSERT_NE(accel, nullptr);
    // With FVIRTKEY the key is a virtual-key code, and for letters that is the capital's character
    // code, so 'N' can be written directly.
    const std::pair<WORD, WORD> expected[] = {{'N', 57600}, {'Z', 57643}, {'X', 57635}, {'C', 57634}, {'V', 57637}};
    ASSERT_EQ(accel->entries.size(), 5u);
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(accel->entries[i].key, expected[i].first);
        EXPECT_EQ(accel->entries[i].command, expected[i].second);
        // Compares the flags as a whole, so an added Shift or Alt would fail.
        EXPECT_EQ(accel->entries[i].flags, FVIRTKEY | FCONTROL);
    }
    std::string s;
    ASSERT_TRUE(R().FindString(57344, &s));
    EXPECT_EQ(s, "TVK - 7");
    ASSERT_TRUE(R().FindString(57345, &s));
    EXPECT_EQ(s, "Ready");
    ASSERT_TRUE(R().FindString(128, &s));
    // Seven fields separated by newlines, as a document template expects; the second is empty,
    // which gives the two newlines in a row. Dropping one would shift the later fields.
    EXPECT_EQ(s, "TVK-7\n\nceTVK\nceTVK Files (*.tvk)\n.tvk\nceTVK.Document\nceTVK.Document");
    // An unknown id is reported through the return value.
    EXPECT_FALSE(R().FindString(1, &s));
}

// Compares the dialog item by item in table order. The order matters, as controls are created and
// tabbed through in the order of the template.
TEST(TvkResources, JobAreaTemplateAsGiven)
{
    const DialogTemplate* t = R().FindDialog(IDD_JOB_AREA);
    ASSERT_NE(t, nullptr);
    EXPECT_STREQ(t->caption, "Job / Area Name");
    EXPECT_STREQ(t->fontFace, "MS Shell Dlg");
    EXPECT_EQ(t->pointSize, 8);
    EXPECT_EQ(t->cx, 185);
    EXPECT_EQ(t->cy, 185);
    EXPECT_EQ(t->style, DWORD(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT | DS_FIXEDSYS));
    struct Item {
        int id;
        const char* cls;
        const char* text;
        DWORD style;
        short x, y, cx, cy;
    };
    const DWORD edit = WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL;
    // Both labels have the id -1, so they cannot be told apart by id; comparing by position covers
    // them too.
    const Item items[] = {
        {1000, "EDIT", "", edit, 7, 20, 171, 11},
        {1001, "EDIT", "", edit, 7, 49, 171, 11},
        {1, "BUTTON", "OK", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 37, 68, 50, 14},
        {2, "BUTTON", "Cancel", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 93, 68, 50, 14},
        {-1, "STATIC", "Job Name:", WS_CHILD | WS_VISIBLE | WS_GROUP | SS_LEFT, 7, 7, 35, 8},
        {-1, "STATIC", "Area Name:", WS_CHILD | WS_VISIBLE | WS_GROUP | SS_LEFT, 7, 37, 39, 8},
    };
    ASSERT_EQ(t->items.size(), std::size(items));
    for (std::size_t i = 0; i < std::size(items); ++i) {
        const DialogItemTemplate& a = t->items[i];
        const Item& e = items[i];
        EXPECT_EQ(a.id, e.id) << i;
        EXPECT_STREQ(a.className, e.cls) << i;
        EXPECT_STREQ(a.text, e.text) << i;
        EXPECT_EQ(a.style, e.style) << i;
        // Puts the four numbers in one comparison, so a failure prints the whole rectangle.
        EXPECT_EQ(std::vector<short>({a.x, a.y, a.cx, a.cy}), std::vector<short>({e.x, e.y, e.cx, e.cy})) << i;
    }
}

TEST(TvkResources, SelectInputAndAboutTemplatesHoldTheirControls)
{
    const DialogTemplate* sel = R().FindDialog(IDD_SELECT_INPUT);
    ASSERT_NE(sel, nullptr);
    EXPECT_STREQ(sel->caption, "Select Input");
    EXPECT_STREQ(sel->fontFace, "Tahoma");
    EXPECT_EQ(sel->cx, 185);
    EXPECT_EQ(sel->cy, 185);
    // Returns the first item with the id, or null if there is none. The pointer refers into the
    // template and is not owned.
    auto find = [](const DialogTemplate* t, int id) -> const DialogItemTemplate* {
        for (const auto& i : t->items)
            if (i.id == id)
                return &i;
        return nullptr;
    };
    const char* inputs[] = {"JX7M",      "JX7M - 2nd",  "JX 4R - A",        "JX 4R - B",
                            "JX 4R - C", "Mic Dynamic", "RCA (Channel #1)", "JX 6R"};
    // The eight inputs have consecutive ids, 413 to 420, in the order of this list.
    for (int i = 0; i < 8; ++i) {
        const DialogItemTemplate* r = find(sel, 413 + i);
        ASSERT_NE(r, nullptr) << i;
        EXPECT_STREQ(r->text, inputs[i]);
        // The button type is a number in the low bits, not a set of flags, so it has to be masked
        // out before comparing.
        EXPECT_EQ(r->style & BS_TYPEMASK, BS_AUTORADIOBUTTON);
        // WS_GROUP on the first button alone makes the eight one group, in which choosing one
        // clears the others.
        EXPECT_EQ((r->style & WS_GROUP) != 0, i == 0);
    }
    struct Named {
        int id;
        const char* text;
    };
    for (Named n : {Named{403, "Select Input / Calibrate"}, Named{432, "Calibrate..."}, Named{1, "OK"},
                    Named{2, "Cancel"}, Named{423, "0.0 dB"}, Named{425, "0.0 dB"}, Named{429, "Calibrate"},
                    Named{430, "Clear"}, Named{421, "Calibration Settings (1kHz)"}}) {
        const DialogItemTemplate* c = find(sel, n.id);
        ASSERT_NE(c, nullptr) << n.id;
        EXPECT_STREQ(c->text, n.text);
    }
    const DialogItemTemplate* steps = find(sel, 431);
    ASSERT_NE(steps, nullptr);
    // The adjacent literals join into one text with two line breaks.
    EXPECT_STREQ(steps->text,
                 "Step 1 - Place calibrator over microphone\nStep 2 - Enter the calibrator SPL\nStep 3 - Tap "
                 "[Calibrate].  The current SPL should now match the calibrator SPL.");
    ASSERT_NE(find(sel, 427), nullptr);
    ASSERT_NE(find(sel, 428), nullptr);
    EXPECT_STREQ(find(sel, 428)->className, "msctls_updown32");
    // Both About templates must hold the same version text and the same three ids, whichever
    // layout is used.
    for (UINT id : {IDD_ABOUTBOX, IDD_ABOUTBOX_WIDE}) {
        const DialogTemplate* about = R().FindDialog(id);
        ASSERT_NE(about, nullptr);
        EXPECT_STREQ(about->caption, "About ceTVK");
        EXPECT_STREQ(find(about, 202)->text, "TVK-7 Version 1.5");
        EXPECT_NE(find(about, 201), nullptr);
        EXPECT_NE(find(about, 203), nullptr);
    }
}

using TvkDialogs = UiTest;

TEST_F(TvkDialogs, EveryTemplateOpensAndFitsTheClientArea)
{
    // CDialog is given just an id, so the tables that define it must be current before DoModal
    // looks it up.
    const ResourceTables* previous = ResourceTables::SetCurrent(&TvkResourceTables());
    for (UINT id : {IDD_ABOUTBOX, IDD_ABOUTBOX_WIDE, IDD_SELECT_INPUT, IDD_JOB_AREA}) {
        CDialog dlg(id);
        std::vector<CRect> outside;
        // DoModal does not return until the dialog closes, so the check is set up beforehand and
        // runs from inside its loop. The lambda writes to the outer list, which is read after
        // DoModal.
        WhenIdle([&] {
            WindowRecord* d = WindowManager::Get().Find(Foreground());
            ASSERT_NE(d, nullptr);
            for (WindowRecord* c : d->children) {
                CRect r = WindowManager::Get().ScreenRect(c);
                // The intersection equals the control's rectangle only if the control lies wholly
                // inside; a control that sticks out by one pixel is recorded.
                if ((r & shell::kClientArea) != r)
                    outside.push_back(r);
            }
            // Escape closes the dialog as Cancel, which both ends the loop and gives the IDCANCEL
            // expected below.
            PostKey(VK_ESCAPE);
        });
        EXPECT_EQ(dlg.DoModal(), IDCANCEL) << id;
        EXPECT_TRUE(outside.empty()) << id << ": " << outside.size() << " controls leave the client area";
    }
    ResourceTables::SetCurrent(previous);
}

}  // namespace
