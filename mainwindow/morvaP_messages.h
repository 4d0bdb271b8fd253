#pragma once

#include <QtGlobal>

// Message ids that more than one part of the window shows, defined once so
// their texts stay the same.
namespace morvaP_messages {
inline constexpr const char* kMsgNoPrinter = QT_TRANSLATE_NOOP("morvaP", "MainMsgG");
inline constexpr const char* kMsgNoNetwork = QT_TRANSLATE_NOOP("morvaP", "MainMsgI");
inline constexpr const char* kMsgUnreachable = QT_TRANSLATE_NOOP("morvaP", "MainMsgJ");
inline constexpr const char* kMsgWriteFailed = QT_TRANSLATE_NOOP("morvaP", "MainMsg_WriteFailed");
inline constexpr const char* kMsgLoadFailed = QT_TRANSLATE_NOOP("morvaP", "MainMsg_LoadFailed");
} // namespace morvaP_messages
