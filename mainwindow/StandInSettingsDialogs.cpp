/*
 * Switches the printer model and the easy-mode preset by writing straight into the window's fields
 * and its slice and machine profiles. A model change points the window at the model's folder,
 * refreshes the slice profile, loads the machine files and last publishes the name and preset to
 * the window's properties. In easy mode the slice step runs through the easy-mode dialog, which
 * builds its file name from the folder just set.
 */
#include "mainwindow/StandInSettingsDialogs.h"

#include "mainwindow/morvaP.h"
#include "profiles/PathFinder.h"
#include "profiles/PrinterModelFiles.h"

#include <QDir>
#include <QFile>
#include <cstdio>

namespace standin {

namespace {
// Indexed by filament_material, so 1 picks "ABS"; the range check before the lookup has to match
// these entries.
const char* const kMaterialCodes[] = {"PLA", "ABS", "WOOD", "PETG", "HIPS"};
}

ProfileSettingDlg::ProfileSettingDlg(QWidget* parent, Qt::WindowFlags flags, SliceProfile*, MachineProfile*,
                                     ConfigSettings*)
    : QDialog(parent, flags)
{
    hide();
}

ProfileSettingEasymodeDlg::ProfileSettingEasymodeDlg(QWidget* parent, Qt::WindowFlags flags, SliceProfile* profile,
                                                     MachineProfile*)
    : QDialog(parent, flags), window(qobject_cast<morvaP*>(parent)), profile(profile)
{
    hide();
}

void ProfileSettingEasymodeDlg::UpdateSettingValueTosliceProfile_normal()
{
    // Read before the defaults are applied and written back last, so the support choice outlives
    // the preset. The material only chooses the file and is not written back.
    const int support = profile->support.value;
    const int material = profile->filament_material.value;
    if (material >= 0 && material <= 4) {
        const QString path =
            window->m_profileFolder + "profile_setting_easy_standard_" + kMaterialCodes[material] + ".ini";
        // A material outside 0 to 4 loads no file, and the defaults already in the profile are
        // applied below.
        profile->SetProfileDataDefault(QFile::encodeName(path).constData());
    }
    window->m_easyPreset = QStringLiteral("normal");
    window->setProps(QStringLiteral("EasyProp"), window->m_easyPreset);
    profile->SetSliceProfileFromDefaultAll();
    profile->support.value = support;
}

ProfileSettingMachineDlg::ProfileSettingMachineDlg(QWidget* parent, Qt::WindowFlags flags, MachineProfile* machine)
    : QDialog(parent, flags), window(qobject_cast<morvaP*>(parent)), machine(machine), models(modelFolders())
{
    hide();
    // Needs the model list filled above and a parent that is a morvaP. In easy mode it also calls
    // the window's easy-mode dialog, which must exist by then.
    changeModel(window->m_model);
}

QStringList ProfileSettingMachineDlg::modelFolders()
{
    QDir profile(PathFinder::PathInApplicationOwnDirectory(QStringLiteral("profile")) + "/");
    return profile.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
}

void ProfileSettingMachineDlg::changeModel(const QString& model)
{
    // An unknown name gives -1 and changes nothing; naming the current model again does not reload
    // its profiles.
    const int index = models.indexOf(model);
    if (index < 0 || models.at(index) == current)
        return;
    machineChanged(index);
}

void ProfileSettingMachineDlg::machineChanged(int index)
{
    const QString model = models.at(index);
    current = model;
    const PrinterModelFiles files = PrinterModelFiles::shipped(model);
    // Set before the slice profile is touched, since the easy preset's path starts with this
    // folder.
    window->m_profileFolder = files.folder;
    window->m_printerModel = model;
    machine->model = model;

    SliceProfile& profile = window->m_sliceProfile;
    if (window->m_settingMode == QLatin1String("easy")) {
        if (model == QLatin1String("KV521") || model == QLatin1String("KV522"))
            profile.filament_material.value = 0;
        window->m_profileSettingEasymodeDlg->UpdateSettingValueTosliceProfile_normal();
    } else {
        bool loaded = false;
        try {
            loaded = profile.LoadSliceProfile(
                QFile::encodeName(PathFinder::GetReceneSettingFileName(model)).constData());
        } catch (const std::exception& e) {
            std::fprintf(stderr, "%s\n", e.what());
        }
        // Reached when the load returns false and also when it throws, as `loaded` is then still
        // false.
        if (!loaded)
            profile.SetSliceProfileFromDefaultAll();
    }

    QString failed;
    // A failure is only reported: the window still moves on to the new model below.
    if (!loadPrinterModelFiles(files, machine, nullptr, &failed))
        std::fprintf(stderr, "cannot read the %s printer files: %s\n", model.toLocal8Bit().constData(),
                     failed.toLocal8Bit().constData());

    window->m_model = model;
    window->setProps(QStringLiteral("model"), model);
    window->m_easyPreset = QStringLiteral("normal");
    window->setProps(QStringLiteral("EasyProp"), window->m_easyPreset);
    window->ui.printingMode->setText(window->getCurrentMode());
}

} // namespace standin
