#pragma once
// What the about window asks of its opener: the program's version text.
#include <QString>

class ProgramVersionSource {
public:
    virtual ~ProgramVersionSource() = default;
    virtual QString getCurrentVersion() = 0;
};
