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
    if (!machine || (!files.profileFile.isEmpty() && !profile))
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

    if (!files.profileFile.isEmpty()) {
        SliceProfile newProfile = *profile;
        if (!newProfile.SetProfileDataDefault(QFile::encodeName(files.profileFile).constData()))
            return fail(files.profileFile);
        newProfile.SetSliceProfileFromDefaultAll();
        *profile = newProfile;
    }
    *machine = newMachine;
    if (failedFile)
        failedFile->clear();
    return true;
}
