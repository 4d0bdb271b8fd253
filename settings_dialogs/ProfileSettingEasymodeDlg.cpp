/*
 * Applies one of four quick-print presets, together with a material and a support type, to the
 * window's slicing profile. The checked radio button and the material row name a preset file; its
 * numbers go into the profile's defaults, the profile takes its values from them, and the form's
 * material and support are then written on top. A change in the form sets the changed flag, which
 * enables Apply and makes a save slice again in the layer view. Loading the form can raise the
 * same flag through the combo boxes, so SetDisabledApplyButton belongs after LoadSettingValue.
 */
#include "settings_dialogs/ProfileSettingEasymodeDlg.h"

#include "dialogs/DialogFrame.h"
#include "dialogs/MessagePresenter.h"
#include "profiles/EngineSettings.h"
#include "settings_dialogs/ProfileDialogHost.h"

#include <QFile>
#include <QIcon>
#include <cstdio>
#include <iterator>

namespace {

// Equal to the class name, because tr() and QT_TR_NOOP inside the class use that name as their
// translation context.
const char* const kEasyModeContext = "ProfileSettingEasymodeDlg";

// Material index -> code in the preset file names.
const char* const kMaterialCodes[] = {"PLA", "ABS", "WOOD", "PETG", "HIPS"};
// Must stay equal to the length of kMaterialCodes: presetFile checks an index against this count
// before it reads the array.
constexpr int kMaterialCount = 5;

// The row number is the stored filament_material value, so the order must match kMaterialCodes.
// The texts are only marked here; setItemTexts translates them, which lets a language change
// replace them later.
const char* const kEasyMaterialItems[] = {
    QT_TRANSLATE_NOOP("ProfileSettingEasymodeDlg", "PLA"),
    QT_TRANSLATE_NOOP("ProfileSettingEasymodeDlg", "ABS"),
    QT_TRANSLATE_NOOP("ProfileSettingEasymodeDlg", "WOOD"),
    QT_TRANSLATE_NOOP("ProfileSettingEasymodeDlg", "PETG"),
    QT_TRANSLATE_NOOP("ProfileSettingEasymodeDlg", "HIPS"),
};
// The row number is the stored support value: 0 for None, 1 for Touching Buildplate, 2 for
// Everywhere.
const char* const kEasySupportItems[] = {
    QT_TRANSLATE_NOOP("ProfileSettingEasymodeDlg", "None"),
    QT_TRANSLATE_NOOP("ProfileSettingEasymodeDlg", "Touching Buildplate"),
    QT_TRANSLATE_NOOP("ProfileSettingEasymodeDlg", "Everywhere"),
};

// The name is what the window remembers as the current preset, the stem is the part used in the
// file name. They differ for two presets: "fast" reads the "speed" file and "normal" the
// "standard" file.
struct Preset {
    const char* name;
    const char* stem;
};

// Reads `file`'s numbers into the defaults of a copy of `profile` and takes the
// copy only when the file was read: a missing preset must not turn every value
// into whatever defaults the profile held before.
bool readPresetDefaults(SliceProfile& profile, const QString& file)
{
    SliceProfile copy = profile;
    // The path goes in as plain bytes, so it is encoded the way the file system expects; folders
    // with non-ASCII letters depend on that.
    if (!copy.SetProfileDataDefault(QFile::encodeName(file).constData())) {
        std::fprintf(stderr, "easy-mode preset not applied: cannot read %s\n", file.toUtf8().constData());
        return false;
    }
    profile = copy;
    return true;
}

} // namespace

