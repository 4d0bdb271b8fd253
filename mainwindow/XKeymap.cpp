/*
 * Finds the keys for a symbol in the keyboard table, which is fetched from the X server anew on
 * each call.
 */
#include "mainwindow/XKeymap.h"

#include <cstdlib>

namespace xkeymap {

std::bitset<256> keycodesOf(xcb_connection_t* connection, xcb_keysym_t keysym)
{
    std::bitset<256> found;
    if (!connection || xcb_connection_has_error(connection))
        return found;
    const xcb_setup_t* setup = xcb_get_setup(connection);
    // Both ends count: keycodes 8 to 255 make 248.
    const int count = setup->max_keycode - setup->min_keycode + 1;
    xcb_get_keyboard_mapping_reply_t* mapping = xcb_get_keyboard_mapping_reply(
        connection, xcb_get_keyboard_mapping(connection, setup->min_keycode, uint8_t(count)), nullptr);
    // A failed request gives null; the length check keeps the loop inside the reply.
    if (mapping && mapping->keysyms_per_keycode > 0
        && xcb_get_keyboard_mapping_keysyms_length(mapping) >= count * mapping->keysyms_per_keycode) {
        const xcb_keysym_t* symbols = xcb_get_keyboard_mapping_keysyms(mapping);
        for (int key = 0; key < count; ++key) {
            // One row per key, unshifted symbol first: with 7 per row and minimum 8, key 2 reads
            // symbols[14] and sets bit 10.
            if (symbols[key * mapping->keysyms_per_keycode] == keysym)
                found.set(size_t(setup->min_keycode + key));
        }
    }
    std::free(mapping);
    return found;
}

xcb_keycode_t keycodeOf(xcb_connection_t* connection, xcb_keysym_t keysym)
{
    const std::bitset<256> keys = keycodesOf(connection, keysym);
    // Starts at 1 because 0 means no key.
    for (size_t code = 1; code < keys.size(); ++code) {
        if (keys.test(code))
            return xcb_keycode_t(code);
    }
    return 0;
}

} // namespace xkeymap
