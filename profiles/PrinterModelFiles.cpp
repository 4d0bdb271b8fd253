#include "profiles/PrinterModelFiles.h"

#include "profiles/MachineProfile.h"
#include "profiles/PathFinder.h"
#include "profiles/SliceProfile.h"

#include <QFile>
#include <cstdio>

PrinterModelFiles PrinterModelFiles::shipped(const QString& model)
{
    PrinterModelFiles files;
    files.model = model;
    files.folder = PathFinder::PathInApplicationOwnDirectory(QStringLiteral("profile")) + "/" + model + "/";
    return files;
}

QString PrinterModelFiles::filePath(const QString& name) const
{
    return folder.endsWith('/') ? folder + name : folder + "/" + name;
}

QString PrinterModelFiles::materialFile(int material) const
{
    static const char* const codes[] = {"PLA", "ABS", "WOOD", "PETG", "HIPS"};
    if (material < 0 || material >= 5)
        return QString();
    return filePath(QStringLiteral("profile_setting_value_%1.ini").arg(QLatin1String(codes[material])));
}

bool loadUserSliceProfile(const QString& path, SliceProfile* profile, QString* reason)
{
    if (!profile) {
        if (reason)
            *reason = QStringLiteral("no profile to read into");
        return false;
    }
    // A copy: a refused file leaves the profile as it was.
    SliceProfile read = *profile;
    std::string why;
    // The reader has said on standard error why it refused.
    if (!read.LoadSliceProfile(QFile::encodeName(path).constData(), &why)) {
        if (reason)
            *reason = QString::fromStdString(why);
        return false;
    }
    *profile = read;
    if (reason)
        reason->clear();
    return true;
}

bool setAsideRefusedFile(const QString& path)
{
    const QString aside = path + QStringLiteral(".bad");
    if (QFile::exists(aside))
        QFile::remove(aside);
    if (!QFile::rename(path, aside)) {
        std::fprintf(stderr, "cannot rename %s to %s\n", path.toLocal8Bit().constData(),
                     aside.toLocal8Bit().constData());
        return false;
    }
    return true;
}

bool loadPrinterModelFiles(const PrinterModelFiles& files, MachineProfile* machine, SliceProfile* profile,
                           QString* failedFile, QString* recentRefused)
{
    if (recentRefused)
        recentRefused->clear();
    auto fail = [&](const QString& path) {
        if (failedFile)
            *failedFile = path;
        return false;
    };
    const bool readsProfile = !files.profileFile.isEmpty() || !files.recentProfileFile.isEmpty();
    if (!machine || (readsProfile && !profile))
        return fail(QString());

    MachineProfile newMachine = *machine;
    const QString codePath = files.filePath(QStringLiteral("profile_start_end_code.ini"));
    if (!newMachine.LoadStartEndDefaultCode(QFile::encodeName(codePath).constData()))
        return fail(codePath);
    const QString machinePath = files.filePath(QStringLiteral("machine_setting_value.ini"));
    if (!newMachine.SetMachineDataDefault(QFile::encodeName(machinePath).constData()))
        return fail(machinePath);
    newMachine.SetMachineProfileFromDefaultAll();
    newMachine.model = files.model;

    if (readsProfile) {
        SliceProfile newProfile = *profile;
        bool fromRecent = false;
        // No recent profile yet is the usual first start, not a refusal.
        if (!files.recentProfileFile.isEmpty() && QFile::exists(files.recentProfileFile)) {
            QString why;
            fromRecent = loadUserSliceProfile(files.recentProfileFile, &newProfile, &why);
            if (!fromRecent && recentRefused)
                *recentRefused = why;
        }
        if (!fromRecent && !files.profileFile.isEmpty()) {
            const int32_t support = newProfile.support.value;
            if (!newProfile.SetProfileDataDefault(QFile::encodeName(files.profileFile).constData()))
                return fail(files.profileFile);
            newProfile.SetSliceProfileFromDefaultAll();
            if (files.keepSupport)
                newProfile.support.value = support;
        }
        *profile = newProfile;
    }
    *machine = newMachine;
    if (failedFile)
        failedFile->clear();
    return true;
}
