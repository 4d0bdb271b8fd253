// Stored settings, setting mode, temperature unit and interface language.
#include "mainwindow/morvaP.h"
#include "mainwindow/morvaP_messages.h"

#include "viewer/Viewer.h"

#include "dialogs/MessagePresenter.h"
#include "settings_dialogs/ProfileSettingDlg.h"
#include "settings_dialogs/ProfileSettingEasymodeDlg.h"
#include "settings_dialogs/ProfileSettingMachineDlg.h"
#include "profiles/PathFinder.h"

#include <QActionGroup>
#include <QCoreApplication>
#include <QDebug>
#include <QMenu>
#include <QSettings>
#include <cstdio>
#include <initializer_list>

namespace {
using namespace morvaP_messages;
// Keeps the setting mode, temperature unit and language in step between the window, its menus and
// the settings store. For each choice one method ticks the menu action for a value handed in, and
// a change slot, connected through exclusiveGroup, answers the user's own pick. The slots read the
// new value from a property of the picked action. Each pick that goes through ends in setProps,
// which reports a failed write once per window. Only the mode change asks first; the other two
// apply at once.
const char* const kMsgToEasy = QT_TRANSLATE_NOOP("morvaP", "MainMsg_ModeChange_ToEasy");
const char* const kMsgToAdvanced = QT_TRANSLATE_NOOP("morvaP", "MainMsg_ModeChange_ToAdvanced");
const char* const kMsgModeChanged = QT_TRANSLATE_NOOP("morvaP", "MainMsgE");

// The exclusive group of `actions`, made once under `menu`: the mode is applied
// again on every model load, and a fresh group (with one more connection) each
// time would only pile up empty groups.
template <typename Slot>
QActionGroup* exclusiveGroup(QMenu* menu, std::initializer_list<QAction*> actions, morvaP* window, Slot slot)
{
    // The first action stands for the whole list, so the list must not be empty and its actions
    // must be grouped together.
    if (QActionGroup* group = (*actions.begin())->actionGroup())
        return group;
    auto* group = new QActionGroup(menu);
    group->setExclusive(true);
    for (QAction* action : actions)
        group->addAction(action);
    // QActionGroup emits triggered when the user picks an action, not on setChecked, so the
    // methods here can tick an action without running its slot.
    QObject::connect(group, &QActionGroup::triggered, window, slot);
    return group;
}
} // namespace

// A key that was never stored reads as an empty string. The two names must match those in
// setProps, or reads and writes go to different stores.
QString morvaP::getProps(const QString& key) const
{
    QSettings settings(QStringLiteral("Tarven"), QStringLiteral("PLOVA Vorezov"));
    return settings.value(key).toString();
}

void morvaP::setProps(const QString& key, const QString& value)
{
    QSettings settings(QStringLiteral("Tarven"), QStringLiteral("PLOVA Vorezov"));
    settings.setValue(key, value);
    // QSettings may hold writes back; sync pushes them out now, so that the status and the
    // read-back below judge this write.
    settings.sync();
    // The store's own status misses a write lost on a full disk: it is read
    // back as well.
    const bool written = settings.status() == QSettings::NoError
        && QSettings(settings.fileName(), QSettings::IniFormat).value(key).toString() == value;
    if (written || m_settingsWriteFailed)
        return;
    // Set before the message opens and not cleared here: later failures stay silent instead of
    // raising a message on every stored value.
    m_settingsWriteFailed = true;
    std::fprintf(stderr, "cannot write the settings %s\n", settings.fileName().toLocal8Bit().constData());
    showMessage(this, "morvaP", kMsgWriteFailed, MsgError, BtnOk, {settings.fileName()});
}

void morvaP::setSettingMode(QString mode)
{
    exclusiveGroup(ui.menuMode, {ui.actionEasy_Mode, ui.actionAdvanced_Mode}, this, &morvaP::changeSettingMode);

    const bool easy = mode == QLatin1String("easy");
    if (easy || mode == QLatin1String("advanced")) {
        wireSettingMode(easy);
        if (easy && m_profileSettingEasymodeDlg)
            m_profileSettingEasymodeDlg->UpdateSettingValueTosliceProfile_normal();
        // The index relies on the menu's order: Easy must be its first action and Advanced its
        // second.
        ui.menuMode->actions().at(easy ? 0 : 1)->setChecked(true);
    }
    setProps(QStringLiteral("mode"), mode);
    ui.printingMode->setText(getCurrentMode());
}

void morvaP::wireSettingMode(bool easy)
{
    // Drops every receiver of the click first; otherwise each mode change would add another
    // connection and one click would open several dialogs.
    disconnect(ui.settingIcon, &QPushButton::clicked, nullptr, nullptr);
    if (easy)
        connect(ui.settingIcon, &QPushButton::clicked, this, &morvaP::ViewProfileSettingEasymodeDlg);
    else
        connect(ui.settingIcon, &QPushButton::clicked, this, &morvaP::ViewProfileSettingDlg);
    m_easyCommands = easy;
    updateCommandStates();
}

