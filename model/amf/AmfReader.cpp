// AMF, plain XML or zipped. The text goes from the file, or from the
// archive's first entry as it inflates, piece by piece through the pump that
// mends what other programs write (model/amf/AmfTextPump.h) into libxml2's push
// parser, and one walk over the parser's events builds the models: each
// object one model, each volume one material record. No copy of the text is
// made on disk, and nothing recurses per element, so no nesting can exhaust
// the stack.
#include "model/amf/AmfCommon.h"
#include "model/amf/AmfParse.h"
#include "model/amf/AmfWalk.h"
#include "model/amf/DeclaredEncoding.h"
#include "model/amf/PumpedText.h"

#include <QCoreApplication>
#include <chrono>

using amf::AmfParse;
using amf::PumpedText;
using amf::said;
using amf::QuietGenericErrors;
using amf::kDeepestNesting;

bool ModelIO::loadModelAMF(const char* path, std::vector<zoltVolume>& models)
{
    // A failed read leaves the colour as it found it.
    const ModelColor colourBefore = workingColor;
    AmfWalk walk;
    AmfRead read = readAMF(path, false, walk);
    if (read == AmfRead::AgainAsLatin1) {
        // Other programs wrote names in windows-1252 under declarations of an
        // encoding no reader knows, or of one the bytes then break.
        walk = AmfWalk();
        workingColor = colourBefore;
        progressShown = 0; // read again from the start
        read = readAMF(path, true, walk);
    }
    if (read != AmfRead::Read) {
        workingColor = colourBefore;
        return false;
    }
    return buildAMF(walk, models);
}

ModelIO::AmfRead ModelIO::readAMF(const char* path, bool asLatin1, AmfWalk& walk)
{
    const QuietGenericErrors quiet;
    AmfParse parse(walk, workingColor);
    PumpedText text(path, asLatin1, cancelRequested.flag());
    PumpedText::Piece piece;
    while (parse.state() == AmfParse::State::Reading) {
        if (stopAsked())
            return AmfRead::Failed;
        // The wait is short so a stop is seen; the text keeps coming.
        if (!text.next(piece, std::chrono::milliseconds(100)))
            continue;
        if (piece.outcome == PumpedText::Outcome::AgainAsLatin1)
            return AmfRead::AgainAsLatin1;
        if (piece.outcome == PumpedText::Outcome::Failed) {
            setFailure(piece.why, true);
            return AmfRead::Failed;
        }
        if (piece.blanksBefore.lines || piece.blanksBefore.columns)
            parse.startsAfter(piece.blanksBefore.lines, piece.blanksBefore.columns);
        parse.give(piece.text, piece.escaped);
        parse.feed();
        updateReadProgress(piece.position);
        if (piece.last)
            parse.end();
    }
    switch (parse.state()) {
    case AmfParse::State::Done:
        return AmfRead::Read;
    case AmfParse::State::TooDeep:
        setFailure(said(QT_TRANSLATE_NOOP("AmfReader", "the XML nests deeper than %1 elements"),
                        {QString::number(kDeepestNesting)}),
                   true);
        return AmfRead::Failed;
    case AmfParse::State::Refused:
    case AmfParse::State::Cut:
    case AmfParse::State::Reading:
        break;
    }
    setFailure(parse.reason(), true);
    return AmfRead::Failed;
}
