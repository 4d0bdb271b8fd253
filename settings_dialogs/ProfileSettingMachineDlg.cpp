/*
 * Edits the machine profile and the e-mail recipients, and switches the window to another printer
 * model. A new row in the model list runs machineChanged and switchModel, which reads the model's
 * files into copies and then either hands them to the window or has the list put back. Apply and
 * OK both go through SaveSettingValue, which checks the addresses before it writes the form into
 * the profile. The address text and count live in members, read from the user settings at
 * construction and stored on each completed save and again at destruction.
 */
#include "settings_dialogs/ProfileSettingMachineDlg.h"

#include "dialogs/DialogFrame.h"
#include "dialogs/MessagePresenter.h"
#include "profiles/EngineSettings.h"
#include "profiles/MachineProfile.h"
#include "profiles/PathFinder.h"
#include "profiles/PrinterModelFiles.h"
#include "profiles/SliceProfile.h"
#include "settings_dialogs/ProfileDialogHost.h"
#include "settings_dialogs/ProfileSettingEasymodeDlg.h"

#include <QDebug>
#include <QDir>
#include <QIcon>
#include <QRegularExpression>
#include <QSettings>
#include <cstdio>
#include <exception>

namespace {

const char* const kMachineContext = "ProfileSettingMachineDlg";

// The constructor, the save and the destructor all open this one store. Changing either name would
// make them start from an empty one, without the addresses users have stored.
QSettings userSettings()
{
    return QSettings(QStringLiteral("Tarven"), QStringLiteral("PLOVA Vorezov"));
}

// A model in neither this group nor the unheated one is treated as heated at start-up only;
// setHeatedBedByModel leaves the box alone for it on a later switch.
bool isHeatedBedModel(const QString& model)
{
    return model == QLatin1String("KV520") || model == QLatin1String("KV630") || model == QLatin1String("KV410");
}

bool isUnheatedBedModel(const QString& model)
{
    return model == QLatin1String("KV521") || model == QLatin1String("KV522");
}

// True for an empty text too. Only the space character counts, so a text holding a tab is not
// blank.
bool onlySpaces(const std::string& text)
{
    return text.find_first_not_of(' ') == std::string::npos;
}

void dropLeadingSpaces(std::string& text)
{
    // For a text of spaces alone the search finds nothing and returns npos; min turns that into
    // the length, so the whole text is erased.
    text.erase(0, std::min(text.find_first_not_of(' '), text.size()));
}

QString materialCode(int material)
{
    // The order must match the material codes of the easy-mode dialog, as both are indexed by
    // filament_material.
    static const char* const codes[] = {"PLA", "ABS", "WOOD", "PETG", "HIPS"};
    // A value outside the file format reads PLA's defaults.
    return QLatin1String(material >= 0 && material < 5 ? codes[material] : codes[0]);
}

// The model's recent profile; empty when its folder in the data folder cannot
// be made, which then holds none.
QString recentProfileFile(const QString& model)
{
    try {
        return PathFinder::GetReceneSettingFileName(model);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "no recent profile for %s: %s\n", model.toUtf8().constData(), e.what());
        return QString();
    }
}

} // namespace

