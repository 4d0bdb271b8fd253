/*
 * Shows a slice profile in a tabbed dialog, checks what the user types and writes it back on Apply
 * or OK. One table ties each control to a profile cell; loading, committing and the check of a
 * finished edit all work from that table. Typed text stays in the controls until a save commits
 * it, and the window then reacts according to its view mode. A flag raised by the field check
 * keeps OK and Cancel from closing. The constructor sets up items and connections but no values,
 * so a load must come before the dialog is used.
 */
#include "settings_dialogs/ProfileSettingDlg.h"

#include "dialogs/DialogFrame.h"
#include "dialogs/MessagePresenter.h"
#include "dialogs/TextFitting.h"
#include "profiles/EngineSettings.h"
#include "profiles/ProfileRules.h"
#include "settings_dialogs/ProfileDialogHost.h"

#include <QCoreApplication>
#include <QDebug>
#include <QIcon>
#include <QSignalBlocker>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <type_traits>
#include <variant>

// Named: the field rows, a type the header declares, hold them.
namespace profile_setting_fields {
// How a cell's value is shown and read back. Check and CheckInt take the same branches in loading
// and committing; the cell's own type decides how the 0 or 1 is stored.
enum class Kind { Decimal, Integer, Temperature, Check, CheckInt, Index };
// What the field check does after a line edit finished editing.
enum class Check { None, Clamp, ChangeNotice, Unit, UnitAdvice, Advice };
} // namespace profile_setting_fields

using profile_setting_fields::Check;
using profile_setting_fields::Kind;

