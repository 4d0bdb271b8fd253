// The printer list dialog over "myPrinters.ini" in the test's data folder.
#include "DiscoveryTestSupport.h"
#include "common/WindowInput.h"
#include "common/FullFolder.h"
#include "common/RecordingPresenter.h"
#include "common/Shots.h"
#include "common/TestSupport.h"
#include "printers/MyPrinters.h"
#include "printers/PrinterListFile.h"

#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <algorithm>
#include <gtest/gtest.h>

using namespace discoverytest;

namespace {

// Five lines make a record: connection type, name, model, address and default flag. The address is
// an IP address for a network printer and a serial number for a USB one. Mind the other orders in
// use: addMyPrinterComp takes type, name, address, model, and sigSelectPrinter sends type,
// address, name, model.
const std::string twoPrinters = "Network\nLab printer\nKV520\n127.0.9.5\nY\n"
                                "USB\nDesk printer\nKV630\nSN0042\nN\n";

// Each test starts without a list file and with a visible parent window, writes the file it needs,
// and only then opens the dialog, which reads it.
class PrinterList : public ::testing::Test {
protected:
    void SetUp() override
    {
        useAppImages();
        path = printerlist::filePath();
        QDir().mkpath(QFileInfo(path).path());
        // Either a file or a folder may be left at this path, as one test puts a folder there.
        // QFile::remove does not take away a folder, so both calls are needed.
        QFile::remove(path);
        QDir(path).removeRecursively();
        window.resize(900, 700);
        window.show();
    }

    // Opens the dialog on the file as it is now. The dialog deletes itself once closed, so after
    // OK or Cancel the tests look at the file, the presenter and `chosen` rather than at its rows.
    // The current address is set before the list is shown, so that the matching row can be
    // selected.
    MyPrinters* open(const QString& current = QString())
    {
        auto* dialog = new MyPrinters(&window, matchList());
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        QObject::connect(dialog, &MyPrinters::sigSelectPrinter, [this](QString t, QString ip, QString n, QString m) {
            chosen = QStringList{t, ip, n, m};
            ++choices;
        });
        dialog->currentPrinterAddress = current;
        dialog->showMyPrinters();
        return dialog;
    }
    // The columns the tests rely on: 1 name, 2 model, 3 address, 4 default box, 5 delete icon.
    static QTreeWidget* list(MyPrinters* d) { return d->findChild<QTreeWidget*>("myPrinters"); }
    static void ok(MyPrinters* d) { windowinput::clickThroughWindow(d->findChild<QPushButton*>("buttonOK")); }
    static QStringList names(MyPrinters* d)
    {
        QStringList out;
        for (int i = 0; i < list(d)->topLevelItemCount(); ++i)
            out << list(d)->topLevelItem(i)->text(1);
        return out;
    }

