#pragma once
// A user's profile file read without the reader's progress lines on standard output.
#include <QString>
#include <gtest/gtest.h>

#include "profiles/PrinterModelFiles.h"

namespace testsupport {

inline bool loadUserSliceProfileQuietly(const QString& path, SliceProfile* profile, QString* reason)
{
    testing::internal::CaptureStdout();
    const bool taken = loadUserSliceProfile(path, profile, reason);
    testing::internal::GetCapturedStdout();
    return taken;
}

} // namespace testsupport
