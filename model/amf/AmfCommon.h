// What the parts of the AMF reader share: the program's words for a refusal,
// and XML's blanks.
#pragma once

#include "model/RefusalWords.h"

#include <QString>
#include <cstddef>
#include <initializer_list>
#include <string>

namespace amf {

// Deeper than any AMF file needs; refused where it is met.
constexpr size_t kDeepestNesting = 256;

inline bool isXmlBlank(unsigned char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// The program's own words for a refusal, in the user's language: the AMF
// reader's texts are marked QT_TRANSLATE_NOOP("AmfReader", ...).
inline std::string said(const char* text, std::initializer_list<QString> args = {})
{
    return modelwords::said("AmfReader", text, args);
}

using modelwords::q;

} // namespace amf