ProfileSettingEasymodeDlg::ProfileSettingEasymodeDlg(ProfileDialogHost& host, EasyPresetHost& preset,
                                                     SliceWarningHost& warnings, Qt::WindowFlags flags)
    : QDialog(host.hostWindow(), flags)
    , m_mainWindow(&host)
    , m_preset(&preset)
    , m_warnings(&warnings)
{
    ui.setupUi(this);
    for (QRadioButton* radio : {ui.radioButton_Speed, ui.radioButton_Standard, ui.radioButton_Silent,
                                ui.radioButton_Quality})
        radio->setAttribute(Qt::WA_MacShowFocusRect, false);

    b_settingChanged = false;

    // Only empty rows are made here, because setItemTexts changes existing rows and adds none.
    for (size_t i = 0; i < std::size(kEasyMaterialItems); ++i)
        ui.comboBox_Material->addItem(QString());
    for (size_t i = 0; i < std::size(kEasySupportItems); ++i)
        ui.comboBox_Support->addItem(QString());
    setItemTexts();

    // Connected after the rows exist: the first row added to an empty combo box becomes current
    // and would already emit this signal.
    connect(ui.comboBox_Material, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &ProfileSettingEasymodeDlg::SetEnabledApplyButton);
    connect(ui.comboBox_Support, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &ProfileSettingEasymodeDlg::SetEnabledApplyButton);
    // A radio button emits clicked for the user's action but not for setChecked, so
    // LoadSettingValue can select a preset without marking a change.
    for (QRadioButton* radio : {ui.radioButton_Speed, ui.radioButton_Standard, ui.radioButton_Silent,
                                ui.radioButton_Quality})
        connect(radio, &QRadioButton::clicked, this, &ProfileSettingEasymodeDlg::SetEnabledApplyButton);
    connect(ui.buttonApply, &QPushButton::clicked, this, &ProfileSettingEasymodeDlg::SaveSettingValue);
    connect(ui.buttonOk, &QPushButton::clicked, this, &ProfileSettingEasymodeDlg::accept);

    SetDisabledApplyButton();
    setModal(true);
    // Close button only, dragged by the body, centred over the window on every show.
    DialogFrame::install(this, DialogFrameOptions::dialogFrame());
    setWindowIcon(QIcon());
}

// Replaces the texts row by row and leaves the current index alone, so the chosen material and
// support survive a language change.
void ProfileSettingEasymodeDlg::setItemTexts()
{
    for (int i = 0; i < ui.comboBox_Material->count(); ++i)
        ui.comboBox_Material->setItemText(i, tr(kEasyMaterialItems[i]));
    for (int i = 0; i < ui.comboBox_Support->count(); ++i)
        ui.comboBox_Support->setItemText(i, tr(kEasySupportItems[i]));
}

void ProfileSettingEasymodeDlg::reUI()
{
    ui.retranslateUi(this);
    setItemTexts();
}

// For example, folder "models/KV520/", stem "speed" and material 3 give
// "models/KV520/profile_setting_easy_speed_PETG.ini". Callers take the empty result for -1 or 5 as
// "no preset to read", not as a failed read.
QString ProfileSettingEasymodeDlg::presetFile(const QString& folder, const QString& stem, int material)
{
    if (material < 0 || material >= kMaterialCount)
        return QString();
    return folder + QStringLiteral("profile_setting_easy_") + stem + QLatin1Char('_')
           + QLatin1String(kMaterialCodes[material]) + QStringLiteral(".ini");
}

void ProfileSettingEasymodeDlg::LoadSettingValue()
{
    // A stored value without a row leaves the box with no selection, index -1, which a save then
    // passes over.
    ui.comboBox_Material->setCurrentIndex(m_mainWindow->engineSettings().sliceProfile().filament_material.value);
    ui.comboBox_Support->setCurrentIndex(m_mainWindow->engineSettings().sliceProfile().support.value);
    // A name other than the first three, an empty one included, selects Quality, the same fallback
    // SaveSettingValue starts from.
    const QString preset = m_preset->easyPreset();
    if (preset == QLatin1String("fast"))
        ui.radioButton_Speed->setChecked(true);
    else if (preset == QLatin1String("normal"))
        ui.radioButton_Standard->setChecked(true);
    else if (preset == QLatin1String("silent"))
        ui.radioButton_Silent->setChecked(true);
    else
        ui.radioButton_Quality->setChecked(true);
}

void ProfileSettingEasymodeDlg::SetDisabledApplyButton()
{
    b_settingChanged = false;
    ui.buttonApply->setEnabled(false);
}

void ProfileSettingEasymodeDlg::SetEnabledApplyButton()
{
    b_settingChanged = true;
    ui.buttonApply->setEnabled(true);
}

