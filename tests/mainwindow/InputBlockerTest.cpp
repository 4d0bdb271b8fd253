// Escape beside the run's dialog is the run's Cancel on whichever key the
// X server's keymap gives Escape at the moment of the press: a user who
// changes the keyboard layout while a run is up finds Escape where the new
// layout puts it.
#include "common/XMark.h"
#include "mainwindow/InputBlocker.h"
#include "mainwindow/XKeymap.h"

#include <QDialog>
#include <QProcess>
#include <QTest>
#include <QWidget>
#include <cstdlib>
#include <memory>
#include <vector>
#include <gtest/gtest.h>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

namespace {

constexpr xcb_keysym_t kEscape = 0xff1b;
constexpr xcb_keysym_t kCapsLock = 0xffe5;

// An option of the keyboard extension set on the test's server through
// setxkbmap, and cleared when it goes.
class XkbOption {
public:
    explicit XkbOption(const char* option) : m_option(QString::fromLatin1(option)) {}
    ~XkbOption()
    {
        if (m_set)
            QProcess::execute(QStringLiteral("setxkbmap"), {QStringLiteral("-option")});
    }
    XkbOption(const XkbOption&) = delete;
    XkbOption& operator=(const XkbOption&) = delete;

    bool set()
    {
        m_set = QProcess::execute(QStringLiteral("setxkbmap"), {QStringLiteral("-option"), m_option}) == 0;
        return m_set;
    }

private:
    QString m_option;
    bool m_set = false;
};

// The test's own connection: keys pressed through XTest, keymap rows changed
// and put back when it goes.
class XKeyboard {
public:
    XKeyboard()
    {
        m_connection = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(m_connection)) {
            ADD_FAILURE() << "no X server";
            return;
        }
        const xcb_setup_t* setup = xcb_get_setup(m_connection);
        m_min = setup->min_keycode;
        m_count = setup->max_keycode - setup->min_keycode + 1;
        xcb_get_keyboard_mapping_reply_t* mapping = xcb_get_keyboard_mapping_reply(
            m_connection, xcb_get_keyboard_mapping(m_connection, m_min, uint8_t(m_count)), nullptr);
        if (mapping) {
            m_perKey = mapping->keysyms_per_keycode;
            const xcb_keysym_t* symbols = xcb_get_keyboard_mapping_keysyms(mapping);
            m_saved.assign(symbols, symbols + xcb_get_keyboard_mapping_keysyms_length(mapping));
        }
        std::free(mapping);
        m_markType = windowinput::markType(m_connection);
    }
    ~XKeyboard()
    {
        for (const int key : m_changed)
            setRow(xcb_keycode_t(key), {m_saved.begin() + (key - m_min) * m_perKey,
                                        m_saved.begin() + (key - m_min + 1) * m_perKey});
        sync();
        xcb_disconnect(m_connection);
    }
    XKeyboard(const XKeyboard&) = delete;
    XKeyboard& operator=(const XKeyboard&) = delete;

    bool ready() const { return m_perKey > 0 && !m_saved.empty(); }
    // A key that gives nothing in the keymap as it was.
    xcb_keycode_t spareKey() const
    {
        for (int key = m_count - 1; key >= 0; --key) {
            bool empty = true;
            for (int column = 0; column < m_perKey; ++column)
                empty = empty && m_saved[size_t(key * m_perKey + column)] == XCB_NO_SYMBOL;
            if (empty)
                return xcb_keycode_t(m_min + key);
        }
        return 0;
    }
    // `key` gives `keysym` unshifted and nothing else, until the test ends.
    void mapKey(xcb_keycode_t key, xcb_keysym_t keysym)
    {
        std::vector<xcb_keysym_t> row(size_t(m_perKey), XCB_NO_SYMBOL);
        row[0] = keysym;
        setRow(key, row);
        m_changed.push_back(key);
        sync();
    }
    // The keyboard given to `window`, `key` pressed and released there, then
    // a mark behind it: once the window has the mark it has had the key.
    void press(xcb_keycode_t key, QWidget* window)
    {
        windowinput::MarkSeen mark(m_markType);
        const xcb_window_t target = xcb_window_t(window->winId());
        xcb_set_input_focus(m_connection, XCB_INPUT_FOCUS_POINTER_ROOT, target, XCB_CURRENT_TIME);
        xcb_test_fake_input(m_connection, XCB_KEY_PRESS, key, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        xcb_test_fake_input(m_connection, XCB_KEY_RELEASE, key, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        windowinput::sendMark(m_connection, target, m_markType);
        // Only a guard against a hang.
        EXPECT_TRUE(QTest::qWaitFor([&mark] { return mark.seen; }, 60000)) << "the key never came";
    }
    xcb_connection_t* connection() const { return m_connection; }

private:
    void setRow(xcb_keycode_t key, const std::vector<xcb_keysym_t>& row)
    {
        xcb_change_keyboard_mapping(m_connection, 1, key, uint8_t(m_perKey), row.data());
    }
    void sync() { std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr)); }

