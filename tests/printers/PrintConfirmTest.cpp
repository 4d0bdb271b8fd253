// The print confirmation on a real window: check list, width by connection
// type, the printer page it asks for, and how it closes.
#include "DiscoveryTestSupport.h"
#include "common/WindowInput.h"
#include "common/Shots.h"
#include "printers/printConfirm.h"
#include "printers/webBrowser.h"

#include <QDir>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWebFrame>
#include <QWebPage>
#include <QWebView>
#include <gtest/gtest.h>

namespace {

// Keeps the URL of every http request a page makes.
class RecordingAccess : public QNetworkAccessManager {
public:
    QList<QUrl> requested;

protected:
    QNetworkReply* createRequest(Operation op, const QNetworkRequest& request, QIODevice* data) override
    {
        // The prefix also matches https. Other schemes, which don't go to a printer, are left out
        // of the list.
        if (request.url().scheme().startsWith("http"))
            requested << request.url();
        // The request still goes on its normal way, so the page behaves as it would without the
        // recording.
        return QNetworkAccessManager::createRequest(op, request, data);
    }
};

// Has to run before the dialog is given a page, since a request made through the earlier access
// manager would not be recorded. The view owns the recorder, so the returned pointer is valid as
// long as the dialog is.
RecordingAccess* recordRequests(QWidget* dialog)
{
    auto* view = dialog->findChild<QWebView*>("webView");
    auto* access = new RecordingAccess;
    access->setParent(view);
    view->page()->setNetworkAccessManager(access);
    return access;
}


TEST(PrintConfirm, CheckMarkIsTheSquareRootSignFromEucKr)
{
    // The bytes A1 EE are the square root sign in EUC-KR, which is E2 88 9A in UTF-8. The trailing
    // space belongs to the mark and separates it from the item's text.
    EXPECT_EQ(toEucKrString("\xA1\xEE\x20"), QString::fromUtf8("\xE2\x88\x9A "));
}

TEST(PrintConfirm, NetworkPrinterShowsItsPageAndTheCheckList)
{
    discoverytest::useAppImages();
    QWidget window;
    window.resize(900, 700);
    window.show();
    printConfirm dialog(&window);
    RecordingAccess* access = recordRequests(&dialog);
    const int height = dialog.height();
    dialog.setWebPage(testnet::address(2));
    dialog.setContents({"A", "B"}, "Network");
    // Each item is put between two line feeds, so between A and B there are two of them and thus
    // an empty line.
    EXPECT_EQ(dialog.findChild<QLabel*>("Message")->text(), QString::fromUtf8("\n\xE2\x88\x9A A\n\n\xE2\x88\x9A B\n"));
    EXPECT_EQ(dialog.findChild<QLabel*>("msgHeader")->text(), "PrintConfirmMsgA");
    EXPECT_EQ(dialog.width(), 528);
    // The network form differs from the USB form in width alone; the height stays as built.
    EXPECT_EQ(dialog.height(), height);
    EXPECT_FALSE(dialog.findChild<QWebView*>("webView")->isHidden());
    // The recorder sees the request as soon as the page starts to load, so no event loop has to
    // run before this check.
    ASSERT_EQ(access->requested.size(), 1);
    EXPECT_EQ(access->requested[0], QUrl("http://" + testnet::address(2) + "/index_slicer.html"));

    // The timer fires inside exec, which blocks until the dialog closes. Return must count as Yes.
    QTimer::singleShot(200, [&] {
        testsupport::saveShot(&dialog, "print_confirm_network", "discovery");
        windowinput::keyThroughWindow(&dialog, Qt::Key_Return);
    });
    dialog.exec();
    EXPECT_TRUE(dialog.getYesFlag());
}

TEST(PrintConfirm, UsbPrinterIsNarrowAndAsksForNothing)
{
    printConfirm dialog;
    RecordingAccess* access = recordRequests(&dialog);
    // A serial number, an address with three parts and a host name: none of them is a full IPv4
    // address, so none may lead to a request.
    dialog.setWebPage("SN0042");
    dialog.setWebPage("127.0.9");
    dialog.setWebPage("example.invalid");
    dialog.setContents({}, "USB");
    EXPECT_EQ(dialog.width(), 450);
    EXPECT_TRUE(dialog.findChild<QWebView*>("webView")->isHidden());
    EXPECT_EQ(dialog.findChild<QLabel*>("Message")->text(), "");
    // Gives a request that is started late the chance to show up before the list is checked.
    QTest::qWait(50);
    EXPECT_TRUE(access->requested.isEmpty());
}

TEST(PrintConfirm, OnlyYesCounts)
{
    struct Case {
        std::function<void(printConfirm&)> close;
        bool yes;
    };
    const std::vector<Case> cases = {
        {[](printConfirm& d) { windowinput::keyThroughWindow(&d, Qt::Key_Escape); }, false},
        {[](printConfirm& d) { windowinput::clickThroughWindow(d.findChild<QPushButton*>("buttonNo")); }, false},
        {[](printConfirm& d) { windowinput::closeThroughWindowSystem(&d); }, false},
        {[](printConfirm& d) { windowinput::clickThroughWindow(d.findChild<QPushButton*>("buttonYes")); }, true},
    };
    for (const Case& c : cases) {
        printConfirm dialog;
        dialog.setContents({"A"}, "USB");
        // A zero timer runs once exec has started its event loop, so the closing input meets a
        // dialog that is really being shown.
        QTimer::singleShot(0, [&] { c.close(dialog); });
        dialog.exec();
        EXPECT_EQ(dialog.getYesFlag(), c.yes);
        // A new showing starts unanswered.
        dialog.setContents({"A"}, "USB");
        // The last case closed with Yes, so the flag would still be true here if setting new
        // contents did not reset it.
        EXPECT_FALSE(dialog.getYesFlag());
    }
}

// Dragged by its header through the window system, the point pressed stays
// under the pointer: under a window manager the frame stands above and left
// of the body, and the dialog must not jump by it.
TEST(PrintConfirm, DragKeepsThePressedPointUnderThePointer)
{
    printConfirm dialog;
    dialog.setContents({"A"}, "USB");
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog, 60000));
    auto* header = dialog.findChild<QLabel*>("msgHeader");
    const QPoint pressed = header->mapTo(&dialog, header->rect().center());
    // The position on the screen is read only after the window manager's frame is known. Taken
    // earlier, it could still shift by the frame and spoil the comparison.
    ASSERT_TRUE(QTest::qWaitFor([&] { return windowinput::frameKnown(&dialog); }, 60000));
    const QPoint before = dialog.mapToGlobal(pressed);
    QWindow* window = dialog.windowHandle();
    const QPoint step(60, 40);
    QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, pressed);
    QTest::mouseMove(window, pressed + step);
    const bool followed = QTest::qWaitFor([&] { return dialog.mapToGlobal(pressed) == before + step; }, 60000);
    // The release uses the same local point as the press: the dialog has moved along by the step,
    // so the pointer is over that point again.
    QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, pressed);
    EXPECT_TRUE(followed) << "the pressed point went from " << before.x() << "," << before.y() << " to "
                          << dialog.mapToGlobal(pressed).x() << "," << dialog.mapToGlobal(pressed).y() << ", not by "
                          << step.x() << "," << step.y();
}

TEST(WebBrowser, LoadsThePrintersRootPage)
{
    webBrowser browser(testnet::address(3));
    EXPECT_EQ(browser.windowTitle(), "Web Monitoring");
    QWebFrame* frame = browser.findChild<QWebView*>("webView")->page()->mainFrame();
    const QString root = "http://" + testnet::address(3) + "/";
    // The requested address is compared and not the loaded one, so the test does not need a server
    // that answers.
    EXPECT_TRUE(QTest::qWaitFor([&] { return frame->requestedUrl().toString() == root; }, 60000));
    EXPECT_EQ(frame->requestedUrl().toString(), root);
}

} // namespace
