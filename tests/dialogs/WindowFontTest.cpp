// The family the windows are drawn in does not come from the system's default
// sans-serif: the test runs where that default is a CJK family.
#include "dialogs/DialogFrame.h"
#include "dialogs/TextFitting.h"
#include "dialogs/WindowFont.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFrame>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QTextEdit>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

std::string shownFamily(const QWidget& w) { return QFontInfo(w.font()).family().toStdString(); }
std::string windowFamily() { return QFontInfo(QFont(windowfont::family())).family().toStdString(); }

TEST(WindowFont, TheSystemDefaultHereIsAnotherFamily)
{
    // Otherwise the tests below prove nothing.
    QFont systemSans(QStringLiteral("Sans Serif"));
    systemSans.setStyleHint(QFont::SansSerif);
    EXPECT_NE(QFontInfo(systemSans).family().toStdString(), windowFamily());
}

TEST(WindowFont, AWidgetWithoutAFontShowsTheWindowFamily)
{
    QLabel label(QStringLiteral("Del"));
    QTextEdit box;
    EXPECT_EQ(shownFamily(label), windowFamily());
    EXPECT_EQ(shownFamily(box), windowFamily());
    EXPECT_EQ(shownFamily(*box.viewport()), windowFamily());
}

TEST(WindowFont, TheSizeStaysThePlatformsOwn)
{
    // Only the family is the program's choice: sizes stay as the forms and
    // the platform give them.
    const QFont font = QApplication::font();
    EXPECT_GT(font.pointSizeF(), 0);
    EXPECT_EQ(font.family().toStdString(), windowfont::family().toStdString());
}

TEST(WindowFont, AChildWithoutAFontKeepsItsParentsFont)
{
    // As a radio button inside a bold 12 pt group box shows in the box's font.
    QGroupBox group(QStringLiteral("Quick Print Profile"));
    QFont boxFont(QStringLiteral("Arial"), 12);
    boxFont.setBold(true);
    group.setFont(boxFont);
    auto* layout = new QVBoxLayout(&group);
    auto* own = new QRadioButton(QStringLiteral("Slow Speed - High Quality print"));
    own->setFont(QFont(QStringLiteral("Arial"), 13));
    auto* inherited = new QRadioButton(QStringLiteral("Silent Speed - Normal Quality print"));
    layout->addWidget(own);
    layout->addWidget(inherited);
    EXPECT_EQ(inherited->font().pointSizeF(), 12);
    EXPECT_TRUE(inherited->font().bold());
    EXPECT_EQ(shownFamily(*inherited), shownFamily(*own));
    EXPECT_EQ(shownFamily(*inherited), windowFamily());
}

TEST(WindowFont, FittingShrinksButKeepsTheFamily)
{
    QWidget parent;
    parent.setFont(QFont(QStringLiteral("Arial"), 13));
    auto* combo = new QComboBox(&parent);
    combo->addItem(QStringLiteral("Touching Buildplate and everything around it"));
    combo->setFixedWidth(120);
    parent.show();
    textfitting::fitComboItems(combo);
    EXPECT_LT(combo->font().pointSizeF(), 13);
    EXPECT_EQ(shownFamily(*combo), windowFamily());

    QStandardItemModel model(1, 2);
    model.setHorizontalHeaderLabels({QStringLiteral("Printer name and address"), QStringLiteral("Del")});
    QHeaderView header(Qt::Horizontal, &parent);
    header.setModel(&model);
    header.resizeSection(0, 60);
    textfitting::fitHeaderSections(&header);
    const QFont fitted = qvariant_cast<QFont>(model.headerData(0, Qt::Horizontal, Qt::FontRole));
    EXPECT_EQ(QFontInfo(fitted).family().toStdString(), windowFamily());
}

TEST(WindowFont, AChildUnderAStyleSheetKeepsItsParentsFont)
{
    // As in the easy-mode dialog: a style sheet on an outer frame, a bold
    // 12 pt group box inside, and a radio button that names no font.
    QDialog dialog;
    auto* outer = new QVBoxLayout(&dialog);
    auto* frame = new QFrame;
    frame->setStyleSheet(QStringLiteral("QFrame{background-color: rgb(224,224,224);}"));
    outer->addWidget(frame);
    auto* inFrame = new QVBoxLayout(frame);
    auto* group = new QGroupBox(QStringLiteral("Quick Print Profile"));
    QFont boxFont(QStringLiteral("Arial"), 12);
    boxFont.setBold(true);
    group->setFont(boxFont);
    inFrame->addWidget(group);
    auto* layout = new QVBoxLayout(group);
    auto* inherited = new QRadioButton(QStringLiteral("Silent Speed - Normal Quality print"));
    layout->addWidget(inherited);
    // As every dialog sets itself up once its form is built.
    DialogFrame::install(&dialog, DialogFrameOptions::dialogFrame());
    dialog.show();
    QApplication::processEvents();
    EXPECT_EQ(inherited->font().pointSizeF(), 12);
    EXPECT_TRUE(inherited->font().bold());
    EXPECT_EQ(shownFamily(*inherited), windowFamily());
}

} // namespace
