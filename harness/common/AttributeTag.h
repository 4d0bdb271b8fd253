#pragma once
// The head of an AMF file whose root start tag holds `attributes` distinct
// attributes: the parser checks them against each other in one long call.
// The tag is left open; the caller closes it with ">" and writes the body.
#include <QByteArray>
#include <QIODevice>

namespace testsupport {

inline void writeAttributeTagHead(QIODevice& out, int attributes)
{
    out.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<amf unit=\"millimeter\"");
    QByteArray chunk;
    for (int i = 0; i < attributes; ++i) {
        chunk += " a" + QByteArray::number(i) + "=\"1\"";
        if (chunk.size() > (1 << 16)) {
            out.write(chunk);
            chunk.clear();
        }
    }
    out.write(chunk);
}

} // namespace testsupport
