// Runs under a comma-decimal locale (see CMakeLists): file text must not change.
#include "engine/TextFormat.h"

#include <QString>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <gtest/gtest.h>

namespace {

// The process was started with a comma-decimal environment; Qt took it over at
// start-up and main() put the numeric part back to "C". Declared first, so it
// sees the state main() left.
TEST(StartUpLocale, NumbersUseAPointWhateverTheEnvironment)
{
    const char* env = std::getenv("LC_ALL");
    if (!env || std::string(env) != "de_DE.UTF-8")
        GTEST_SKIP() << "run through ctest, which sets LC_ALL=de_DE.UTF-8";
    const char* ctype = std::setlocale(LC_CTYPE, nullptr);
    ASSERT_NE(ctype, nullptr);
    EXPECT_STREQ(ctype, "de_DE.UTF-8") << "the environment's locale was not taken over";
    EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");
    char buf[32];
    std::snprintf(buf, sizeof buf, "%0.3f", 0.2);
    EXPECT_STREQ(buf, "0.200");
    EXPECT_EQ(std::strtod("0.25", nullptr), 0.25);
}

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

// E values and most text numbers go through appendFixed: across magnitudes,
// signs and exact halves it must give printf's digits.
TEST(AppendFixed, MatchesPrintfOnRandomValues)
{
    engine::useCNumericLocale();
    std::mt19937_64 rng(11);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    std::uniform_int_distribution<int> exponent(-8, 9);
    std::uniform_int_distribution<int64_t> halves(-2000000, 2000000);
    char buf[128];
    std::string s;
    for (int i = 0; i < 20000; ++i) {
        // Every third value lies halfway between two last digits (as near as binary
        // allows), where a rounding shortcut would go wrong.
        const int decimals = (i % 2) ? 5 : 3;
        const double value = (i % 3 == 0) ? double(halves(rng)) / (2.0 * std::pow(10.0, decimals))
                                          : unit(rng) * std::pow(10.0, exponent(rng));
        std::snprintf(buf, sizeof buf, "%.*f", decimals, value);
        s.clear();
        engine::appendFixed(s, value, decimals);
        ASSERT_EQ(s, buf) << "value " << value;
    }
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
