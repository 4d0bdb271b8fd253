// Runs under a comma-decimal locale (see CMakeLists): file text must not change.
#include "engine/TextFormat.h"

#include <QString>
#include <clocale>
#include <cstdio>
#include <gtest/gtest.h>

namespace {

class CommaLocale : public ::testing::Test {
protected:
    void SetUp() override
    {
        // What Qt does at start-up on Linux: take LC_NUMERIC from the environment.
        ASSERT_NE(std::setlocale(LC_NUMERIC, "de_DE.UTF-8"), nullptr) << "de_DE.UTF-8 is not installed";
        char buf[32];
        std::snprintf(buf, sizeof buf, "%0.3f", 0.2);
        ASSERT_STREQ(buf, "0,200") << "the locale did not switch to a comma decimal";
    }
    void TearDown() override { engine::useCNumericLocale(); }
};

TEST_F(CommaLocale, FormattingHelpersIgnoreTheProcessLocale)
{
    EXPECT_EQ(engine::strprintf("G1 X%0.3f E%0.5f", 0.2, 1.5), "G1 X0.200 E1.50000");
    std::string s;
    engine::appendFixed(s, -12.3456, 3);
    s += ' ';
    engine::appendFixed(s, 0.000005, 5);
    EXPECT_EQ(s, "-12.346 0.00001");
}

TEST_F(CommaLocale, ParsersIgnoreTheProcessLocale)
{
    double d = 0;
    EXPECT_TRUE(engine::parseDouble("0.25", d));
    EXPECT_DOUBLE_EQ(d, 0.25);
    EXPECT_FALSE(engine::parseDouble("0,25", d));
}

TEST_F(CommaLocale, StartUpRuleRestoresTheDecimalPoint)
{
    engine::useCNumericLocale();
    char buf[32];
    std::snprintf(buf, sizeof buf, "%f", 0.5);
    EXPECT_STREQ(buf, "0.500000");
    EXPECT_EQ(QString::number(0.5), QStringLiteral("0.5"));
}

struct FixedCase { double value; int decimals; };
class AppendFixedMatchesPrintf : public ::testing::TestWithParam<FixedCase> {};
TEST_P(AppendFixedMatchesPrintf, SameDigits)
{
    engine::useCNumericLocale();
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", GetParam().decimals, GetParam().value);
    std::string s;
    engine::appendFixed(s, GetParam().value, GetParam().decimals);
    EXPECT_EQ(s, buf);
}
INSTANTIATE_TEST_SUITE_P(Cases, AppendFixedMatchesPrintf, ::testing::Values(
    FixedCase{0.0005, 3}, FixedCase{0.0015, 3}, FixedCase{2.5, 0}, FixedCase{3.5, 0},
    FixedCase{-0.0004, 3}, FixedCase{123456.789012, 5}, FixedCase{1e-7, 5}, FixedCase{-0.0, 3},
    FixedCase{99.99995, 4}, FixedCase{1234567.0, 3}));

} // namespace