    QString path;
    // Declared before the window and so destroyed after it: it outlives dialogs that are still
    // children of the window at the end of a test.
    RecordingPresenter presenter;
    QWidget window;
    // The last choice sent, as type, address, name and model. An OK without a selection sends four
    // empty strings, so `choices` is what tells that no signal came at all.
    QStringList chosen;
    int choices = 0;
};

TEST_F(PrinterList, OkWritesTheSameBytesAndSendsTheCurrentRow)
{
    testsupport::writeFile(path, twoPrinters);
    MyPrinters* dialog = open();
    ASSERT_EQ(names(dialog), (QStringList{"Lab printer", "Desk printer"}));
    EXPECT_EQ(list(dialog)->currentItem()->text(1), "Lab printer") << "the default row when no printer is current";
    EXPECT_EQ(list(dialog)->topLevelItem(0)->checkState(4), Qt::Checked);
    // Moving the selection away and back must not change what OK writes or sends.
    list(dialog)->setCurrentItem(list(dialog)->topLevelItem(1));
    testsupport::saveShot(dialog, "printer_list_two_rows", "discovery");
    list(dialog)->setCurrentItem(list(dialog)->topLevelItem(0));
    ok(dialog);
    EXPECT_EQ(testsupport::readFile(path), twoPrinters);
    EXPECT_EQ(chosen, (QStringList{"Network", "127.0.9.5", "Lab printer", "KV520"}));
    EXPECT_TRUE(presenter.messages.empty());
}

TEST_F(PrinterList, TheCurrentPrintersRowIsCurrent)
{
    testsupport::writeFile(path, twoPrinters);
    MyPrinters* dialog = open("SN0042");
    EXPECT_EQ(list(dialog)->currentItem()->text(1), "Desk printer");
    dialog->close();
    // No row has this address, so the selection falls back to the default row, the one flagged Y.
    dialog = open("127.0.9.77");
    EXPECT_EQ(list(dialog)->currentItem()->text(1), "Lab printer");
    dialog->close();
}

TEST_F(PrinterList, ALineCountOffByOneStillShowsTheWholeRecords)
{
    // 11 lines are two records of 5 and one line over. The odd line is dropped when the list is
    // saved, and the records before it are kept.
    testsupport::writeFile(path, twoPrinters + "Network\n");
    MyPrinters* dialog = open();
    EXPECT_EQ(names(dialog), (QStringList{"Lab printer", "Desk printer"}));
    ok(dialog);
    EXPECT_EQ(testsupport::readFile(path), twoPrinters) << "OK keeps both printers";
}

TEST_F(PrinterList, AddingFlagsTheFirstPrinterAndRefusesADuplicate)
{
    MyPrinters* dialog = open();
    dialog->addMyPrinterComp("Network", "Lab printer", "127.0.9.5", "KV520");
    dialog->addMyPrinterComp("USB", "Desk printer", "SN0042", "KV630");
    // A new name does not make a new printer: the address is already in the list, so the row is
    // refused and the existing one stays current.
    dialog->addMyPrinterComp("Network", "Again", "127.0.9.5", "KV520");
    EXPECT_EQ(presenter.ids(), QStringList{"MyPrintersMsgA"});
    EXPECT_EQ(presenter.messages[0].context, "MyPrinters");
    EXPECT_EQ(names(dialog), (QStringList{"Lab printer", "Desk printer"}));
    EXPECT_EQ(list(dialog)->currentItem()->text(3), "127.0.9.5");
    ok(dialog);
    // The expected bytes also prove the flags: the first printer added to an empty list gets Y,
    // the second N.
    EXPECT_EQ(testsupport::readFile(path), twoPrinters);
}

TEST_F(PrinterList, CancelWritesNothing)
{
    testsupport::writeFile(path, twoPrinters);
    MyPrinters* dialog = open();
    dialog->addMyPrinterComp("Network", "New one", "127.0.9.8", "KV520");
    // Deleting an item takes it out of the tree. With the row added above there are now two
    // unsaved changes, and Cancel must drop both.
    delete list(dialog)->topLevelItem(0);
    windowinput::clickThroughWindow(dialog->findChild<QPushButton*>("buttonCancel"));
    EXPECT_EQ(testsupport::readFile(path), twoPrinters);
    EXPECT_EQ(choices, 0);
}

TEST_F(PrinterList, OkWithoutASelectionWarnsAndChoosesNothing)
{
    MyPrinters* dialog = open();
    ok(dialog);
    EXPECT_EQ(presenter.ids(), QStringList{"MyPrintersMsgB"});
    // The signal is still sent, with empty fields, so a receiver has to expect an empty choice.
    EXPECT_EQ(chosen, (QStringList{"", "", "", ""}));
    EXPECT_EQ(testsupport::readFile(path), "");
}

TEST_F(PrinterList, ANameWithALineFeedStaysOnOneLine)
{
    MyPrinters* dialog = open();
    // The name holds 5 line feeds. Written as they are, they would stretch the record from 5 lines
    // to 10, which reads back as two printers; each is turned into a space instead.
    dialog->addMyPrinterComp("Network", "evil\nNetwork\nx\nKV520\n10.0.0.1\nY", "127.0.9.5", "KV520");
    ok(dialog);
    const QStringList lines = printerlist::readLines(path);
    ASSERT_EQ(lines.size(), 5);
    EXPECT_EQ(lines[1], "evil Network x KV520 10.0.0.1 Y");
    EXPECT_EQ(chosen.value(2), "evil Network x KV520 10.0.0.1 Y");
}

TEST_F(PrinterList, OneDefaultAtATime)
{
    testsupport::writeFile(path, twoPrinters);
    MyPrinters* dialog = open();
    // Ticking a box unticks the former default and also makes the ticked row current.
    list(dialog)->topLevelItem(1)->setCheckState(4, Qt::Checked);
    EXPECT_EQ(list(dialog)->topLevelItem(0)->checkState(4), Qt::Unchecked);
    EXPECT_EQ(list(dialog)->currentItem(), list(dialog)->topLevelItem(1));
    // The only tick may be taken away again: a list without a default is valid, and findDefault
    // then returns false.
    list(dialog)->topLevelItem(1)->setCheckState(4, Qt::Unchecked);
    ok(dialog);
    PrinterListRecord none;
    EXPECT_FALSE(printerlist::findDefault(printerlist::readRecords(path), &none));
}

// Near-black pixels of a cell: the tick of a ticked box, never the row's own colours.
int darkPixels(QTreeWidget* tree, QTreeWidgetItem* item, int column)
{
    // The row's rectangle is cut down to one column. The height of 100000 only has to exceed the
    // row's, so the row alone sets the top and bottom.
    const QRect cell = tree->visualItemRect(item).intersected(
        QRect(tree->header()->sectionViewportPosition(column), 0, tree->header()->sectionSize(column), 100000));
    const QImage image = tree->viewport()->grab(cell).toImage().convertToFormat(QImage::Format_RGB32);
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // The brightest channel is compared, so a pixel counts only when all three lie below
            // 60. A dark blue of (0, 0, 120) does not count. The comparison adds 0 or 1.
            n += std::max({c.red(), c.green(), c.blue()}) < 60;
        }
    return n;
}

