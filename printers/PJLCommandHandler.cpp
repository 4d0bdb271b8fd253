/*
 * Plain text search over replies, with no state that changes after the one shared handler is
 * built: ParsePJL cuts out a value, FindCommandofResponse tells which known variable a reply
 * names.
 */
#include "printers/PJLCommandHandler.h"

#include <algorithm>

const PJLCommandHandler& PJLCommandHandler::GetPJLCommandHanlder()
{
    static const PJLCommandHandler handler;
    return handler;
}

// The table points into this object's own strings, so a copy of the handler would still point at
// the strings of the first.
PJLCommandHandler::PJLCommandHandler()
    : recognised{&tli, &mechName, &printOnline, &serial, &filaLength, &filaUsed, &filaMaterial, &filaColor}
{
}

std::string PJLCommandHandler::ParsePJL(const std::string& reply, int length, const QString& variable) const
{
    // A negative length counts as 0, and one beyond the reply is cut to its size.
    const size_t size = std::min(reply.size(), size_t(std::max(0, length)));
    const std::string received = reply.substr(0, size);
    const QByteArray name = variable.toUtf8();
    if (name.isEmpty())
        return {};
    const size_t at = received.find(name.constData(), 0, size_t(name.size()));
    if (at == std::string::npos)
        return {};
    // With "SERIAL\r\nAB12\r\n" the search passes the first line feed and stops at the carriage
    // return after it, giving "AB12".
    const size_t lineFeed = received.find('\n', at + size_t(name.size()));
    if (lineFeed == std::string::npos)
        return {};
    const size_t carriageReturn = received.find('\r', lineFeed);
    if (carriageReturn == std::string::npos)
        return received.substr(lineFeed + 1);
    return received.substr(lineFeed + 1, carriageReturn - lineFeed - 1);
}

std::string PJLCommandHandler::FindCommandofResponse(const std::string& reply) const
{
    for (const std::string* name : recognised)
        if (reply.find(*name) != std::string::npos)
            return *name;
    return {};
}
