/*
 * Checks that the advanced dialog works through the host it is given while its parent comes from
 * hostWindow(), and that showLastSliceWarnings turns a host's flags into warning calls. The fake
 * host records calls by name, and the tests compare that list, order included.
 */
#include "FakeProfileHost.h"
#include "settings_dialogs/ProfileSettingDlg.h"
#include "common/RecordingPresenter.h"

#include <gtest/gtest.h>

// A dialog reaches the host it is handed even when its window is another
// widget that is no host: nothing is looked up through the parent.
TEST(ProfileDialogHost, DialogReachesTheHostItIsHanded)
{
    struct FramedHost : FakeProfileHost {
        QWidget* hostWindow() override { return &frame; }
        QWidget frame;
    } host;
    RecordingPresenter presenter;
    host.models = true;
    host.selected = true;
    // Declared after host so that it is destroyed first; otherwise frame would delete its child,
    // which lives on the stack.
    ProfileSettingDlg dialog(host, host, Qt::WindowFlags());
    EXPECT_EQ(dialog.parentWidget(), &host.frame);
    dialog.LoadSettingValue();
    EXPECT_TRUE(dialog.SaveSettingValue());
    EXPECT_EQ(host.calls, QStringList{"checkSelectedModelRange"});
}

struct WarningCase {
    bool raft, thin, overhang, suppressed;
    QStringList calls;
};

class LastSliceWarnings : public ::testing::TestWithParam<WarningCase> {};

TEST_P(LastSliceWarnings, RaftFirstThenThinOverhangByKind)
{
    FakeProfileHost host;
    host.raftShort = GetParam().raft;
    host.thin = GetParam().thin;
    host.overhang = GetParam().overhang;
    host.suppressed = GetParam().suppressed;
    showLastSliceWarnings(host);
    EXPECT_EQ(host.calls, GetParam().calls);
}

// In "Thin_Overhang 1 3" the first number is the suppressed flag and the second the kind: 1 for
// thin with overhang, 2 for thin alone, 3 for overhang alone.
INSTANTIATE_TEST_SUITE_P(Cases, LastSliceWarnings, ::testing::Values(
    WarningCase{false, false, false, false, {}},
    WarningCase{true, false, false, false, {"RaftPathLength"}},
    WarningCase{false, true, true, false, {"Thin_Overhang 0 1"}},
    WarningCase{false, true, false, false, {"Thin_Overhang 0 2"}},
    WarningCase{true, false, true, true, {"RaftPathLength", "Thin_Overhang 1 3"}}));