void morvaP::changeSettingMode(QAction* action)
{
    const QString mode = action->property("mode").toString();
    // Picking the current mode again ends here, before any question, store or new slice.
    if (mode == m_settingMode)
        return;
    const bool easy = mode == QLatin1String("easy");
    const char* question = easy ? kMsgToEasy : mode == QLatin1String("advanced") ? kMsgToAdvanced : "";
    const MessageAnswer answer = showMessage(this, "morvaP", question, MsgQuestion, BtnYes | BtnNo);
    if (!answer.yes) {
        // No, or closed without an answer: the group already checked the new
        // mode's action, so check the current one again.
        if (m_settingMode == QLatin1String("easy"))
            ui.actionEasy_Mode->setChecked(true);
        else if (m_settingMode == QLatin1String("advanced"))
            ui.actionAdvanced_Mode->setChecked(true);
        if (!answer.no)
            ui.printingMode->setText(getCurrentMode());
        return;
    }

    wireSettingMode(easy);
    (easy ? ui.actionEasy_Mode : ui.actionAdvanced_Mode)->setChecked(true);
    if (easy && m_profileSettingEasymodeDlg)
        m_profileSettingEasymodeDlg->UpdateSettingValueTosliceProfile_normal();
    // Shown only after Yes, once the icon and the menu already follow the new mode.
    showMessage(this, "morvaP", kMsgModeChanged, MsgInfo, BtnOk);
    checkSelectedModelRange();
    ui.viewer->update();
    // The layers on show were made under the old mode, so they are sliced again; in the normal
    // view nothing is sliced.
    if (isLayerViewerMode())
        Slice();

    // Assigned this late because a refusal needs the old mode to restore the tick. It must still
    // come before getCurrentMode, which builds the label from it.
    m_settingMode = mode;
    setProps(QStringLiteral("mode"), m_settingMode);
    ui.printingMode->setText(getCurrentMode());
}

QString morvaP::getCurrentMode() const
{
    // Any value other than "easy", an empty one included, reads as advanced.
    if (m_settingMode != QLatin1String("easy"))
        return tr("Advanced Mode");
    // With preset "fast" the result is "Easy Mode (Fast Speed - Low Quality print)" in the current
    // language; an unlisted preset leaves the brackets empty.
    QString description;
    if (m_easyPreset == QLatin1String("fast"))
        description = tr("Fast Speed - Low Quality print");
    else if (m_easyPreset == QLatin1String("normal"))
        description = tr("Normal Speed - Normal Quality print");
    else if (m_easyPreset == QLatin1String("silent"))
        description = tr("Silent Speed - Normal Quality print");
    else if (m_easyPreset == QLatin1String("quality"))
        description = tr("Slow Speed - High Quality print");
    return tr("Easy Mode") + " (" + description + ")";
}

void morvaP::setTemperatureUnit(QString unit)
{
    exclusiveGroup(ui.menuTemperature, {ui.actionCelsius, ui.actionFahrenheit}, this, &morvaP::changeTemperatureUnit);

    if (unit == QLatin1String("C")) {
        // The dialog may not exist yet; the unit is still ticked and stored.
        if (m_profileSettingDlg)
            m_profileSettingDlg->setTemperatureUnitFtoC();
        ui.actionCelsius->setChecked(true);
    } else if (unit == QLatin1String("F")) {
        if (m_profileSettingDlg)
            m_profileSettingDlg->setTemperatureUnitCtoF();
        ui.actionFahrenheit->setChecked(true);
    }
    m_temperatureUnit = unit;
    setProps(QStringLiteral("temperatureUnit"), m_temperatureUnit);
}

void morvaP::changeTemperatureUnit(QAction* action)
{
    // The exclusive group has already moved the tick to the picked action, so only the value is
    // left to apply.
    m_temperatureUnit = action->property("temperatureUnit").toString();
    if (m_profileSettingDlg) {
        if (m_temperatureUnit == QLatin1String("C"))
            m_profileSettingDlg->setTemperatureUnitFtoC();
        else if (m_temperatureUnit == QLatin1String("F"))
            m_profileSettingDlg->setTemperatureUnitCtoF();
    }
    setProps(QStringLiteral("temperatureUnit"), m_temperatureUnit);
}

void morvaP::createLangMenu(QString lang)
{
    QActionGroup* group =
        exclusiveGroup(ui.menuLanguage, {ui.actionKorean, ui.actionEnglish, ui.actionChinese}, this, &morvaP::langChanged);
    // Clearing all ticks first means that a language matching no action leaves none ticked, rather
    // than the previous one.
    for (QAction* action : group->actions())
        action->setChecked(false);
    for (QAction* action : group->actions())
        if (action->property("lang").toString() == lang) {
            action->setChecked(true);
            break;
        }
}

void morvaP::langChanged(QAction* action)
{
    const QString lang = action->property("lang").toString();
    const QString file = QStringLiteral("morvap_%1.qm").arg(lang);
    // Taken out before the load, since the same translator object is refilled. If the load fails
    // it stays out, and its texts no longer apply.
    QCoreApplication::removeTranslator(&m_translator);
    if (m_translator.load(file, PathFinder::PathInApplicationOwnDirectory(QStringLiteral("languages")))) {
        qDebug() << file;
        QCoreApplication::installTranslator(&m_translator);
    }
    // Runs after the translator swap so that it picks up the new texts. Labels composed in code
    // are not covered by it, hence setPrintString and the mode label further down.
    ui.retranslateUi(this);
    ui.viewer->changeLang();
    if (m_profileSettingEasymodeDlg)
        m_profileSettingEasymodeDlg->reUI();
    if (m_profileSettingDlg)
        m_profileSettingDlg->reUI();
    if (m_profileSettingMachineDlg)
        m_profileSettingMachineDlg->reUI();
    if (isLayerViewerMode())
        setPrintString();
    ui.printingMode->setText(getCurrentMode());
    m_language = lang;
    setProps(QStringLiteral("lang"), lang);
}

void morvaP::checkClick()
{
    std::printf("checkClick()\n");
}