TEST_F(PrinterList, TheDefaultTickShowsOnTheSelectedRow)
{
    testsupport::writeFile(path, twoPrinters);
    MyPrinters* dialog = open();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog, 60000));
    QTreeWidget* tree = list(dialog);
    tree->setCurrentItem(tree->topLevelItem(1));
    // Row 1 is current here, so this measures the tick of row 0 on an unselected row, as the
    // yardstick for the selected one. Half of it is enough later: with 20 dark pixels here, more
    // than 10 are asked for.
    const int unselectedTick = darkPixels(tree, tree->topLevelItem(0), 4);
    EXPECT_GT(unselectedTick, 4);
    EXPECT_LE(darkPixels(tree, tree->topLevelItem(1), 4), 0) << "an empty box has no tick";
    tree->setCurrentItem(tree->topLevelItem(0));
    testsupport::saveShot(dialog, "printer_list_default_selected", "discovery");
    const int selectedTick = darkPixels(tree, tree->topLevelItem(0), 4);
    EXPECT_GT(selectedTick, unselectedTick / 2) << "the tick of the selected default row";

    // The box of a selected row still takes a click.
    tree->setCurrentItem(tree->topLevelItem(1));
    const QRect row = tree->visualItemRect(tree->topLevelItem(1));
    // 11 pixels into the column at mid-row hits the box itself, and the tick must move here from
    // row 0.
    windowinput::clickThroughWindow(tree->viewport(), QPoint(tree->header()->sectionViewportPosition(4) + 11, row.center().y()));
    EXPECT_EQ(tree->topLevelItem(1)->checkState(4), Qt::Checked);
    EXPECT_EQ(tree->topLevelItem(0)->checkState(4), Qt::Unchecked);
    EXPECT_GT(darkPixels(tree, tree->topLevelItem(1), 4), unselectedTick / 2);
    dialog->close();
}

TEST_F(PrinterList, RenameInPlaceAndDelete)
{
    testsupport::writeFile(path, twoPrinters);
    MyPrinters* dialog = open();
    QTreeWidget* tree = list(dialog);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog, 60000));
    dialog->activateWindow();

    // The delete icon removes the row at once.
    QTreeWidgetItem* desk = tree->topLevelItem(1);
    // The click removes the row, so `desk` must not be used after it.
    windowinput::clickThroughWindow(tree->viewport(), tree->visualItemRect(desk).topLeft() +
                      QPoint(tree->columnViewportPosition(5) + 5, 5));
    ASSERT_EQ(names(dialog), QStringList{"Lab printer"});

    QTreeWidgetItem* lab = tree->topLevelItem(0);
    const QPoint nameCell(tree->columnViewportPosition(1) + 10, tree->visualItemRect(lab).center().y());
    windowinput::clickThroughWindow(tree->viewport(), nameCell);
    windowinput::doubleClickThroughWindow(tree->viewport(), nameCell);
    // An item view creates its cell editor as a child of the viewport, so it is looked for there
    // and not in the dialog.
    auto* editor = tree->viewport()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr) << "the name opens for editing";
    // With all text selected, typing replaces the old name instead of adding to it.
    editor->selectAll();
    windowinput::typeThroughWindow(editor, QStringLiteral("Shop printer"));
    // OK is clicked without closing the editor first, so the text typed so far must still reach
    // both the file and the signal.
    ok(dialog);
    EXPECT_EQ(testsupport::readFile(path), "Network\nShop printer\nKV520\n127.0.9.5\nY\n");
    EXPECT_EQ(chosen.value(2), "Shop printer");
}