    xcb_connection_t* m_connection = nullptr;
    int m_min = 0, m_count = 0, m_perKey = 0;
    std::vector<xcb_keysym_t> m_saved;
    std::vector<int> m_changed;
    xcb_atom_t m_markType = XCB_ATOM_NONE;
};

// The run's dialog up over the window, and the blocker of the run; Escape
// pressed in the window beneath the dialog, where Qt would drop the key.
class InputBlockerKeymap : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(keyboard.ready()) << "the X server gave no keymap";
        window.resize(400, 300);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, 60000));
        runDialog.setModal(true);
        runDialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&runDialog, 60000));
        blocker = std::make_unique<InputBlocker>(&window, [this] { ++cancels; });
        blocker->setRunDialog(&runDialog);
    }
    void TearDown() override { blocker.reset(); }

    XKeyboard keyboard;
    QWidget window;
    QDialog runDialog {&window};
    std::unique_ptr<InputBlocker> blocker;
    int cancels = 0;
};

// The layout moves Escape to another key while the run is up.
TEST_F(InputBlockerKeymap, EscapeFollowsALayoutChangedDuringTheRun)
{
    const xcb_keycode_t escape = xkeymap::keycodeOf(keyboard.connection(), kEscape);
    const xcb_keycode_t spare = keyboard.spareKey();
    ASSERT_NE(escape, 0) << "no key gives Escape";
    ASSERT_NE(spare, 0) << "no key is free for the new layout";

    keyboard.press(escape, &window);
    EXPECT_EQ(cancels, 1) << "Escape beside the run's dialog did not cancel";

    // The new layout: Escape on the spare key, the old one gives nothing.
    keyboard.mapKey(spare, kEscape);
    keyboard.mapKey(escape, XCB_NO_SYMBOL);
    ASSERT_EQ(xkeymap::keycodeOf(keyboard.connection(), kEscape), spare);

    keyboard.press(spare, &window);
    EXPECT_EQ(cancels, 2) << "Escape on its new key did not cancel";
    const int before = cancels;
    keyboard.press(escape, &window);
    EXPECT_EQ(cancels, before) << "the key that gave Escape before cancelled";
}

// The same through the keyboard extension, as a desktop's keyboard settings
// change it: Caps Lock made a second Escape.
TEST_F(InputBlockerKeymap, EscapeFollowsAnOptionSetDuringTheRun)
{
    const xcb_keycode_t capsLock = xkeymap::keycodeOf(keyboard.connection(), kCapsLock);
    ASSERT_NE(capsLock, 0) << "no key gives Caps Lock";
    keyboard.press(xkeymap::keycodeOf(keyboard.connection(), kEscape), &window);
    ASSERT_EQ(cancels, 1) << "Escape beside the run's dialog did not cancel";

    XkbOption capsEscape("caps:escape");
    ASSERT_TRUE(capsEscape.set()) << "setxkbmap did not run";
    ASSERT_TRUE(xkeymap::keycodesOf(keyboard.connection(), kEscape).test(capsLock));

    keyboard.press(capsLock, &window);
    EXPECT_EQ(cancels, 2) << "Caps Lock made Escape did not cancel";
}

} // namespace