void ProfileSettingEasymodeDlg::SetUIcontrolByMachineModel()
{
    // A code in neither group leaves the material list as it was.
    const QString code = m_mainWindow ? m_mainWindow->printerModelCode() : QString();
    if (code == QLatin1String("KV520") || code == QLatin1String("KV410") || code == QLatin1String("KV630")) {
        ui.comboBox_Material->setEnabled(true);
    } else if (code == QLatin1String("KV521") || code == QLatin1String("KV522")) {
        // Row 0 is PLA. If another row was current, this emits the change signal and so enables
        // Apply.
        ui.comboBox_Material->setCurrentIndex(0);
        ui.comboBox_Material->setEnabled(false);
    }
}

void ProfileSettingEasymodeDlg::accept()
{
    close();
    SaveSettingValue();
}

void ProfileSettingEasymodeDlg::UpdateData()
{
}

// The preset file is read first because that step can refuse the save; the preset name, the values
// and the views follow only after it.
bool ProfileSettingEasymodeDlg::SaveSettingValue()
{
    Preset preset{"quality", "quality"};
    if (ui.radioButton_Speed->isChecked())
        preset = {"fast", "speed"};
    else if (ui.radioButton_Standard->isChecked())
        preset = {"normal", "standard"};
    else if (ui.radioButton_Silent->isChecked())
        preset = {"silent", "silent"};

    // A material without a row (a value outside the file format) has no preset
    // file: nothing is read and the profile's cells stay as they are.
    const int material = ui.comboBox_Material->currentIndex();
    const QString folder = m_mainWindow ? m_mainWindow->profileFolder() : QString();
    const QString file = presetFile(folder, QLatin1String(preset.stem), material);
    if (!file.isEmpty() && !readPresetDefaults(*editSlice(), file)) {
        showMessage(this, kEasyModeContext, QT_TR_NOOP("PrinterSettingMsgD"), MsgError, BtnOk, {file});
        return false;
    }
    if (m_mainWindow) {
        m_preset->setEasyPreset(QLatin1String(preset.name));
        m_preset->setProps(QStringLiteral("EasyProp"), QLatin1String(preset.name));
    }
    // The material is written after the defaults are taken over, so the form's choice holds
    // whatever the file gave.
    if (!file.isEmpty()) {
        editSlice()->SetSliceProfileFromDefaultAll();
        editSlice()->filament_material.value = material;
    }
    // A support value without a row keeps what the preset gave.
    if (ui.comboBox_Support->currentIndex() >= 0)
        editSlice()->support.value = ui.comboBox_Support->currentIndex();

    if (m_mainWindow) {
        ProfileDialogHost& host = *m_mainWindow;
        // Slicing again is needed only after a change, but the warnings of the last slice are
        // shown either way.
        if (host.isLayerViewerMode()) {
            if (b_settingChanged)
                host.Slice();
            showLastSliceWarnings(*m_warnings);
        }
        if (host.isEditViewerMode())
            host.EditSupport();
        if (host.hasSelectedModel())
            host.checkSelectedModelRange();
    }
    // Must come after the slicing above, which still needs the changed flag that this clears.
    SetDisabledApplyButton();
    if (m_mainWindow)
        m_preset->setModeLabel(m_preset->getCurrentMode());
    return true;
}

bool ProfileSettingEasymodeDlg::UpdateSettingValueTosliceProfile_normal()
{
    const SliceProfile& profile = m_mainWindow->engineSettings().sliceProfile();
    // Copied out before the preset is applied, since taking over the defaults replaces the support
    // value in the profile.
    const int32_t support = profile.support.value;
    const QString folder = m_mainWindow ? m_mainWindow->profileFolder() : QString();
    const QString file = presetFile(folder, QStringLiteral("standard"), profile.filament_material.value);
    if (!file.isEmpty() && !readPresetDefaults(*editSlice(), file)) {
        showMessage(this, kEasyModeContext, QT_TR_NOOP("PrinterSettingMsgD"), MsgError, BtnOk, {file});
        return false;
    }
    if (m_mainWindow) {
        m_preset->setEasyPreset(QStringLiteral("normal"));
        m_preset->setProps(QStringLiteral("EasyProp"), QStringLiteral("normal"));
    }
    // With no preset file for the material, the name still becomes "normal" while the profile
    // keeps its values.
    if (file.isEmpty())
        return true;
    editSlice()->SetSliceProfileFromDefaultAll();
    editSlice()->support.value = support;
    return true;
}

SliceProfile* ProfileSettingEasymodeDlg::editSlice() const
{
    return &m_mainWindow->engineSettings().editSliceProfile();
}
