#pragma once
// A click as a user's hand gives it, through XTest: for the window tests and
// for the benchmarks that click, which have no test library.
#include <cstdlib>
#include <initializer_list>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

namespace windowinput {

// The pointer moved to `onScreenX`, `onScreenY` and the left button pressed
// and released there: the click goes to whichever window is on top at that
// point, another program's too. The server has it when this returns.
inline void clickThroughXServer(xcb_connection_t* connection, int onScreenX, int onScreenY)
{
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    xcb_test_fake_input(connection, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, root, int16_t(onScreenX),
                        int16_t(onScreenY), 0);
    for (const uint8_t type : {uint8_t(XCB_BUTTON_PRESS), uint8_t(XCB_BUTTON_RELEASE)})
        xcb_test_fake_input(connection, type, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
}

} // namespace windowinput
