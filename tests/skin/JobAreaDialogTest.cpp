// The Job / Area dialog from template 138: it shows the names it is given,
// OK takes the fields as they stand (empty ones too), Cancel leaves the
// names alone.

#include "platform/ui/ResourceTables.h"
#include "res/tables/ResourceIds.h"
#include "res/tables/TvkResources.h"
#include "skin/CJobAreaDlg.h"
#include "tests/support/UiTest.h"

#include <string>

namespace {

// Runs the real dialog on the Tvk resource tables. DoModal blocks, so each test queues its input
// and checks with WhenIdle first, and they run while the dialog is up.
class JobAreaDialog : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        m_previous = ResourceTables::SetCurrent(&TvkResourceTables());
    }
    void TearDown() override
    {
        UiTest::TearDown();
        // The base class has finished by now, so anything it took down still had the Tvk tables;
        // later tests get the earlier ones back.
        ResourceTables::SetCurrent(m_previous);
    }
    // Looks in the foreground window, so it finds the fields only while the dialog is in front.
    static HWND Item(int id) { return ::GetDlgItem(Foreground(), id); }
    // Replaces a field's text as a user does: tab in (which selects it), type.
    static void Retype(int id, const std::string& text)
    {
        ::SetFocus(Item(id));
        ::SendMessage(Item(id), EM_SETSEL, 0, -1);
        // Typing nothing would leave the selected text in place, so an empty value needs the
        // Delete key.
        if (text.empty())
            PostKey(VK_DELETE);
        else
            PostText(text);
    }
    const ResourceTables* m_previous = nullptr;
};

TEST_F(JobAreaDialog, ShowsTheNamesItIsGivenInTheirFields)
{
    CJobAreaDlg dlg;
    EXPECT_EQ(dlg.m_jobName, "");
    EXPECT_EQ(dlg.m_areaName, "");
    EXPECT_STREQ(dlg.GetRuntimeClass()->m_lpszClassName, "CJobAreaDlg");
    dlg.m_jobName = "Bridge Rd";
    dlg.m_areaName = "North kerb";
    std::string job, area, caption;
    // The texts are copied into locals because the controls can be read only while the dialog is
    // open.
    WhenIdle([&] {
        caption = ::GetWindowText(Foreground());
        job = ::GetWindowText(Item(IDC_JOB_NAME));
        area = ::GetWindowText(Item(IDC_AREA_NAME));
        PostTapOn(Item(IDOK));
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(caption, "Job / Area Name");
    EXPECT_EQ(job, "Bridge Rd");
    EXPECT_EQ(area, "North kerb");
    EXPECT_EQ(dlg.m_jobName, "Bridge Rd");
    EXPECT_EQ(dlg.m_areaName, "North kerb");
}

TEST_F(JobAreaDialog, OkTakesTheEditedFieldsAndCancelLeavesTheNames)
{
    // Each case starts from the names Job and Area, so the Cancel case expects exactly those back.
    const struct {
        const char* what;
        std::string job, area;
        int button;
        std::string wantJob, wantArea;
    } cases[] = {
        {"OK takes both", "Site 7", "Gate, \"east\"", IDOK, "Site 7", "Gate, \"east\""},
        {"empty fields give empty names", "", "", IDOK, "", ""},
        {"Cancel after editing", "Other", "Elsewhere", IDCANCEL, "Job", "Area"},
    };
    for (const auto& c : cases) {
        CJobAreaDlg dlg;
        dlg.m_jobName = "Job";
        dlg.m_areaName = "Area";
        WhenIdle([&] {
            Retype(IDC_JOB_NAME, c.job);
            // Posted keys go to the field that has the focus when they are handled. Each step
            // therefore waits until the keys before it are used up; otherwise the job text could
            // end up in the area field.
            WhenIdle([&] {
                Retype(IDC_AREA_NAME, c.area);
                WhenIdle([&] { PostTapOn(Item(c.button)); });
            });
        });
        EXPECT_EQ(dlg.DoModal(), c.button) << c.what;
        EXPECT_EQ(dlg.m_jobName, c.wantJob) << c.what;
        EXPECT_EQ(dlg.m_areaName, c.wantArea) << c.what;
    }
}

TEST_F(JobAreaDialog, EnterIsOkAndEscapeIsCancel)
{
    CJobAreaDlg dlg;
    dlg.m_jobName = "Job";
    // The job field has the focus with its text selected: typing replaces it.
    WhenIdle([&] {
        PostText("Typed");
        PostKey(VK_RETURN);
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.m_jobName, "Typed");
    // The same dialog object is shown again, so Typed is now the name it opens with, and Escape
    // must bring back that name and not Job.
    WhenIdle([&] {
        PostText("Dropped");
        PostKey(VK_ESCAPE);
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(dlg.m_jobName, "Typed");
}

}  // namespace
