#pragma once
// Which keys of the X server's keyboard give a symbol, as the server maps
// them now. The input blocker reads it to know Escape whatever the layout;
// the tests read it to press a key as a user's hand would.
#include <bitset>
#include <xcb/xcb.h>

namespace xkeymap {

// The keycodes whose unshifted symbol is `keysym`; none when the server
// cannot be asked.
std::bitset<256> keycodesOf(xcb_connection_t* connection, xcb_keysym_t keysym);

// The lowest of them, 0 when no key gives `keysym` unshifted.
xcb_keycode_t keycodeOf(xcb_connection_t* connection, xcb_keysym_t keysym);

} // namespace xkeymap