ProfileSettingMachineDlg::ProfileSettingMachineDlg(ProfileDialogHost& host, PrinterModelHost& printer,
                                                   EasyPresetHost& preset, SliceWarningHost& warnings,
                                                   Qt::WindowFlags flags)
    : QDialog(host.hostWindow(), flags)
    , m_mainWindow(&host)
    , m_printer(&printer)
    , m_preset(&preset)
    , m_warnings(&warnings)
{
    ui.setupUi(this);

    QSettings settings = userSettings();
    m_emailAddress = settings.value(QStringLiteral("emailAddress")).toString();
    bool ok = false;
    m_emailCount = settings.value(QStringLiteral("emailCount")).toInt(&ok);
    // The header and the count list only know 0 to 10.
    if (!ok || m_emailCount < 0 || m_emailCount > 10)
        m_emailCount = 0;

    if (m_mainWindow) {
        // Each folder under the model root is offered as a printer model, and the folder name
        // serves as the model code.
        const QStringList models = QDir(m_printer->modelRoot() + QLatin1Char('/'))
                                       .entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
        ui.comboBox_machineList->addItems(models);
    }
    // Adding the rows made the first one current. Without this reset, changeModel below would see
    // no change for a model in row 0 and its files would never be loaded.
    ui.comboBox_machineList->setCurrentIndex(-1);

    connect(ui.pushButton_apply, &QPushButton::clicked, this, &ProfileSettingMachineDlg::UpdateData);
    connect(ui.pushButton_ok, &QPushButton::clicked, this, &ProfileSettingMachineDlg::accept);
    connect(ui.checkBox_machine_center_is_zero, &QCheckBox::stateChanged, this,
            &ProfileSettingMachineDlg::machineWarning);
    // Connected after the list is filled and reset, so that filling it switches no model.
    connect(ui.comboBox_machineList, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &ProfileSettingMachineDlg::machineChanged);

    ui.lineEdit_machine_width->setEnabled(false);
    ui.lineEdit_machine_depth->setEnabled(false);
    ui.lineEdit_machine_height->setEnabled(false);

    // Row n shows the number n, so the row index is used directly as the count.
    for (int i = 0; i <= 10; ++i)
        ui.comboBox_email_count->addItem(QString::number(i));
    ui.comboBox_email_count->setCurrentIndex(3);

    setModal(true);
    // Close button only, dragged by the body, centred over the window on every show.
    DialogFrame::install(this, DialogFrameOptions::dialogFrame());
    setWindowIcon(QIcon());

    if (m_mainWindow) {
        // Needs the list and its signal in place: selecting the row runs machineChanged, which
        // loads the model's files into the window's profiles.
        changeModel(m_printer->modelSetting());
        // Comes after the switch, which sets the model code. Passing true makes it set the tick as
        // well as the enabled state.
        setHeatedBedByModel(m_mainWindow->printerModelCode(), true);
    }
}

// Stores the members, not the form, so an address that was typed but never saved is dropped.
ProfileSettingMachineDlg::~ProfileSettingMachineDlg()
{
    QSettings settings = userSettings();
    settings.setValue(QStringLiteral("emailAddress"), m_emailAddress);
    settings.setValue(QStringLiteral("emailCount"), m_emailCount);
    settings.sync();
}

// False when the list has no such model or when its files could not be read; in the second case
// machineChanged has already put the old row back, which the final comparison detects. Asking for
// the model that is already current returns true and reloads nothing.
bool ProfileSettingMachineDlg::changeModel(const QString& model)
{
    const int index = ui.comboBox_machineList->findText(model, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index < 0)
        return false;
    // The list signals, and so switches, only when the entry was not current.
    ui.comboBox_machineList->setCurrentIndex(index);
    return getModel() == model;
}

QString ProfileSettingMachineDlg::getModel() const
{
    return ui.comboBox_machineList->currentText();
}

void ProfileSettingMachineDlg::setModelEnabled(bool enabled)
{
    ui.comboBox_machineList->setEnabled(enabled);
}

void ProfileSettingMachineDlg::reUI()
{
    // The rows added in code are folder names and numbers, so only the form's own texts need
    // translating.
    ui.retranslateUi(this);
}

// ---- Model switch

void ProfileSettingMachineDlg::machineChanged(int index)
{
    if (switchModel(index))
        return;
    // Nothing was taken over: the list goes back to the model whose files are loaded.
    const QSignalBlocker blocker(ui.comboBox_machineList);
    // With the signal blocked, going back does not enter this slot again and reload the old model.
    ui.comboBox_machineList->setCurrentIndex(m_loadedIndex);
}

