#pragma once
// Text that comes from a printer, a server or another program and is set
// inside a sentence of ours. A right-to-left character or a direction control
// in it must not turn the words around it, so such a text is wrapped in a
// first-strong isolate (U+2068 ... U+2069); its own characters are all kept.
#include <QString>
#include <QStringList>

// `text` as it may be set inside other text. A text of left-to-right letters,
// digits and punctuation only is returned as it is: it cannot turn anything.
QString isolatedText(const QString& text);
QStringList isolatedTexts(const QStringList& texts);
