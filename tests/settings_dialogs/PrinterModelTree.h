#pragma once
// A temporary model folder for the printer settings and easy-mode dialogs:
// KV520 and KV521 copied from the shipped profile folder, plus "Broken", a
// model folder without any file. The recorder also keeps the fixed size the
// dialogs ask for.
#include "FakeProfileHost.h"
#include "common/RecordingPresenter.h"
#include "common/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

inline QSettings userStore()
{
    return QSettings(QStringLiteral("Tarven"), QStringLiteral("PLOVA Vorezov"));
}

class PrinterModelTree : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        root = dir.filePath("profile");
        for (const char* model : {"KV520", "KV521"}) {
            const QString from = testsupport::binDir() + "/profile/" + model;
            const QStringList names = QDir(from).entryList(QDir::Files);
            ASSERT_FALSE(names.isEmpty()) << from.toStdString();
            QDir().mkpath(root + "/" + model);
            for (const QString& name : names)
                ASSERT_TRUE(QFile::copy(from + "/" + name, root + "/" + model + "/" + name));
        }
        QDir().mkpath(root + "/Broken");
        userStore().clear();
        host.root = root;
    }

    void TearDown() override { userStore().clear(); }

    QString folder(const QString& model) const { return root + "/" + model + "/"; }

    // The slicing profile as its file would hold it: the byte image to compare.
    static std::string bytesOf(SliceProfile profile)
    {
        QTemporaryDir out;
        const QString path = out.filePath("p.ini");
        EXPECT_TRUE(profile.SaveSliceProfile(QFile::encodeName(path).constData()));
        return testsupport::readFile(path);
    }
    static std::string bytesOf(MachineProfile machine)
    {
        QTemporaryDir out;
        const QString path = out.filePath("m.ini");
        EXPECT_TRUE(machine.SaveMachineProfile(QFile::encodeName(path).constData()));
        return testsupport::readFile(path) + machine.startCode + "|" + machine.endCode + "|"
               + machine.model.toStdString();
    }
    // A profile holding `file`'s numbers as defaults and values.
    static SliceProfile fromFile(const QString& file)
    {
        SliceProfile p;
        EXPECT_TRUE(p.SetProfileDataDefault(QFile::encodeName(file).constData())) << file.toStdString();
        p.SetSliceProfileFromDefaultAll();
        return p;
    }

    QTemporaryDir dir;
    QString root;
    FakeProfileHost host;
    SizedRecordingPresenter presenter;
};