// Works in three steps: choose the files, read them into copies, hand the copies over. A false
// return comes before the window is touched, so the caller has only the list row to restore.
bool ProfileSettingMachineDlg::switchModel(int index)
{
    if (!m_mainWindow || index < 0)
        return false;
    ProfileDialogHost& host = *m_mainWindow;
    const QString model = ui.comboBox_machineList->itemText(index);
    const QString folder = m_printer->modelRoot() + QLatin1Char('/') + model + QLatin1Char('/');

    // Every file is read into copies first and taken over only when all were
    // read: a half-loaded model prints on the wrong bed or leaves heaters on.
    PrinterModelFiles files;
    files.model = model;
    files.folder = folder;
    SliceProfile profile = host.engineSettings().sliceProfile();
    // Easy mode starts the new model from its standard preset and keeps the support type;
    // otherwise the model's recent profile is named too, with the material's defaults beside it.
    if (m_preset->settingMode() == QLatin1String("easy")) {
        // Has to be settled before the file name is built, because the material is part of it: on
        // KV521 a profile set to PETG reads profile_setting_easy_standard_PLA.ini.
        if (isUnheatedBedModel(model))
            profile.filament_material.value = 0;
        files.profileFile = ProfileSettingEasymodeDlg::presetFile(folder, QStringLiteral("standard"),
                                                                  profile.filament_material.value);
        files.keepSupport = true;
    } else {
        files.recentProfileFile = recentProfileFile(model);
        // Without a recent profile the new model's defaults of the material apply,
        // not the defaults the profile still holds from the previous model.
        files.profileFile = folder + QStringLiteral("profile_setting_value_")
                            + materialCode(profile.filament_material.value) + QStringLiteral(".ini");
    }
    MachineProfile machine = host.engineSettings().machineProfile();
    QString failedFile;
    QString recentRefused;
    // Two different outcomes are reported: failedFile names the file that stops the switch, while
    // recentRefused carries the reason a recent profile was passed over although the switch goes
    // on.
    if (!loadPrinterModelFiles(files, &machine, &profile, &failedFile, &recentRefused)) {
        std::fprintf(stderr, "printer model %s not switched: cannot read %s\n", model.toUtf8().constData(),
                     failedFile.toUtf8().constData());
        showMessage(this, kMachineContext, QT_TR_NOOP("PrinterSettingMsgD"), MsgError, BtnOk, {failedFile});
        return false;
    }

    // All files have been read by now, so the folder, the model code and both profiles change
    // together.
    m_modelFolder = folder;
    m_printer->setProfileFolder(folder);
    m_printer->setPrinterModelCode(model);
    host.engineSettings().editSliceProfile() = profile;
    *editMachine() = machine;
    // Set only after the takeover, since machineChanged returns the list to this row when a later
    // switch fails.
    m_loadedIndex = index;

    const MachineProfile& now = host.engineSettings().machineProfile();
    ui.lineEdit_machine_width->setText(QString::number(now.machine_width.defaultValue));
    ui.lineEdit_machine_depth->setText(QString::number(now.machine_depth.defaultValue));
    ui.lineEdit_machine_height->setText(QString::number(now.machine_height.defaultValue));
    m_printer->setBedSize(now.machine_width.value, now.machine_depth.value,
                    now.machine_height.value);
    m_printer->resetCamera();
    // Shows at most six significant digits: 93.123456 appears as 93.1235.
    ui.lineEdit_steps_per_e->setText(QString::number(now.steps_per_e.defaultValue, 'g', 6));
    ui.checkBox_has_heated_bed->setChecked(now.has_heated_bed.defaultValue);
    ui.checkBox_machine_center_is_zero->setChecked(now.machine_center_is_zero.defaultValue);

    m_printer->setModelSetting(model);
    m_preset->setProps(QStringLiteral("model"), model);
    // Passing false keeps the tick just set from the model's own file and adjusts only whether the
    // box can be used.
    setHeatedBedByModel(model, false);
    // The preset name goes back to "normal", which in easy mode is the name belonging to the
    // standard file read above.
    m_preset->setEasyPreset(QStringLiteral("normal"));
    m_preset->setProps(QStringLiteral("EasyProp"), QStringLiteral("normal"));
    m_preset->setModeLabel(m_preset->getCurrentMode());
    // Placed after setBedSize, so the selected model is checked once the new bed is in place.
    host.checkSelectedModelRange();
    m_printer->redraw();
    if (!recentRefused.isEmpty()) {
        // The model's defaults were taken instead. Closing writes the profile back
        // under the recent name: the user's file goes aside first, not under it.
        QString kept = setAsideRefusedFile(files.recentProfileFile);
        // Not moved (the folder refuses it): the file is still where it was.
        if (kept.isEmpty())
            kept = files.recentProfileFile;
        showMessage(host.hostWindow(), "morvaP", QT_TRANSLATE_NOOP("morvaP", "MainMsg_RecentProfileSetAside"),
                    MsgError, BtnOk, {files.recentProfileFile, recentRefused, kept});
    }
    return true;
}

// At start-up this sets both the tick and the enabled state, later only the enabled state. KV521
// starts unticked and greyed out, KV520 ticked and usable. A code in neither group is handled like
// KV520 at start-up and changes nothing afterwards.
void ProfileSettingMachineDlg::setHeatedBedByModel(const QString& model, bool startUp)
{
    if (isUnheatedBedModel(model)) {
        if (startUp)
            ui.checkBox_has_heated_bed->setChecked(false);
        ui.checkBox_has_heated_bed->setEnabled(false);
        ui.label_6->setEnabled(false);
    } else if (startUp || isHeatedBedModel(model)) {
        if (startUp)
            ui.checkBox_has_heated_bed->setChecked(true);
        ui.checkBox_has_heated_bed->setEnabled(true);
        ui.label_6->setEnabled(true);
    }
}

