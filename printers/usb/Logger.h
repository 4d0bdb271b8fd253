#pragma once
// The USB and PJL layer's log, "Logger.log" in the data folder: emptied at the
// first line a run writes (a run that writes none keeps the older file),
// flushed after every insertion, one insertion at a time.
#include "printers/usb/GlobalMutex.h"

#include <fstream>
#include <ostream>
#include <string>

class Logger {
public:
    static Logger& GetInstance();

    Logger& operator<<(const char* text);
    Logger& operator<<(const std::string& text);
    // std::endl: a single line feed.
    Logger& operator<<(std::ostream& (*manipulator)(std::ostream&));

    Logger(const Logger&) = delete;
    Logger& operator=(const Logger&) = delete;

private:
    Logger();
    void write(const char* data, size_t size);

    std::ofstream stream;
    bool opened = false; // the file was opened (or failed to open) by the first write
    GlobalMutex mutex;
};
