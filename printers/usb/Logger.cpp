#include "printers/usb/Logger.h"

#include "profiles/PathFinder.h"

#include <QFile>
#include <cstring>

Logger& Logger::GetInstance()
{
    static Logger logger;
    return logger;
}

Logger::Logger() = default;

void Logger::write(const char* data, size_t size)
{
    if (size == 0)
        return;
    ScopedLock lock(&mutex);
    if (!opened) {
        // Emptied only now: asking for the logger must not cost the older file.
        opened = true;
        const QString path = PathFinder::FilePathInApplictionDataLocationDirectory(QStringLiteral("Logger.log"));
        // A missing data folder leaves the stream failed: lines are dropped quietly.
        stream.open(QFile::encodeName(path).constData(), std::ios::out | std::ios::trunc | std::ios::binary);
    }
    if (!stream.is_open())
        return;
    stream.write(data, std::streamsize(size));
    stream.flush();
}

Logger& Logger::operator<<(const char* text)
{
    if (text)
        write(text, std::strlen(text));
    return *this;
}

Logger& Logger::operator<<(const std::string& text)
{
    write(text.data(), text.size());
    return *this;
}

Logger& Logger::operator<<(std::ostream& (*)(std::ostream&))
{
    write("\n", 1);
    return *this;
}