// ---- Form

void ProfileSettingMachineDlg::LoadSettingValue()
{
    // Not quiet: when the stored profile turns the centre box from unticked to ticked, the warning
    // is shown as if the user had ticked it.
    loadForm(false);
}

// Shows the profile's current values, where switchModel shows the defaults, and takes the
// recipients from the members rather than from the settings store.
void ProfileSettingMachineDlg::loadForm(bool quietCentre)
{
    const MachineProfile& m = m_mainWindow->engineSettings().machineProfile();
    ui.lineEdit_machine_width->setText(QString::number(m.machine_width.value));
    ui.lineEdit_machine_depth->setText(QString::number(m.machine_depth.value));
    ui.lineEdit_machine_height->setText(QString::number(m.machine_height.value));
    ui.lineEdit_steps_per_e->setText(QString::number(m.steps_per_e.value, 'g', 6));
    ui.checkBox_has_heated_bed->setChecked(m.has_heated_bed.value);
    // The flag is needed only around setChecked, because the box's signal runs machineWarning
    // before that call returns.
    m_quietCentre = quietCentre;
    ui.checkBox_machine_center_is_zero->setChecked(m.machine_center_is_zero.value);
    m_quietCentre = false;
    ui.lineEdit_email_address->setText(m_emailAddress);
    ui.comboBox_email_count->setCurrentIndex(m_emailCount);
}

bool ProfileSettingMachineDlg::SaveSettingValue()
{
    // The print start saves without opening the dialog: the form must hold the
    // stored state, not the constructor's empty address and count 3.
    if (!isVisible())
        loadForm(true);

    const QString newList = ui.lineEdit_email_address->text();
    const int newCount = ui.comboBox_email_count->currentIndex();
    // Takes the focus off the field being edited; if the address check refuses the text,
    // validateLineEdit gives the focus back to the address field.
    ui.label_5->setFocus();
    // Checked before anything is taken over: a refused save changes nothing.
    if (!validateLineEdit(ui.lineEdit_email_address))
        return false;

    MachineProfile& m = *editMachine();
    m.steps_per_e.value = ui.lineEdit_steps_per_e->text().toDouble();
    m.machine_width.value = ui.lineEdit_machine_width->text().toInt(nullptr, 10);
    m.machine_depth.value = ui.lineEdit_machine_depth->text().toInt(nullptr, 10);
    m.machine_height.value = ui.lineEdit_machine_height->text().toInt(nullptr, 10);
    m.has_heated_bed.value = ui.checkBox_has_heated_bed->isChecked();
    m.machine_center_is_zero.value = ui.checkBox_machine_center_is_zero->isChecked();
    m_emailCount = newCount;

    // Compared before the member is overwritten below, so the message appears only when the
    // address text differs from the stored one.
    if (newList != m_emailAddress) {
        MessageRequest request;
        request.context = QString::fromLatin1(kMachineContext);
        request.id = QString::fromLatin1(QT_TR_NOOP("PrinterSettingMsgC"));
        request.type = MsgAlert;
        request.buttons = BtnOk;
        request.fixedSize = QSize(500, 180);
        messagePresenter().present(this, request);
    }
    m_emailAddress = newList;
    // Written out at once, so the new recipients are stored without waiting for the dialog's
    // destruction.
    QSettings settings = userSettings();
    settings.setValue(QStringLiteral("emailAddress"), m_emailAddress);
    settings.setValue(QStringLiteral("emailCount"), m_emailCount);
    settings.sync();

    if (m_mainWindow) {
        // No changed flag is kept here, so each completed save in the layer view slices again,
        // even if the form was not touched.
        if (m_mainWindow->isLayerViewerMode()) {
            m_mainWindow->Slice();
            showLastSliceWarnings(*m_warnings);
        }
        if (m_mainWindow->isEditViewerMode())
            m_mainWindow->EditSupport();
    }
    return true;
}

// A refused address list keeps the dialog open so that the user can correct it.
void ProfileSettingMachineDlg::accept()
{
    if (SaveSettingValue())
        close();
}

void ProfileSettingMachineDlg::UpdateData()
{
    SaveSettingValue();
}