namespace {

using CellRef = std::variant<ProfileDataD SliceProfile::*, ProfileDataI SliceProfile::*, ProfileDataB SliceProfile::*>;

// Indexed by the material combo's index, which is also the number the profile stores: 3 reads the
// PETG file. The order must match kMaterialItems.
const char* const kMaterialFiles[] = {
    "profile_setting_value_PLA.ini", "profile_setting_value_ABS.ini", "profile_setting_value_WOOD.ini",
    "profile_setting_value_PETG.ini", "profile_setting_value_HIPS.ini",
};

// The position of an item is the number stored in the profile, so reordering a list changes the
// meaning of saved profiles. The macro only marks the text for translation; tr() is applied when
// the combo is filled.
const char* const kSupportItems[] = {QT_TRANSLATE_NOOP("ProfileSettingDlg", "None"),
                                     QT_TRANSLATE_NOOP("ProfileSettingDlg", "Touching Buildplate"),
                                     QT_TRANSLATE_NOOP("ProfileSettingDlg", "Everywhere")};
// Raft must stay at index 2: the constructor, the load and both adhesion routines compare with
// that number.
const char* const kAdhesionItems[] = {QT_TRANSLATE_NOOP("ProfileSettingDlg", "None"),
                                      QT_TRANSLATE_NOOP("ProfileSettingDlg", "Brim"),
                                      QT_TRANSLATE_NOOP("ProfileSettingDlg", "Raft")};
// All five materials the profile file knows: the switch and the shipped files cover each.
const char* const kMaterialItems[] = {QT_TRANSLATE_NOOP("ProfileSettingDlg", "PLA"),
                                      QT_TRANSLATE_NOOP("ProfileSettingDlg", "ABS"),
                                      QT_TRANSLATE_NOOP("ProfileSettingDlg", "WOOD"),
                                      QT_TRANSLATE_NOOP("ProfileSettingDlg", "PETG"),
                                      QT_TRANSLATE_NOOP("ProfileSettingDlg", "HIPS")};
// Stored by position like the lists above: Concentric is saved as 3.
const char* const kFillPatternItems[] = {QT_TRANSLATE_NOOP("ProfileSettingDlg", "Automatic"),
                                         QT_TRANSLATE_NOOP("ProfileSettingDlg", "Grid"),
                                         QT_TRANSLATE_NOOP("ProfileSettingDlg", "Line"),
                                         QT_TRANSLATE_NOOP("ProfileSettingDlg", "Concentric")};
// Filled late in the constructor, but stored by position too: No Skin is saved as 2.
const char* const kCombingItems[] = {QT_TRANSLATE_NOOP("ProfileSettingDlg", "Off"),
                                     QT_TRANSLATE_NOOP("ProfileSettingDlg", "All"),
                                     QT_TRANSLATE_NOOP("ProfileSettingDlg", "No Skin")};
const char* const kSupportTypeItems[] = {QT_TRANSLATE_NOOP("ProfileSettingDlg", "Grid"),
                                         QT_TRANSLATE_NOOP("ProfileSettingDlg", "Line")};

// Takes the array by reference so the compiler supplies its length. A plain pointer does not
// compile, which rules out a wrong count.
template <size_t N>
constexpr int itemCount(const char* const (&)[N])
{
    return static_cast<int>(N);
}

// C-locale number of a field; text that does not parse reads as 0.
double fieldNumber(const QString& text)
{
    // An empty field reads as 0. The words "nan" and "inf" do parse, so the result may not be
    // finite and callers that store it have to deal with that.
    bool ok = false;
    const double v = text.toDouble(&ok);
    return ok ? v : 0.0;
}

QString numberText(double v)
{
    // Six significant digits: 0.123456789 shows as 0.123457. Reading such text back loses digits,
    // which is why commitField skips a field whose text has not changed.
    return QString::number(v, 'g', 6);
}

// Temperatures show as whole degrees, truncated toward zero.
QString wholeDegrees(double t)
{
    // Converting infinity or not-a-number to an integer is undefined in C++, so both show as 0.
    if (!std::isfinite(t))
        return QStringLiteral("0");
    return QString::number(static_cast<long long>(std::trunc(t)));
}

// Cuts a number to what an integer cell can hold: 2.9 gives 2, -2.9 gives -2, and 3000000000 gives
// 2147483647.
int32_t toCellInt(double v)
{
    if (!std::isfinite(v))
        return 0;
    const double t = std::trunc(v);
    // The range is tested before the cast because casting a double that does not fit is undefined.
    if (t <= static_cast<double>(std::numeric_limits<int32_t>::min()))
        return std::numeric_limits<int32_t>::min();
    if (t >= static_cast<double>(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(t);
}

QString celsiusSuffix()
{
    // The degree sign is built from its code point, so the result does not depend on the encoding
    // of the source file.
    return QStringLiteral(" (") + QChar(0x00B0) + QStringLiteral("C)");
}

QString fahrenheitSuffix()
{
    // The letter is the fullwidth capital F (U+FF26), not the ASCII one, so searching a label for
    // a plain "F" does not find it.
    return QStringLiteral(" (") + QChar(0xFF26) + QStringLiteral(")");
}

} // namespace

// One control of the dialog and the profile cell it shows. The same rows drive
// loading, committing and the check of a finished field.
struct ProfileSettingField {
    // The object name of the control in the form, looked up with findChild. Loading casts the
    // result without a check, so the control must exist and fit the kind: a check box for Check
    // and CheckInt, a combo box for Index, a line edit for the rest.
    const char* name;
    // A pointer to member, not to data: the row names a cell of whichever profile it is applied to
    // and owns nothing.
    CellRef cell;
    // Chooses the conversion between the cell and the control's text or state.
    Kind kind;
    // Used for line edits only; check boxes and combos carry None.
    Check check;
};

namespace {

using S = SliceProfile;
using K = Kind;
using C = Check;

// In the order the controls are loaded.
const ProfileSettingField kFields[] = {
    {"lineEdit_layer_height", &S::layer_height, K::Decimal, C::Clamp},
    {"lineEdit_wall_thickness", &S::wall_thickness, K::Decimal, C::Clamp},
    {"lineEdit_solid_layer_thickness", &S::solid_layer_thickness, K::Decimal, C::Clamp},
    {"lineEdit_fill_density", &S::fill_density, K::Decimal, C::Clamp},
    {"lineEdit_print_speed", &S::printer_speed, K::Decimal, C::Clamp},
    {"lineEdit_print_temperature", &S::print_temperature, K::Temperature, C::UnitAdvice},
    {"lineEdit_print_bed_temperature", &S::print_bed_temperature, K::Temperature, C::Unit},
    {"lineEdit_filament_diameter", &S::filament_diameter, K::Decimal, C::ChangeNotice},
    {"lineEdit_filament_flow", &S::filament_flow, K::Decimal, C::Clamp},
    {"checkBox_retraction_enable", &S::retraction_enable, K::Check, C::None},
    {"comboBox_support", &S::support, K::Index, C::None},
    {"comboBox_platform_adhesion", &S::platform_adhesion, K::Index, C::None},
    {"comboBox_Material", &S::filament_material, K::Index, C::None},
    {"comboBox_fill_pattern", &S::infill_pattern, K::Index, C::None},
    {"lineEdit_nozzle_size", &S::nozzle_size, K::Decimal, C::ChangeNotice},
    {"lineEdit_brim_line_count", &S::brim_line_count, K::Integer, C::Clamp},
    {"lineEdit_bottom_thickness", &S::layer0_thickness, K::Decimal, C::Clamp},
    {"lineEdit_layer0_width_factor", &S::layer0_width_factor, K::Decimal, C::Clamp},
    {"lineEdit_retraction_speed", &S::retraction_speed, K::Decimal, C::Clamp},
    {"lineEdit_retraction_amount", &S::retraction_amount, K::Decimal, C::Clamp},
    {"lineEdit_retraction_min_travel", &S::retraction_min_travle, K::Decimal, C::Clamp},
    {"lineEdit_retraction_minimal_extrusion", &S::retraction_minimal_extrusion, K::Decimal, C::Clamp},
    {"lineEdit_retraction_hop", &S::retraction_hop, K::Decimal, C::Clamp},
    {"lineEdit_support_angle", &S::support_angle, K::Decimal, C::Clamp},
    {"lineEdit_support_fill_rate", &S::support_fill_rate, K::Integer, C::Clamp},
    {"lineEdit_support_xy_distance", &S::support_xy_distance, K::Decimal, C::Clamp},
    {"lineEdit_support_z_distance", &S::support_z_distance, K::Decimal, C::Clamp},
    {"lineEdit_fill_overlap", &S::infill_overlap, K::Integer, C::Clamp},
    {"lineEdit_skirt_line_count", &S::skirt_line_count, K::Integer, C::Clamp},
    {"lineEdit_skirt_gap", &S::skirt_gap, K::Decimal, C::Clamp},
    {"lineEdit_skirt_minimal_length", &S::skirt_minimal_length, K::Decimal, C::Clamp},
    {"lineEdit_travel_speed", &S::travel_speed, K::Decimal, C::Clamp},
    {"lineEdit_bottom_layer_speed", &S::bottom_layer_speed, K::Decimal, C::Advice},
    {"lineEdit_infill_speed", &S::infill_speed, K::Decimal, C::Clamp},
    {"lineEdit_solidarea_speed", &S::solidarea_speed, K::Decimal, C::Clamp},
    {"lineEdit_inset0_speed", &S::inset0_speed, K::Decimal, C::Clamp},
    {"lineEdit_insetx_speed", &S::insetx_speed, K::Decimal, C::Clamp},
    {"lineEdit_cool_min_layer_time", &S::cool_min_layer_time, K::Decimal, C::Clamp},
    {"lineEdit_fan_full_height", &S::fan_full_height, K::Decimal, C::Clamp},
    {"lineEdit_fan_speed", &S::fan_speed_min, K::Decimal, C::Clamp},
    {"lineEdit_fan_speed_max", &S::fan_speed_max, K::Decimal, C::Clamp},
    {"lineEdit_cool_min_feedrate", &S::cool_min_feedrate, K::Decimal, C::Clamp},
    {"lineEdit_raft_margin", &S::raft_margin, K::Decimal, C::Clamp},
    {"lineEdit_raft_line_spacing", &S::raft_line_spacing, K::Decimal, C::Clamp},
    {"lineEdit_raft_base_thickness", &S::raft_base_thickness, K::Decimal, C::Clamp},
    {"lineEdit_raft_base_linewidth", &S::raft_base_linewidth, K::Decimal, C::Clamp},
    {"lineEdit_raft_interface_thickness", &S::raft_interface_thickness, K::Decimal, C::Clamp},
    {"lineEdit_raft_interface_linewidth", &S::raft_interface_linewidth, K::Decimal, C::Clamp},
    {"lineEdit_raft_airgap_all", &S::raft_airgap_all, K::Decimal, C::Advice},
    {"lineEdit_raft_airgap", &S::raft_airgap, K::Decimal, C::Advice},
    {"lineEdit_raft_surface_layers", &S::raft_surface_layers, K::Decimal, C::Clamp},
    {"lineEdit_raft_surface_thickness", &S::raft_surface_thickness, K::Decimal, C::Clamp},
    {"lineEdit_raft_surface_linewidth", &S::raft_surface_linewidth, K::Decimal, C::Clamp},
    {"lineEdit_raft_inset_offset", &S::raft_inset_offset, K::Decimal, C::Clamp},
    {"checkBox_solid_top", &S::solid_top, K::Check, C::None},
    {"checkBox_solid_bottom", &S::solid_bottom, K::Check, C::None},
    {"checkBox_simple_mode", &S::simple_mode, K::CheckInt, C::None},
    {"checkBox_fix_horrible_union_all_type_a", &S::fix_horrible_union_all_type_a, K::Check, C::None},
    {"checkBox_fix_horrible_union_all_type_b", &S::fix_horrible_union_all_type_b, K::Check, C::None},
    {"checkBox_fix_horrible_use_open_bits", &S::fix_horrible_use_open_bits, K::Check, C::None},
    {"checkBox_fix_horrible_extensive_stitching", &S::fix_horrible_extensive_stitching, K::Check, C::None},
    {"checkBox_fan_enabled", &S::fan_enabled, K::Check, C::None},
    {"checkBox_cool_head_lift", &S::cool_head_lift, K::Check, C::None},
    {"checkBox_raft_inset", &S::raft_inset, K::Check, C::None},
    {"checkBox_raft_incline", &S::raft_incline, K::Check, C::None},
    {"comboBox_retraction_combing", &S::retraction_combing, K::Index, C::None},
    {"comboBox_support_type", &S::support_type, K::Index, C::None},
    {"checkBox_raft_temperature_control", &S::raft_temperature_control, K::Check, C::None},
};
// Adding or removing a row stops the build until this count is changed as well, which is the
// moment to see that the form has the matching control.
static_assert(sizeof kFields / sizeof kFields[0] == 68, "one row per control");

} // namespace

namespace {

// Calls fn with a reference to the cell the row names, so a write inside fn reaches the profile
// itself. All three cell types must give the same result type, which is why the callers below
// spell out double.
template <typename Fn>
auto visitCell(SliceProfile& profile, const ProfileSettingField& field, Fn&& fn)
{
    return std::visit([&](auto member) { return fn(profile.*member); }, field.cell);
}

// True for decimal and integer cells. Testing it with if constexpr keeps min and max from being
// compiled for a yes/no cell.
template <typename Cell>
constexpr bool hasLimits()
{
    return !std::is_same_v<Cell, ProfileDataB>;
}

// The lower or upper limit; a check box has none.
double cellLimit(SliceProfile& p, const ProfileSettingField& f, bool upper)
{
    // Integer limits are widened to double, so the field check can treat both number types alike.
    return visitCell(p, f, [upper](auto& c) -> double {
        if constexpr (hasLimits<std::decay_t<decltype(c)>>())
            return upper ? c.max : c.min;
        else
            return 0;
    });
}

// A result of 0 here together with 0 from cellMax means the cell has no limits, not that it only
// allows 0.
double cellMin(SliceProfile& p, const ProfileSettingField& f) { return cellLimit(p, f, false); }
double cellMax(SliceProfile& p, const ProfileSettingField& f) { return cellLimit(p, f, true); }

// A yes/no cell reads as 1 or 0, which the load turns into a checked or unchecked box.
double cellValue(SliceProfile& p, const ProfileSettingField& f)
{
    return visitCell(p, f, [](auto& c) -> double { return static_cast<double>(c.value); });
}

// The defaults are those of the material file read last by readMaterialDefaults, so read that file
// before asking for them.
double cellDefault(SliceProfile& p, const ProfileSettingField& f)
{
    return visitCell(p, f, [](auto& c) -> double { return static_cast<double>(c.defaultValue); });
}

// Stores without looking at the limits; keeping a value within them is the work of SetValueLimit.
void setCellValue(SliceProfile& p, const ProfileSettingField& f, double v)
{
    visitCell(p, f, [v](auto& c) {
        using Cell = std::decay_t<decltype(c)>;
        // The cell type picks the conversion: 2.7 is kept by a decimal cell, cut to 2 by an
        // integer cell and becomes true in a yes/no cell.
        if constexpr (std::is_same_v<Cell, ProfileDataD>)
            c.value = v;
        else if constexpr (std::is_same_v<Cell, ProfileDataI>)
            c.value = toCellInt(v);
        else
            c.value = v != 0;
    });
}

// Finds a row by control name with a linear search. Meant for names written in the code; names
// that come from controls go through fieldFor, which returns null when there is no match.
const ProfileSettingField& field(const char* name)
{
    for (const ProfileSettingField& f : kFields)
        if (qstrcmp(f.name, name) == 0)
            return f;
    std::abort(); // a name missing from the table is a programming error
}

} // namespace

// The steps depend on their order: the form comes first because every later lookup needs its
// controls, the combos are filled before the switches that react to them are connected, and the
// Apply button is switched off at the end. The host and the warnings are kept as pointers and must
// outlive the dialog.
ProfileSettingDlg::ProfileSettingDlg(ProfileDialogHost& host, SliceWarningHost& warnings, Qt::WindowFlags flags)
    : QDialog(host.hostWindow(), flags)
    , m_mainWindow(&host)
    , m_warnings(&warnings)
{
    ui.setupUi(this);
    // The nozzle size label is where an edit in progress is ended: no focus frame.
    ui.label_12->setAttribute(Qt::WA_MacShowFocusRect, false);
    // Raised by the field check, for instance when it corrects an entry. OK and Cancel clear it,
    // end the edit and stay open if it came back up.
    b_disbaleClose = false;
    // Set by any change to a control and cleared by a save; in the layer view it decides whether a
    // save slices again.
    b_settingChanged = false;
    ui.tabWidget->setCurrentIndex(0);
    // Title bar with the close button only, centred over the window at every
    // show, dragged by its body; a bare Escape closes like the title bar's
    // button and every other key is eaten, so Return never presses OK.
    DialogFrame::install(this, DialogFrameOptions::dialogFrame(
                                   DialogFrameOptions::Keys::EscapeWithoutModifiersCloses, [this] { reject(); }));
    setWindowIcon(QIcon());

    // Connected before the combos are filled, so filling them already counts as a change.
    // SetDisabledApplyButton below takes that back.
    SetConnectControlforApplyButton();
    addComboItems(ui.comboBox_support, kSupportItems, itemCount(kSupportItems));
    addComboItems(ui.comboBox_platform_adhesion, kAdhesionItems, itemCount(kAdhesionItems));
    addComboItems(ui.comboBox_Material, kMaterialItems, itemCount(kMaterialItems));
    addComboItems(ui.comboBox_fill_pattern, kFillPatternItems, itemCount(kFillPatternItems));

    connect(ui.pushButton_ok, &QPushButton::clicked, this, &ProfileSettingDlg::accept);
    connect(ui.pushButton_cancel, &QPushButton::clicked, this, &ProfileSettingDlg::preCancel);
    connect(ui.pushButton_apply, &QPushButton::clicked, this, &ProfileSettingDlg::SaveSettingValue);
    // Connected only after the box is filled: adding the first item makes index 0 current, which
    // would otherwise run the material switch.
    connect(ui.comboBox_Material, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &ProfileSettingDlg::SetMaterialIndex);
    connect(ui.tabWidget, &QTabWidget::currentChanged, this, &ProfileSettingDlg::changedTab);
    // Check boxes and combos give null here and are passed over; only line edits have a finished
    // edit to check.
    for (const ProfileSettingField& f : kFields)
        if (auto* edit = findChild<QLineEdit*>(QLatin1String(f.name)))
            connect(edit, &QLineEdit::editingFinished, this, &ProfileSettingDlg::SetValueLimit);

    // The field check takes its limits from the cells, so the file of the profile's own material
    // is read before any field can be edited.
    readMaterialDefaults(editSlice()->filament_material.value);

    // The raft temperature control goes with a raft only (index 2). For other adhesion types the
    // stored value is switched off, not just the box.
    const bool raft = editSlice()->platform_adhesion.value == 2;
    if (!raft)
        editSlice()->raft_temperature_control.value = false;
    ui.checkBox_raft_temperature_control->setEnabled(raft);
    ui.label_raft_temperature_control->setEnabled(raft);

    addComboItems(ui.comboBox_retraction_combing, kCombingItems, itemCount(kCombingItems));
    addComboItems(ui.comboBox_support_type, kSupportTypeItems, itemCount(kSupportTypeItems));
    // The signal is clicked, which fires for the user but not for setChecked. Code that changes
    // the box has to call CheckRaftInset itself, as SetMaterialIndex does.
    connect(ui.checkBox_raft_inset, &QCheckBox::clicked, this, &ProfileSettingDlg::CheckRaftInset);
    // Must follow every addComboItems call, since each first item emits a change that enables the
    // button.
    SetDisabledApplyButton();
    // Item texts vary with the language: each box keeps its widest whole.
    for (QComboBox* combo : findChildren<QComboBox*>())
        textfitting::fitComboItems(combo);
}

ProfileSettingDlg::~ProfileSettingDlg() = default;

// Appends in list order, so an item's index equals its position in the list and thereby the stored
// number.
void ProfileSettingDlg::addComboItems(QComboBox* combo, const char* const* items, int count)
{
    for (int i = 0; i < count; ++i)
        combo->addItem(tr(items[i]));
}

// Replaces the texts in place. Clearing and refilling would move the current index and set off the
// material and adhesion switches.
void ProfileSettingDlg::retranslateComboItems(QComboBox* combo, const char* const* items, int count)
{
    for (int i = 0; i < count && i < combo->count(); ++i)
        combo->setItemText(i, QCoreApplication::translate("ProfileSettingDlg", items[i]));
}

// Finds the row of a control, for slots that only know their sender. Null goes in and comes out as
// null.
const ProfileSettingField* ProfileSettingDlg::fieldFor(const QObject* control) const
{
    if (!control)
        return nullptr;
    const QString name = control->objectName();
    // A matching name is not enough: the object must also be the one this dialog finds under that
    // name, so a foreign widget with the same name has no row.
    for (const ProfileSettingField& f : kFields)
        if (name == QLatin1String(f.name))
            return findChild<QObject*>(name) == control ? &f : nullptr;
    return nullptr;
}

// Any change by the user enables Apply, whichever control it comes from.
void ProfileSettingDlg::SetConnectControlforApplyButton()
{
    for (const ProfileSettingField& f : kFields) {
        QObject* c = findChild<QObject*>(QLatin1String(f.name));
        // textEdited reports typing but not setText, so loading or correcting a field leaves the
        // button alone. The signals of check boxes and combos also fire when code changes them.
        if (auto* edit = qobject_cast<QLineEdit*>(c))
            connect(edit, &QLineEdit::textEdited, this, &ProfileSettingDlg::SetEnabledApplyButton);
        else if (auto* box = qobject_cast<QCheckBox*>(c))
            connect(box, &QCheckBox::stateChanged, this, &ProfileSettingDlg::SetEnabledApplyButton);
        else if (auto* combo = qobject_cast<QComboBox*>(c))
            connect(combo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
                    &ProfileSettingDlg::SetEnabledApplyButton);
    }
}

// From here on, choosing another adhesion type adjusts the dependent controls and shows its
// message.
void ProfileSettingDlg::SetConnectControlforBedAdhesionType()
{
    // Unique: an opening after an Escape finds the connection still in place.
    connect(ui.comboBox_platform_adhesion, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &ProfileSettingDlg::SetBedAdhesionType, Qt::UniqueConnection);
}

// Run when OK or Cancel closes the dialog. Disconnecting something that is not connected does no
// harm in Qt.
void ProfileSettingDlg::SetdisConnectControlforBedAdhesionType()
{
    disconnect(ui.comboBox_platform_adhesion, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
               &ProfileSettingDlg::SetBedAdhesionType);
}

// Sets flag and button together; SetDisabledApplyButton is the counterpart, so the two stay in
// step.
void ProfileSettingDlg::SetEnabledApplyButton()
{
    b_settingChanged = true;
    ui.pushButton_apply->setEnabled(true);
}

// Call it after the flag has been used: SaveSettingValue still needs the flag to decide about
// slicing.
void ProfileSettingDlg::SetDisabledApplyButton()
{
    b_settingChanged = false;
    ui.pushButton_apply->setEnabled(false);
}

void ProfileSettingDlg::SetCurrentTabIndex(int index)
{
    ui.tabWidget->setCurrentIndex(index);
}

// Reads the shipped file of a material into the edited profile's defaults and limits. An index
// outside the list, such as -1 for no selection, returns false and leaves those read before in
// place.
bool ProfileSettingDlg::readMaterialDefaults(int index)
{
    // The window pointer is tested before editSlice(), which dereferences it.
    if (index < 0 || index >= itemCount(kMaterialFiles) || !m_mainWindow)
        return false;
    // The folder already ends in "/", so the file name is simply appended.
    const QString path = m_mainWindow->profileFolder() + QLatin1String(kMaterialFiles[index]);
    // The temporary byte array lives until the call returns, so the pointer into it stays valid
    // for that long.
    return editSlice()->SetProfileDataDefault(path.toUtf8().constData());
}

// ---- Loading and committing

void ProfileSettingDlg::loadField(const ProfileSettingField& f)
{
    // One row from cell to control. LoadSettingValue treats a few rows itself and hands the others
    // here.
    QObject* c = findChild<QObject*>(QLatin1String(f.name));
    const double v = cellValue(*editSlice(), f);
    auto show = [this](QObject* control, const QString& text) {
        auto* edit = static_cast<QLineEdit*>(control);
        // The text is read back from the field after setting it, and that text is what commitField
        // compares with later.
        edit->setText(text);
        // As the field holds it: a short field cuts a long number.
        m_loadedText.insert(edit, edit->text());
    };
    switch (f.kind) {
    case Kind::Decimal:
        show(c, numberText(v));
        break;
    case Kind::Integer:
        show(c, QString::number(static_cast<long long>(v)));
        break;
    case Kind::Temperature: {
        const QString unit = m_mainWindow ? m_mainWindow->temperatureUnit() : QStringLiteral("C");
        // The cell is always in Celsius. With unit F, 201 degrees becomes 393.8 and shows as
        // "393".
        show(c, wholeDegrees(unit == QLatin1String("C") ? v : convertTemperatureUnitCtoF(v)));
        break;
    }
    case Kind::Check:
    case Kind::CheckInt:
        // Emits stateChanged only when the state really changes, and that enables the Apply
        // button.
        static_cast<QCheckBox*>(c)->setChecked(v != 0);
        break;
    case Kind::Index: {
        // A value the combo has no item for shows no item; the cell keeps it.
        auto* combo = static_cast<QComboBox*>(c);
        combo->setCurrentIndex(v >= 0 && v < combo->count() ? static_cast<int>(v) : -1);
        break;
    }
    }
}

// One row from control to cell, the reverse of loadField. Nothing is checked against limits here,
// so the edit must have been ended first.
void ProfileSettingDlg::commitField(const ProfileSettingField& f)
{
    QObject* c = findChild<QObject*>(QLatin1String(f.name));
    if (auto* edit = qobject_cast<QLineEdit*>(c)) {
        // Shown rounded (six digits, whole degrees, Fahrenheit): an untouched
        // field read back would change the value it shows.
        const auto loaded = m_loadedText.constFind(edit);
        // In unit F a stored 201 shows as "393", and reading that back would store about 200.56.
        // Text equal to the remembered one therefore leaves the cell alone.
        if (loaded != m_loadedText.constEnd() && *loaded == edit->text())
            return;
        // Remembered now, so a second save of the same text does not convert it again.
        m_loadedText.insert(edit, edit->text());
    }
    switch (f.kind) {
    case Kind::Decimal: {
        const double v = fieldNumber(static_cast<QLineEdit*>(c)->text());
        // Text such as "inf" parses as a number but is stored as 0.
        setCellValue(*editSlice(), f, std::isfinite(v) ? v : 0.0);
        break;
    }
    case Kind::Integer:
        // The field check already cut a decimal number to its integer part.
        setCellValue(*editSlice(), f, fieldNumber(static_cast<QLineEdit*>(c)->text()));
        break;
    case Kind::Temperature: {
        auto* edit = static_cast<QLineEdit*>(c);
        // A printer without heated bed keeps the 0 the load wrote: in unit F the
        // disabled field's "0" would otherwise be stored as -17.8 degrees.
        if (!edit->isEnabled())
            break;
        double v = fieldNumber(edit->text());
        // Every unit other than "C" is taken as Fahrenheit: "392" is stored as 200.
        if (!m_mainWindow || m_mainWindow->temperatureUnit() != QLatin1String("C"))
            v = convertTemperatureUnitFtoC(v);
        setCellValue(*editSlice(), f, std::isfinite(v) ? v : 0.0);
        break;
    }
    case Kind::Check:
    case Kind::CheckInt:
        // The 1 or 0 becomes whatever type the cell has, so both check kinds share this line.
        setCellValue(*editSlice(), f, static_cast<QCheckBox*>(c)->isChecked() ? 1 : 0);
        break;
    case Kind::Index: {
        const int index = static_cast<QComboBox*>(c)->currentIndex();
        // Index -1 means the load found no item for the stored number. Writing it would replace a
        // value the dialog could not show.
        if (index >= 0)
            setCellValue(*editSlice(), f, index);
        break;
    }
    }
}

// Refills every control from the edited profile, in table order. Material, adhesion, bed
// temperature and raft temperature control depend on other state and are handled here; the rest go
// straight to loadField. Loading can also change the profile: two cells are reset when the printer
// or the adhesion type does not support them.
void ProfileSettingDlg::LoadSettingValue()
{
    std::printf("loading\n");
    std::fflush(stdout);
    for (const ProfileSettingField& f : kFields) {
        const QLatin1String name(f.name);
        if (name == QLatin1String("comboBox_Material")) {
            // Loading shows the profile: the switch would refill fields with the
            // material's defaults. Only the limits follow a changed material.
            const int before = ui.comboBox_Material->currentIndex();
            {
                // The blocker silences all of the box's signals until the inner braces end,
                // including the one that enables Apply.
                const QSignalBlocker block(ui.comboBox_Material);
                loadField(f);
            }
            // A material of -1 is refused by readMaterialDefaults, so the limits read earlier
            // stay.
            if (ui.comboBox_Material->currentIndex() != before)
                readMaterialDefaults(ui.comboBox_Material->currentIndex());
        } else if (name == QLatin1String("comboBox_platform_adhesion")) {
            // Loading never runs the adhesion switch, even while it is connected.
            const QSignalBlocker block(ui.comboBox_platform_adhesion);
            loadField(f);
        } else if (name == QLatin1String("lineEdit_print_bed_temperature")) {
            // Whether the bed is heated comes from the machine profile, not from the slice profile
            // being edited.
            const bool heated = m_mainWindow->engineSettings().machineProfile().has_heated_bed.value;
            if (!heated) {
                // The profile's own value goes to 0, not just the display. The text is not
                // remembered as loaded; the disabled field is what keeps commitField from
                // converting it.
                editSlice()->print_bed_temperature.value = 0;
                ui.lineEdit_print_bed_temperature->setText(QStringLiteral("0"));
            } else {
                loadField(f);
            }
            ui.lineEdit_print_bed_temperature->setEnabled(heated);
            ui.label_8->setEnabled(heated);
        } else if (name == QLatin1String("checkBox_raft_temperature_control")) {
            // Tests the profile's cell and not the combo, so it does not matter which of the two
            // rows is loaded first.
            const bool raft = editSlice()->platform_adhesion.value == 2;
            if (!raft) {
                // Without a raft the stored switch is turned off as well, as in the constructor.
                editSlice()->raft_temperature_control.value = false;
                ui.checkBox_raft_temperature_control->setChecked(false);
            } else {
                loadField(f);
            }
            ui.checkBox_raft_temperature_control->setEnabled(raft);
            ui.label_raft_temperature_control->setEnabled(raft);
        } else {
            loadField(f);
        }

        if (name == QLatin1String("lineEdit_print_speed")) {
            std::printf("editSlice()->print_speed.value: %g\n", editSlice()->printer_speed.value);
            std::fflush(stdout);
        } else if (name == QLatin1String("comboBox_fill_pattern")) {
            // Reads the cell because the raft inset check box comes later in the table and still
            // shows its old state at this point.
            ui.lineEdit_raft_inset_offset->setEnabled(editSlice()->raft_inset.value);
        }
    }
}

// Takes the focus away from the field being edited. That makes the line edit emit editingFinished,
// which runs SetValueLimit before this returns, so callers can read b_disbaleClose right
// afterwards.
void ProfileSettingDlg::endEdit()
{
    // Remembered before the focus moves, because afterwards the field could no longer be found
    // this way.
    QWidget* editing = focusWidget();
    ui.label_12->setFocus();
    // The focus sink may sit on a page that is not shown: end the edit anyway.
    if (editing && editing != ui.label_12 && editing->hasFocus())
        editing->clearFocus();
}

// Ends the edit, writes all cells, lets the window react and only then switches Apply off. Used by
// the Apply button with the dialog open and by accept() once it is hidden.
bool ProfileSettingDlg::SaveSettingValue()
{
    b_disbaleClose = false;
    std::printf("b_disbaleClose = false!!!\n");
    std::fflush(stdout);
    // Comes before the commit so that a corrected text, not the typed one, is stored. With the
    // dialog already hidden the field check returns at once.
    endEdit();

    // Every cell is written before the window is told, so its reaction follows a complete profile.
    for (const ProfileSettingField& f : kFields)
        commitField(f);

    if (m_mainWindow) {
        ProfileDialogHost& host = *m_mainWindow;
        // The host promises that exactly one view mode is true, so one branch runs.
        if (host.isNormalViewerMode()) {
            if (host.plateHasModels() && host.hasSelectedModel())
                host.checkSelectedModelRange();
        } else if (host.isLayerViewerMode()) {
            // Slices again only if something changed since the last save. The flag must still be
            // up here, which is why SetDisabledApplyButton waits until the end.
            if (b_settingChanged)
                host.Slice();
            // Shown without a new slice too; the findings are then those of the slice before.
            showLastSliceWarnings(*m_warnings);
        } else if (host.isEditViewerMode()) {
            // Unlike the layer view, this builds the supports again on every save, changed or not.
            host.EditSupport();
        }
    }
    SetDisabledApplyButton();
    return true;
}

// Clears the flag, ends the edit and reads the flag that the check may have raised meanwhile. With
// no field in edit nothing is checked and the answer is true.
bool ProfileSettingDlg::editEndsClean()
{
    b_disbaleClose = false;
    std::printf("b_disbaleClose = false!!!\n");
    endEdit();
    std::printf("b_disbaleClose:%d\n", b_disbaleClose ? 1 : 0);
    std::fflush(stdout);
    return !b_disbaleClose;
}

// The OK button. If the last edit was corrected the dialog stays open, so the user sees the new
// value before it is saved.
void ProfileSettingDlg::accept()
{
    if (!editEndsClean())
        return;
    // Hides the dialog first. The endEdit inside SaveSettingValue then finds it invisible and does
    // not check or report a second time.
    QDialog::accept();
    SetdisConnectControlforBedAdhesionType();
    SaveSettingValue();
}

// The Cancel button ends and checks the edit like OK but commits nothing; the typed texts stay in
// the controls until the next load. Escape calls reject() directly and so skips this check and the
// disconnect.
void ProfileSettingDlg::preCancel()
{
    if (!editEndsClean())
        return;
    std::printf("Close Dialog...\n");
    std::fflush(stdout);
    // Goes through done(), which holds off the field check while the dialog hides.
    QDialog::reject();
    SetdisConnectControlforBedAdhesionType();
}

// Leaving a page ends the edit on it, so its message appears now and not at a later save.
void ProfileSettingDlg::changedTab(int)
{
    endEdit();
}

// ---- Temperature unit and language

double ProfileSettingDlg::convertTemperatureUnitCtoF(double t)
{
    // Multiplies before dividing, in floating point: 200 gives 392.
    return 9 * t / 5 + 32;
}

double ProfileSettingDlg::convertTemperatureUnitFtoC(double t)
{
    // The exact inverse in arithmetic, 392 giving 200, but not for a displayed value whose
    // fraction was cut.
    return (t - 32) * 5 / 9;
}

// Rewrites the two labels only. The numbers in the fields keep their old unit until the profile is
// loaded again.
void ProfileSettingDlg::relabelTemperatures(const QString& unit)
{
    const QString suffix = unit == QLatin1String("C") ? celsiusSuffix() : fahrenheitSuffix();
    ui.label_7->setText(tr("Nozzle Temperature") + suffix);
    ui.label_8->setText(tr("Bed Temperature") + suffix);
}

// Called on a unit change. Neither this nor its counterpart converts a value.
void ProfileSettingDlg::setTemperatureUnitCtoF()
{
    relabelTemperatures(QStringLiteral("F"));
}

void ProfileSettingDlg::setTemperatureUnitFtoC()
{
    relabelTemperatures(QStringLiteral("C"));
}

// Applies a new language to the open dialog. The combo items were added in code, so each list has
// to be translated again here.
void ProfileSettingDlg::reUI()
{
    ui.retranslateUi(this);
    retranslateComboItems(ui.comboBox_support, kSupportItems, itemCount(kSupportItems));
    retranslateComboItems(ui.comboBox_platform_adhesion, kAdhesionItems, itemCount(kAdhesionItems));
    retranslateComboItems(ui.comboBox_Material, kMaterialItems, itemCount(kMaterialItems));
    retranslateComboItems(ui.comboBox_fill_pattern, kFillPatternItems, itemCount(kFillPatternItems));
    retranslateComboItems(ui.comboBox_retraction_combing, kCombingItems, itemCount(kCombingItems));
    retranslateComboItems(ui.comboBox_support_type, kSupportTypeItems, itemCount(kSupportTypeItems));
    // The unit is put on after retranslateUi, which would otherwise be free to overwrite the
    // labels. A unit that is neither "C" nor "F" adds no suffix.
    const QString unit = m_mainWindow ? m_mainWindow->temperatureUnit() : QString();
    if (unit == QLatin1String("C") || unit == QLatin1String("F"))
        relabelTemperatures(unit);
}

// ---- Field check, advice and the material and adhesion switches

void ProfileSettingDlg::showSettingMessage(const char* id)
{
    // The id is an untranslated key; callers mark it with QT_TR_NOOP so the translation tools find
    // it under this class's context.
    showMessage(this, "ProfileSettingDlg", id, MsgAlert, BtnOk);
}

// Corrects a field to its limits, given in the unit the field shows. True only for a number
// strictly between them or a cell without limits. With limits 10 and 300, 5 becomes "10" with a
// message and false, 10 gives false silently, and 50 gives true.
bool ProfileSettingDlg::MinMaxValidation(QLineEdit* lineEdit, double minimum, double maximum)
{
    bool ok = false;
    const double parsed = lineEdit->text().toDouble(&ok);
    const double v = ok ? parsed : 0.0;
    if (std::isnan(v)) {
        // Not a number compares with nothing: it would pass as inside the limits.
        lineEdit->setText(numberText(minimum));
        b_disbaleClose = true;
        showSettingMessage(QT_TR_NOOP("SettingMsgD"));
        return false;
    }
    // A cell without limits (a profile line holding one number) is not clamped.
    if (minimum == 0 && maximum == 0)
        return true;
    // Text that does not parse counts as 0 and is raised to the minimum when that is above 0.
    if (v < minimum) {
        lineEdit->setText(numberText(minimum));
        b_disbaleClose = true;
        showSettingMessage(QT_TR_NOOP("SettingMsgD"));
        return false;
    }
    if (v > maximum) {
        lineEdit->setText(numberText(maximum));
        b_disbaleClose = true;
        showSettingMessage(QT_TR_NOOP("SettingMsgE"));
        return false;
    }
    // A value exactly on a limit needs no correction but returns false, so callers give no further
    // advice on it.
    return !(v == minimum || v == maximum);
}

// Runs whenever a line edit finishes. It finds the row through sender(), so calling it directly,
// without a signal, does nothing. It changes the text and may raise b_disbaleClose, but the cell
// is written only by commitField.
void ProfileSettingDlg::SetValueLimit()
{
    std::printf("SetValueLimit()\n");
    std::fflush(stdout);
    // A message shown here takes the focus from the field, which reports a
    // second finished edit: that one is the same edit.
    if (m_checking)
        return;
    // Hiding the dialog (Escape, the title bar's button) takes the focus from
    // the field too: closing that way checks nothing.
    if (m_closing || !isVisible())
        return;
    auto* edit = qobject_cast<QLineEdit*>(sender());
    const ProfileSettingField* f = fieldFor(edit);
    if (!edit || !f || f->check == Check::None)
        return;
    // Every way out below this line has to clear the flag again; a return that forgets it would
    // switch off all later checks.
    m_checking = true;

    double lo = cellMin(*editSlice(), *f);
    double hi = cellMax(*editSlice(), *f);
    // Two zeros stand for no limits, the same convention MinMaxValidation uses.
    const bool limitless = lo == 0 && hi == 0;
    // The address of the cell inside the profile is the key under which its file rule is looked
    // up.
    const void* cell = visitCell(*editSlice(), *f, [](auto& c) -> const void* { return &c; });
    const profiles::ProfileLineRule* rule = editSlice()->fileRuleOf(cell);
    if (limitless && rule) {
        // A line without limits (a file may hold one) still keeps within what
        // a profile file may hold, so what is typed here reads back.
        lo = rule->lo;
        hi = rule->hi;
    }
    // A size of 0 or a length the engine would slice as another (a layer of
    // 0.0005 mm) would be refused when the file is read back: the stored value
    // stands. Outside the limits the clamp below answers instead.
    const double typed = fieldNumber(edit->text());
    if (rule && !profiles::slicesAsWritten(*rule, typed) && (limitless || (typed >= lo && typed <= hi))) {
        // Puts back the stored value, not a limit, because the number itself may lie well within
        // the limits.
        edit->setText(numberText(cellValue(*editSlice(), *f)));
        b_disbaleClose = true;
        showSettingMessage(QT_TR_NOOP("SettingMsgI"));
        m_checking = false;
        return;
    }
    switch (f->check) {
    case Check::None:
        break;
    case Check::Clamp:
        MinMaxValidation(edit, lo, hi);
        break;
    case Check::ChangeNotice:
        // Compares with the stored value, not the default: with 1.75 stored, typing 1.75 again is
        // silent while 2.85 brings the notice and is then held to the limits.
        if (fieldNumber(edit->text()) != cellValue(*editSlice(), *f)) {
            b_disbaleClose = true;
            if (edit == ui.lineEdit_nozzle_size) {
                std::printf("nozzle size error, close true!!!%d\n", 1);
                std::fflush(stdout);
            }
            showSettingMessage(QT_TR_NOOP("SettingMsgA"));
            MinMaxValidation(edit, lo, hi);
        }
        break;
    case Check::Unit:
    case Check::UnitAdvice: {
        const QString unit = m_mainWindow ? m_mainWindow->temperatureUnit() : QString();
        bool inside = false;
        // Two zeros must be caught before converting. In Fahrenheit they would become 32 and 32,
        // and every entry would be forced to 32.
        if (unit == QLatin1String("C") || (lo == 0 && hi == 0))
            inside = MinMaxValidation(edit, lo, hi);
        else if (unit == QLatin1String("F"))
            inside = MinMaxValidation(edit, convertTemperatureUnitCtoF(lo), convertTemperatureUnitCtoF(hi));
        else
            break;
        // Only the nozzle temperature goes on to the advice, and only when the entry needed no
        // correction.
        if (f->check == Check::UnitAdvice && inside) {
            b_disbaleClose = true;
            WarningMessage(edit);
        }
        break;
    }
    case Check::Advice:
        // Advice is for entries strictly inside the limits; a corrected one has already had its
        // message.
        if (MinMaxValidation(edit, lo, hi)) {
            b_disbaleClose = true;
            WarningMessage(edit);
        }
        break;
    }

    // Done after the clamp, so it works on the final text.
    if (f->kind == Kind::Integer) {
        // An integer cell cannot hold "2.5": show what will be stored.
        bool ok = false;
        const double v = edit->text().toDouble(&ok);
        // toCellInt is also what an integer cell is stored with, so "2.5" turns into the "2" that
        // will be saved.
        if (ok && std::isfinite(v) && v != std::trunc(v))
            edit->setText(QString::number(toCellInt(v)));
    }
    // Ready for the next finished edit.
    m_checking = false;
}

// Gives advice that depends on the chosen material and never changes the field. Material 0 is PLA
// and 1 is ABS; for the others only the first-layer speed is commented on.
void ProfileSettingDlg::WarningMessage(QLineEdit* lineEdit)
{
    if (!lineEdit)
        return;
    const int m = ui.comboBox_Material->currentIndex();
    const double v = fieldNumber(lineEdit->text());
    if (lineEdit == ui.lineEdit_print_temperature) {
        // The ranges below are in Celsius, so the shown number is converted first. Any other unit
        // ends without advice.
        const QString unit = m_mainWindow ? m_mainWindow->temperatureUnit() : QString();
        double t = 0;
        if (unit == QLatin1String("C"))
            t = v;
        else if (unit == QLatin1String("F"))
            t = (v - 32) * 5 / 9;
        else
            return;
        // The bounds themselves are accepted. With PLA, 392 F is 200 degrees and stays silent,
        // while 419 F is 215 and brings the message.
        if ((m == 0 && (t < 190 || t > 210)) || (m == 1 && (t < 220 || t > 240)))
            showSettingMessage(QT_TR_NOOP("SettingMsgB"));
    } else if (lineEdit == ui.lineEdit_bottom_layer_speed) {
        // Independent of the material; exactly 30 is still accepted.
        if (v > 30)
            showSettingMessage(QT_TR_NOOP("SettingMsgC"));
    } else if (lineEdit == ui.lineEdit_raft_airgap_all || lineEdit == ui.lineEdit_raft_airgap) {
        // The allowed gap is smaller for ABS (0.2) than for PLA (0.5).
        if ((m == 0 && v > 0.5) || (m == 1 && v > 0.2))
            showSettingMessage(QT_TR_NOOP("SettingMsgC"));
    }
}

// Runs when the material changes and shows the new material's defaults in the fields that depend
// on it. Apart from the defaults and limits the profile stays as it was until a save commits the
// controls, so Cancel keeps the old values.
void ProfileSettingDlg::SetMaterialIndex(int index)
{
    // Must come first: everything below reads the defaults this call brings in.
    readMaterialDefaults(index);

    const QString unit = m_mainWindow ? m_mainWindow->temperatureUnit() : QString();
    if (unit == QLatin1String("C") || unit == QLatin1String("F")) {
        auto shown = [&](double c) { return wholeDegrees(unit == QLatin1String("C") ? c : convertTemperatureUnitCtoF(c)); };
        ui.lineEdit_print_temperature->setText(shown(editSlice()->print_temperature.defaultValue));
        // Also a disabled field (no heated bed) shows the new material's default;
        // the profile keeps its 0 there, as the commit skips a disabled field.
        ui.lineEdit_print_bed_temperature->setText(shown(editSlice()->print_bed_temperature.defaultValue));
    }
    // Each name must be a row of kFields and a line edit, since field() aborts on an unknown name
    // and the lookup result is used unchecked. Fields not listed keep what the user entered.
    for (const char* name : {"lineEdit_fan_speed", "lineEdit_fan_speed_max", "lineEdit_fill_density",
                             "lineEdit_filament_flow", "lineEdit_raft_margin", "lineEdit_raft_line_spacing",
                             "lineEdit_raft_base_linewidth", "lineEdit_raft_surface_thickness",
                             "lineEdit_raft_airgap"}) {
        const ProfileSettingField& f = field(name);
        findChild<QLineEdit*>(QLatin1String(name))->setText(numberText(cellDefault(*editSlice(), f)));
    }
    ui.checkBox_raft_temperature_control->setChecked(editSlice()->raft_temperature_control.defaultValue);
    ui.checkBox_raft_inset->setChecked(editSlice()->raft_inset.defaultValue);
    // setChecked does not emit clicked, so the offset field's state is brought up to date by hand.
    CheckRaftInset();
}

// Adjusts the raft temperature control and the first layer's width factor to the new type. There
// are three cases: no raft, a raft on KV521 or KV522, and a raft on any other model.
void ProfileSettingDlg::SetBedAdhesionType(int adhesionType)
{
    const QString model = m_mainWindow ? m_mainWindow->printerModelCode() : QString();
    if (adhesionType != 2) {
        // Written to the profile at once, unlike the texts below, which wait for a commit. Going
        // from raft to brim and back therefore does not bring an earlier setting back.
        editSlice()->raft_temperature_control.value = false;
        ui.checkBox_raft_temperature_control->setChecked(false);
        ui.checkBox_raft_temperature_control->setEnabled(false);
        ui.label_raft_temperature_control->setEnabled(false);
        ui.lineEdit_layer0_width_factor->setText(QStringLiteral("200"));
    } else if (model == QLatin1String("KV521") || model == QLatin1String("KV522")) {
        ui.checkBox_raft_temperature_control->setEnabled(true);
        // These two models take the stored switch; the other models derive it from the material.
        ui.checkBox_raft_temperature_control->setChecked(editSlice()->raft_temperature_control.value);
        ui.label_raft_temperature_control->setEnabled(true);
        ui.lineEdit_layer0_width_factor->setText(QStringLiteral("120"));
    } else {
        // The default comes from the material file read last.
        ui.lineEdit_layer0_width_factor->setText(numberText(editSlice()->layer0_width_factor.defaultValue));
        const int m = ui.comboBox_Material->currentIndex();
        // With no material selected (-1) the check box and its label stay as they are.
        if (m >= 0 && m <= 4) {
            ui.checkBox_raft_temperature_control->setEnabled(true);
            // Switched on for ABS (1) and HIPS (4), off for PLA, WOOD and PETG.
            ui.checkBox_raft_temperature_control->setChecked(m == 1 || m == 4);
            ui.label_raft_temperature_control->setEnabled(true);
        }
    }
    SetUIcontrolByMachineModel();
    WarningMessageBedAdhesionType(adhesionType);
}

// Locks or frees the cooling group and the material choice. A model code not named here leaves
// both as they are.
void ProfileSettingDlg::SetUIcontrolByMachineModel()
{
    const QString model = m_mainWindow ? m_mainWindow->printerModelCode() : QString();
    if (model == QLatin1String("KV520") || model == QLatin1String("KV410") || model == QLatin1String("KV630")) {
        // KV630 has its fan and every material too: an earlier KV521 must not leave them locked.
        ui.groupBox_cool->setEnabled(true);
        ui.comboBox_Material->setEnabled(true);
    } else if (model == QLatin1String("KV521") || model == QLatin1String("KV522")) {
        ui.groupBox_cool->setEnabled(false);
        // If another material was selected, this sets off SetMaterialIndex, which refills the
        // dependent fields; at 0 already, nothing is emitted.
        ui.comboBox_Material->setCurrentIndex(0);
        ui.comboBox_Material->setEnabled(false);
    }
}

// Shown for every adhesion type except raft, on each change of the combo.
void ProfileSettingDlg::WarningMessageBedAdhesionType(int adhesionType)
{
    if (adhesionType == 2)
        return;
    // Built by hand because this message asks for a fixed size, which showSettingMessage has no
    // way to pass on.
    MessageRequest request;
    request.context = QStringLiteral("ProfileSettingDlg");
    request.id = QStringLiteral(QT_TR_NOOP("SettingMsgH"));
    request.type = MsgAlert;
    request.buttons = BtnOk;
    request.fixedSize = QSize(500, 180);
    messagePresenter().present(this, request);
}

// Follows the check box, not the profile, so it is right before a save too. The offset keeps its
// text while disabled.
void ProfileSettingDlg::CheckRaftInset()
{
    const bool on = ui.checkBox_raft_inset->isChecked();
    ui.lineEdit_raft_inset_offset->setEnabled(on);
    ui.label_raft_inset_offset->setEnabled(on);
}

// ---- Routines the program keeps but does not call

void ProfileSettingDlg::temp()
{
    std::printf("key press !!\n");
    std::fflush(stdout);
}

// Expects to be connected to a text signal, since it takes the field from sender(). Only the
// filament diameter and the nozzle size react.
void ProfileSettingDlg::WarningValueChanged(const QString& text)
{
    qDebug() << "warning value changed : " << text;
    auto* edit = qobject_cast<QLineEdit*>(sender());
    if (!edit)
        return;
    const ProfileSettingField* f = fieldFor(edit);
    if (!f)
        return;
    if (edit == ui.lineEdit_filament_diameter || edit == ui.lineEdit_nozzle_size) {
        // Compares texts, so the same number written differently, such as "0.40" for a default
        // shown as "0.4", counts as changed.
        if (text == numberText(cellDefault(*editSlice(), *f)))
            return;
        if (edit == ui.lineEdit_nozzle_size) {
            std::printf("WarningValueChanged-nozzle_size\n");
            std::fflush(stdout);
        }
        showSettingMessage(QT_TR_NOOP("SettingMsgA"));
        MinMaxValidation(edit, cellMin(*editSlice(), *f), cellMax(*editSlice(), *f));
    }
}

// Rates the typed wall thickness against the stored nozzle size. For a 0.4 nozzle, up to 0.2 is an
// error, up to 0.34 a warning, and anything above clears the mark.
void ProfileSettingDlg::WallthicknessValidation()
{
    std::printf("WallthicknessValidation\n");
    std::fflush(stdout);
    const double w = fieldNumber(ui.lineEdit_wall_thickness->text());
    const double n = editSlice()->nozzle_size.value;
    // Practically no wall: the field is left without a verdict, and its colour does not change.
    if (w < 0.01)
        return;
    if (w <= 0.5 * n)
        MessageERROR(ui.lineEdit_wall_thickness, QStringLiteral(QT_TR_NOOP("SettingMsgF")));
    else if (w <= 0.85 * n)
        MessageWARNING(ui.lineEdit_wall_thickness, QStringLiteral(QT_TR_NOOP("SettingMsgG")));
    else
        MessageOK(ui.lineEdit_wall_thickness);
}

// The red background stays on the field until MessageOK removes it.
void ProfileSettingDlg::MessageERROR(QLineEdit* lineEdit, const QString& text)
{
    lineEdit->setStyleSheet(QStringLiteral("QLineEdit {background-color: rgb(255, 0, 0);}"));
    showSettingMessage(text.toUtf8().constData());
}

void ProfileSettingDlg::MessageWARNING(QLineEdit*, const QString& text)
{
    showSettingMessage(text.toUtf8().constData());
}

void ProfileSettingDlg::MessageOK(QLineEdit* lineEdit)
{
    // An empty style sheet removes whatever was set on this field and returns it to the inherited
    // look.
    lineEdit->setStyleSheet(QString());
}

// Resets the profile only; the controls show the old values until LoadSettingValue runs.
void ProfileSettingDlg::ResetToDefaultvalueByMaterial()
{
    editSlice()->ResetToDefaultvalueByMaterial();
}

// An exact comparison without tolerance. Not-a-number equals nothing, itself included, so it
// always counts as changed.
bool ProfileSettingDlg::CheckProfileChanged(double a, double b)
{
    return !(a == b);
}

// ---- Window behaviour

void ProfileSettingDlg::done(int result)
{
    // Both accept and reject end up here. Hiding the dialog takes the focus from the field, and
    // this flag makes SetValueLimit ignore that finished edit; it is lowered afterwards so the
    // next showing checks again.
    m_closing = true;
    QDialog::done(result);
    m_closing = false;
}

// Fetched from the host on every call and not kept, so the dialog follows whatever profile the
// host hands out. The profile belongs to the engine settings, and m_mainWindow must not be null.
SliceProfile* ProfileSettingDlg::editSlice() const
{
    return &m_mainWindow->engineSettings().editSliceProfile();
}
