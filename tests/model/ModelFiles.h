#pragma once
// A test's model files in a temporary folder, loaded with the loader's
// diagnostics captured.
#include "model/ModelIO.h"
#include "model/zoltVolume.h"

#include "common/TestSupport.h"

#include <QObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace modelfixture {

struct Loaded {
    bool ok = false;
    std::string out;            // all the loader printed: standard output, then standard error
    std::string standardOutput; // its progress lines alone
    std::string err;            // its refusals alone
    std::string failure;        // the loader's reason for the user
    std::vector<zoltVolume> models;
};

// Loads files from a temporary folder, capturing the loader's diagnostics.
class ModelFiles : public ::testing::Test {
protected:
    QString path(const QString& name) const { return dir.filePath(name); }

    Loaded load(const QString& name, const std::string& bytes)
    {
        testsupport::writeFile(path(name), bytes);
        return loadExisting(name);
    }

    Loaded loadExisting(const QString& name)
    {
        Loaded r;
        ModelIO io;
        ::testing::internal::CaptureStdout();
        ::testing::internal::CaptureStderr();
        r.ok = io.loadModel(path(name).toUtf8().constData(), r.models);
        r.err = ::testing::internal::GetCapturedStderr();
        r.standardOutput = ::testing::internal::GetCapturedStdout();
        r.out = r.standardOutput + r.err;
        r.failure = io.failureReason();
        return r;
    }

    // A cancel once reading passes 30 fails the load before linking starts.
    void expectCancelWhileReading(const QString& name, const std::string& bytes)
    {
        testsupport::writeFile(path(name), bytes);
        ModelIO io;
        int last = 0;
        QObject::connect(&io, &ModelIO::fileCurrentLocate, &io, [&](int v) {
            last = v;
            if (v >= 30)
                io.LoadCancel();
        });
        std::vector<zoltVolume> models;
        ::testing::internal::CaptureStderr();
        EXPECT_FALSE(io.loadModel(path(name).toUtf8().constData(), models));
        const std::string out = ::testing::internal::GetCapturedStderr();
        EXPECT_TRUE(models.empty());
        EXPECT_GE(last, 30);
        EXPECT_LT(last, 80);
        EXPECT_NE(out.find("cancelled"), std::string::npos) << out;
    }

    QTemporaryDir dir;
};

} // namespace modelfixture