TEST_F(PrinterList, DoubleClickOnTheModelChoosesThatRow)
{
    testsupport::writeFile(path, twoPrinters);
    MyPrinters* dialog = open();
    QTreeWidget* tree = list(dialog);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog, 60000));
    QTreeWidgetItem* desk = tree->topLevelItem(1);
    // The model column is used because a double click on the name opens the editor, whereas here
    // it chooses the row as OK does.
    const QPoint modelCell(tree->columnViewportPosition(2) + 10, tree->visualItemRect(desk).center().y());
    windowinput::clickThroughWindow(tree->viewport(), modelCell);
    windowinput::doubleClickThroughWindow(tree->viewport(), modelCell);
    EXPECT_EQ(chosen, (QStringList{"USB", "SN0042", "Desk printer", "KV630"}));
    EXPECT_EQ(testsupport::readFile(path), twoPrinters);
}

TEST_F(PrinterList, ARefusedListIsLeftAloneUntilTheUserChangesIt)
{
    std::string tooMany;
    // The loop runs to maxPrinters inclusive, which gives one record too many. Each has its own
    // serial number, so none is a duplicate of another.
    for (int i = 0; i <= printerlist::maxPrinters; ++i)
        tooMany += "USB\nP\nKV520\nS" + std::to_string(i) + "\nN\n";
    testsupport::writeFile(path, tooMany);
    testing::internal::CaptureStderr();
    MyPrinters* dialog = open();
    const std::string err = testing::internal::GetCapturedStderr();
    // One line feed means one line on stderr: the refusal is reported once and not for each
    // record.
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_TRUE(names(dialog).isEmpty());
    ok(dialog);
    EXPECT_EQ(testsupport::readFile(path), tooMany) << "OK on the untouched empty list writes nothing";

    testing::internal::CaptureStderr();
    dialog = open();
    testing::internal::GetCapturedStderr();
    // Adding a printer makes the list the user's own, so OK now replaces the refused file with
    // this single record.
    dialog->addMyPrinterComp("Network", "Lab printer", "127.0.9.5", "KV520");
    ok(dialog);
    EXPECT_EQ(testsupport::readFile(path), "Network\nLab printer\nKV520\n127.0.9.5\nY\n");
}

TEST_F(PrinterList, AFileThatCannotBeReplacedIsLeftAndTheChoiceStillGoes)
{
    // A folder where the file should be: nothing can replace it, even as root.
    QDir().mkpath(path);
    MyPrinters* dialog = open();
    dialog->addMyPrinterComp("Network", "Lab printer", "127.0.9.5", "KV520");
    // Two saves are tried, this one and the one behind OK, yet a single message is expected in the
    // end.
    EXPECT_FALSE(dialog->saveFile());
    ok(dialog);
    EXPECT_EQ(presenter.ids(), QStringList{"MainMsg_WriteFailed"});
    EXPECT_TRUE(QFileInfo(path).isDir());
    EXPECT_EQ(chosen.value(1), "127.0.9.5");
    // The failed write does not keep the dialog open.
    EXPECT_FALSE(dialog->isVisible());
    QDir(path).removeRecursively();
}

// A full disk when the user confirms a newly added printer: the user is told,
// with the file's path, and the list on disk is the old one to the byte.
TEST_F(PrinterList, AFullDiskWhileAddingAPrinterSaysSoAndKeepsTheList)
{
    testsupport::FullFolder folder(QFileInfo(path).path());
    testsupport::writeFile(path, twoPrinters);
    MyPrinters* dialog = open();
    // Longer than a file may grow without room.
    dialog->addMyPrinterComp("Network", QString(400, QLatin1Char('P')), "127.0.9.6", "KV520");
    // The folder is filled only after the old list is written and read, so it is the save alone
    // that runs out of room.
    folder.fill();
    testing::internal::CaptureStderr();
    ok(dialog);
    testing::internal::GetCapturedStderr();
    // Room is given back before the checks, because an ASSERT that fails leaves the test at once.
    folder.unfill();
    ASSERT_EQ(presenter.ids(), QStringList{"MainMsg_WriteFailed"});
    EXPECT_EQ(presenter.messages[0].args, QStringList{path});
    EXPECT_EQ(presenter.messages[0].type, MsgError);
    EXPECT_EQ(testsupport::readFile(path), twoPrinters);
    EXPECT_EQ(folder.files(), QStringList{"myPrinters.ini"}) << "no temporary left";
}

} // namespace
