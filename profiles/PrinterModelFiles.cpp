/*
 * Reads the files of one printer model as a single step, so a machine and a profile change
 * together or not at all. Work goes on in copies: start/end code first, then machine settings,
 * then either the user's recent profile or a shipped one, and the targets are written after the
 * last read that can fail. A refused recent profile is only reported here; moving it away is a
 * separate call to setAsideRefusedFile(), left to the caller.
 */
#include "profiles/PrinterModelFiles.h"

#include "profiles/MachineProfile.h"
#include "profiles/PathFinder.h"
#include "profiles/SliceProfile.h"

#include <QFile>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>

PrinterModelFiles PrinterModelFiles::shipped(const QString& model)
{
    // Both profile paths stay empty, so loadPrinterModelFiles() reads only the machine files until
    // the caller fills one in, for example from materialFile().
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
    // The index is the material code, in the order of the filament_material line of the slice
    // rules: 1 gives profile_setting_value_ABS.ini. A new material needs the bound below and that
    // rule's upper code raised as well.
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

QString setAsideRefusedFile(const QString& path)
{
    const QByteArray from = QFile::encodeName(path);
    // Each refusal gets a name of its own: an earlier set-aside file may be
    // the only copy of the user's settings.
    constexpr int kNames = 1000;
    for (int n = 0; n < kNames; ++n) {
        const QString aside = path + (n == 0 ? QStringLiteral(".bad") : QStringLiteral(".bad.%1").arg(n));
        const QByteArray to = QFile::encodeName(aside);
        // The kernel tests the name and moves the file in one step, so a file appearing at the new
        // name in between is not overwritten.
        if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
            return aside;
        if (errno == EEXIST)
            continue;
        if (errno == EINVAL || errno == ENOSYS) {
            // A file system without the no-replace rename: look before moving.
            struct stat taken;
            // lstat() also sees a dangling symbolic link, which stat() would report as a free
            // name.
            if (::lstat(to.constData(), &taken) == 0)
                continue;
            if (::rename(from.constData(), to.constData()) == 0)
                return aside;
        }
        // Another error, such as a missing source or a denied folder, would meet the next name
        // too, so the search ends here.
        std::fprintf(stderr, "cannot rename %s to %s: %s\n", from.constData(), to.constData(), std::strerror(errno));
        return QString();
    }
    std::fprintf(stderr, "cannot set %s aside: %d earlier refused files stand beside it\n", from.constData(), kNames);
    return QString();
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
        // With a refused recent profile and no `profileFile`, the profile keeps its old numbers
        // and the load still succeeds.
        if (!fromRecent && !files.profileFile.isEmpty()) {
            // Still the caller's choice, since a refused recent file left newProfile untouched. It
            // is saved before the defaults replace it; only the value comes back, the default
            // stays the file's.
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
