#include "profiles/PrinterModelFiles.h"

#include "profiles/MachineProfile.h"
#include "profiles/PathFinder.h"
#include "profiles/SliceProfile.h"

#include <QFile>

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

bool loadPrinterModelFiles(const PrinterModelFiles& files, MachineProfile* machine, SliceProfile* profile,
                           QString* failedFile)
{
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
        const bool fromRecent = !files.recentProfileFile.isEmpty()
                                && newProfile.LoadSliceProfile(QFile::encodeName(files.recentProfileFile).constData());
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