// The box emits this signal for changes made in code as well as for clicks; m_quietCentre silences
// it while a save fills the hidden form.
void ProfileSettingMachineDlg::machineWarning(int state)
{
    if (state != 0 && !m_quietCentre)
        showMessage(this, kMachineContext, QT_TR_NOOP("PrinterSettingMsgA"), MsgAlert, BtnOk);
}

// ---- E-mail recipients

bool ProfileSettingMachineDlg::validateLineEdit(QLineEdit* edit)
{
    // The print start's save runs while hidden, when nothing has the focus.
    const QWidget* focus = focusWidget();
    std::printf("this->focusWidget()->accessibleName():%s\n",
                focus ? focus->objectName().toUtf8().constData() : "");
    std::fflush(stdout);
    // The address field is recognised by its object name in the form, so renaming it there would
    // switch the check off. Other fields have no rule and pass.
    if (!edit || edit->objectName() != QLatin1String("lineEdit_email_address"))
        return true;
    if (validateEmailString())
        return true;
    showMessage(this, kMachineContext, QT_TR_NOOP("PrinterSettingMsgB"), MsgAlert, BtnOk);
    // Done after the message is shown, so the user is returned to the text that needs correcting.
    edit->setFocus();
    return false;
}

// The variant for signals: it looks at the line edit that sent the signal and only shows the
// message, neither moving the focus nor reporting a result. Without such a sender nothing is
// checked.
void ProfileSettingMachineDlg::validateLineEdit()
{
    auto* edit = qobject_cast<QLineEdit*>(sender());
    const QWidget* focus = focusWidget();
    std::printf("this->focusWidget()->accessibleName():%s\n",
                focus ? focus->objectName().toUtf8().constData() : "");
    std::fflush(stdout);
    if (edit && edit->objectName() == QLatin1String("lineEdit_email_address") && !validateEmailString())
        showMessage(this, kMachineContext, QT_TR_NOOP("PrinterSettingMsgB"), MsgAlert, BtnOk);
}

bool ProfileSettingMachineDlg::validateEmailString()
{
    const std::string text = ui.lineEdit_email_address->text().toUtf8().toStdString();
    // A blank field is valid and stands for no recipients.
    if (onlySpaces(text)) {
        qDebug("empty or space");
        return true;
    }
    bool valid = true;
    // The check stands before "&& valid", so the remaining addresses are still checked and logged
    // after one has failed; a single bad one makes the whole list invalid.
    for (const std::string& piece : stringSplit(text, ';'))
        valid = validateEmailSingleAddress(QString::fromStdString(piece)) && valid;
    return valid;
}

std::vector<std::string> ProfileSettingMachineDlg::stringSplit(std::string text, char separator)
{
    std::vector<std::string> pieces;
    for (size_t at = text.find(separator); at != std::string::npos; at = text.find(separator)) {
        if (at != 0) {
            std::string piece = text.substr(0, at);
            dropLeadingSpaces(piece);
            pieces.push_back(piece);
        }
        // Removes the piece together with its separator, so the text shrinks on each round and the
        // loop must end.
        text.erase(0, at + 1);
    }
    // What follows the last separator, or the whole text when there is none. A blank rest adds no
    // piece, so a list may end with a separator.
    if (!onlySpaces(text)) {
        dropLeadingSpaces(text);
        pieces.push_back(text);
    }
    return pieces;
}

// The domain must end in a dot and two to six letters: "ab.cd@mail-1.org" passes, "ab.cd@mail"
// does not. Spaces are not accepted anywhere, which is why stringSplit removes the leading ones.
// The expression is static, so it is built only once.
bool ProfileSettingMachineDlg::validateEmailSingleAddress(const QString& address)
{
    // Matched in full: with a bare "$" an address followed by "\n" would pass.
    static const QRegularExpression expression(QRegularExpression::anchoredPattern(QStringLiteral(
        "^[0-9a-zA-Z]+([0-9a-zA-Z]*[-._+])*[0-9a-zA-Z]+@[0-9a-zA-Z]+([-.][0-9a-zA-Z]+)*([0-9a-zA-Z]*[.])[a-zA-Z]{2,6}$")));
    if (expression.match(address).hasMatch()) {
        qDebug("single OK");
        return true;
    }
    qDebug("single invalid");
    return false;
}

// Code that only reads uses machineProfile() instead; this is called just where the profile is
// about to be written.
MachineProfile* ProfileSettingMachineDlg::editMachine() const
{
    return &m_mainWindow->engineSettings().editMachineProfile();
}
