#include "FakeProfileHost.h"

#include <gtest/gtest.h>

TEST(ProfileDialogHost, ParentWindowIsFoundAsHost)
{
    FakeProfileHost host;
    QWidget plain;
    EXPECT_EQ(profileDialogHost(&host), static_cast<ProfileDialogHost*>(&host));
    EXPECT_EQ(profileDialogHost(&plain), nullptr);
    EXPECT_EQ(profileDialogHost(nullptr), nullptr);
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

INSTANTIATE_TEST_SUITE_P(Cases, LastSliceWarnings, ::testing::Values(
    WarningCase{false, false, false, false, {}},
    WarningCase{true, false, false, false, {"RaftPathLength"}},
    WarningCase{false, true, true, false, {"Thin_Overhang 0 1"}},
    WarningCase{false, true, false, false, {"Thin_Overhang 0 2"}},
    WarningCase{true, false, true, true, {"RaftPathLength", "Thin_Overhang 1 3"}}));
