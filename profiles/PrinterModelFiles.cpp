#include "profiles/PrinterModelFiles.h"

#include "profiles/MachineProfile.h"
#include "profiles/PathFinder.h"
#include "profiles/SliceProfile.h"

#include "engine/TextFormat.h"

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

bool loadUserSliceProfile(const QString& path, const PrinterModelFiles& model, SliceProfile* profile,
                          QString* reason)
{
    auto refuse = [&](const std::string& why) {
        if (reason)
            *reason = QString::fromStdString(why);
        return false;
    };
    auto refuseAndSay = [&](const std::string& why) {
        std::fprintf(stderr, "%s: refused: %s\n", path.toLocal8Bit().constData(), why.c_str());
        return refuse(why);
    };
    if (!profile)
        return refuse("no profile to read into");
    SliceProfile read = *profile;
    std::string why;
    // The reader has said on standard error why it refused.
    if (!read.LoadSliceProfile(QFile::encodeName(path).constData(), &why))
        return refuse(why);
    // The file's own material picks the limits it must keep.
    const int material = read.filament_material.value;
    const QString defaults = model.materialFile(material);
    if (defaults.isEmpty())
        return refuseAndSay(engine::strprintf("filament_material %d is not one of the choices 0 to 4", material));
    SliceProfile shipped;
    if (!shipped.SetProfileDataDefault(QFile::encodeName(defaults).constData(), &why))
        return refuseAndSay("the printer model's file " + defaults.toStdString() + " cannot be read: " + why);
    why = read.outsideLimitsOf(shipped);
    if (!why.empty())
        return refuseAndSay(why);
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
            fromRecent = loadUserSliceProfile(files.recentProfileFile, files, &newProfile, &why);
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
