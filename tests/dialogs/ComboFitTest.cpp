// A combo box keeps its items whole in the room its form gives it: the
// form's size where they fit, a smaller size where that is enough, and a
// "no" at the smallest readable size where even that is not.
#include "common/TextFit.h"
#include "dialogs/TextFitting.h"
#include "dialogs/WindowFont.h"

#include <QComboBox>
#include <QFont>
#include <QTest>
#include <QWidget>
#include <string>
#include <gtest/gtest.h>

namespace {

struct ComboCase {
    const char* name;
    int width; // of the box, in pixels
    const char* item;
    bool fits;   // what the fitting answers
    bool shrunk; // below the form's 13 pt
};

void PrintTo(const ComboCase& c, std::ostream* os) { *os << c.name; }

class FitComboItems : public ::testing::TestWithParam<ComboCase> {};

TEST_P(FitComboItems, KeepsTheItemWholeOrSaysItCannot)
{
    const ComboCase& c = GetParam();
    QWidget form;
    form.setFont(QFont(windowfont::family(), 13));
    auto* combo = new QComboBox(&form);
    combo->addItem(QString::fromLatin1(c.item));
    combo->setFixedWidth(c.width);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form, 60000));

    EXPECT_EQ(textfitting::fitComboItems(combo), c.fits);
    const double size = combo->font().pointSizeF();
    if (c.shrunk) {
        EXPECT_LT(size, 13.0);
    } else {
        EXPECT_EQ(size, 13.0);
    }
    if (!c.fits) {
        EXPECT_EQ(size, textfitting::kMinimumPointSize);
    }
    // What the window checks find: nothing cut where the fitting says it fits.
    EXPECT_EQ(textfit::clippedItems(combo).isEmpty(), c.fits);
}

INSTANTIATE_TEST_SUITE_P(
    Boxes, FitComboItems,
    ::testing::Values(ComboCase {"Roomy", 400, "PLA", true, false},
                      ComboCase {"NarrowForAWord", 100, "Everywhere", true, true},
                      ComboCase {"TooNarrowEvenSmall", 80, "Touching Buildplate and everything around it", false, true}),
    [](const ::testing::TestParamInfo<ComboCase>& info) { return std::string(info.param.name); });

} // namespace
