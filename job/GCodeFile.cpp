/*
 * Builds the finished G-code file around a body that was written earlier. takeProfile() first
 * freezes the settings as text and numbers in a GCodeFileInputs; assembleGCodeFile() then writes
 * the settings block, image text, encoded name, header summary and start code, streams the body
 * after them and closes with the end code. All of it goes through a SafeFileWriter, so the target
 * is replaced only by the final commit. A stop flag, which may be null, is looked at between
 * blocks and again around the commit.
 */
#include "job/GCodeFile.h"

#include "engine/ConfigSettings.h"
#include "engine/TextFormat.h"
#include "profiles/SafeFileWriter.h"
#include "profiles/SliceProfile.h"
#include "profiles/VersionInfo.h"

#include <QByteArray>
#include <QFile>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

// Tells which of a SettingLine's three member pointers is set and how its value is printed.
enum class Form { Real, Integer, Switch };

// One line of the settings block: the key text as written, and a pointer to the profile member
// holding the value. The two pointers that don't match form are null and must not be followed.
struct SettingLine {
    const char* key;
    Form form;
    ProfileDataD SliceProfile::*real;
    ProfileDataI SliceProfile::*integer;
    ProfileDataB SliceProfile::*flag;
};

// These three helpers tie the form to the member's type, so a row that names the wrong kind of
// member does not compile.
constexpr SettingLine R(const char* k, ProfileDataD SliceProfile::*m) { return {k, Form::Real, m, nullptr, nullptr}; }
constexpr SettingLine I(const char* k, ProfileDataI SliceProfile::*m) { return {k, Form::Integer, nullptr, m, nullptr}; }
constexpr SettingLine B(const char* k, ProfileDataB SliceProfile::*m) { return {k, Form::Switch, nullptr, nullptr, m}; }

// The printer reads these keys as they stand, misspellings included.
const SettingLine kSettingLines[] = {
    R(";Layer_Height(mm) : ", &SliceProfile::layer_height),
    R(";Wall_Thickness(mm) : ", &SliceProfile::wall_thickness),
    B(";Enable_Retraction(0=Off,1=On) : ", &SliceProfile::retraction_enable),
    R(";Bottom/Top_Thickness(mm) : ", &SliceProfile::solid_layer_thickness),
    R(";Fill_Density(%) : ", &SliceProfile::fill_density),
    R(";Nozzle_Size(mm) : ", &SliceProfile::nozzle_size),
    R(";Print_Speed(mm/s) : ", &SliceProfile::printer_speed),
    R(";Temperature_Nozzle(C) : ", &SliceProfile::print_temperature),
    R(";Temperature_Bed(C) : ", &SliceProfile::print_bed_temperature),
    I(";Support_Type(0=None,1=Touching_buildplate,2=Everywhere) : ", &SliceProfile::support),
    I(";Support_Bed_Adhesion_Type(0=None,1=Brim,2=Raft) : ", &SliceProfile::platform_adhesion),
    I(";Filament_Material(0=PLA,1=ABS) : ", &SliceProfile::filament_material),
    R(";Filament_Diameter(mm) : ", &SliceProfile::filament_diameter),
    R(";Filament_Flow_Compensation(%) : ", &SliceProfile::filament_flow),
    R(";Bottom_Layer_Thickness(mm) : ", &SliceProfile::layer0_thickness),
    R(";Bottom_Layer_Line_Width(%) : ", &SliceProfile::layer0_width_factor),
    R(";Speed_Travel(mm/s) : ", &SliceProfile::travel_speed),
    R(";Speed_First_Layer(mm/s) : ", &SliceProfile::bottom_layer_speed),
    R(";Speed_Infill(mm/s) : ", &SliceProfile::infill_speed),
    R(";Speed_Top/Bottom(mm/s) : ", &SliceProfile::solidarea_speed),
    R(";Speed_Outer_Wall(mm/s) : ", &SliceProfile::inset0_speed),
    R(";Speed_Inner_Wall(mm/s) : ", &SliceProfile::insetx_speed),
    R(";Cool_Minimal_Layer_Time(sec) : ", &SliceProfile::cool_min_layer_time),
    B(";Cool_Enable_Cooling_Fan(0=Off,1=On) : ", &SliceProfile::fan_enabled),
    R(";Cool_Fan_Full_On_at_Height(mm) : ", &SliceProfile::fan_full_height),
    R(";Cool_Minimum_Fan_Speed(%) : ", &SliceProfile::fan_speed_min),
    R(";Cool_Maximum_Fan_Speed(%) : ", &SliceProfile::fan_speed_max),
    R(";Cool_Minimum_Speed(mm/s) : ", &SliceProfile::cool_min_feedrate),
    B(";Cool_Lowering_Bed(0=Off,1=On) : ", &SliceProfile::cool_head_lift),
    I(";Infill_Pattern(0=Automatic,1=Grid,2=Lines,3=Concentric) : ", &SliceProfile::infill_pattern),
    I(";Infill_OVerlap(%) : ", &SliceProfile::infill_overlap),
    B(";Infill_Solid_Top(0=Off,1=On) : ", &SliceProfile::solid_top),
    B(";Infill_Solid_Bottom(0=Off,1=On) : ", &SliceProfile::solid_bottom),
    I(";Support_Structure_Type(0=Grid,1=Line) : ", &SliceProfile::support_type),
    R(";Support_Overhang_Angle(deg) : ", &SliceProfile::support_angle),
    I(";Support_Fill_Amount(%) : ", &SliceProfile::support_fill_rate),
    R(";Support_Distance_X/Y(mm) : ", &SliceProfile::support_xy_distance),
    R(";Support_Distance_Z(mm) : ", &SliceProfile::support_z_distance),
    I(";Brim_Line_Amount : ", &SliceProfile::brim_line_count),
    I(";Skirt_Line_Count : ", &SliceProfile::skirt_line_count),
    R(";Skirt_Gap(mm) : ", &SliceProfile::skirt_gap),
    R(";Skirt_Minimal_Length(mm) : ", &SliceProfile::skirt_minimal_length),
    R(";Retraction_Speed(mm/s) : ", &SliceProfile::retraction_speed),
    R(";Retraction_Amount : ", &SliceProfile::retraction_amount),
    R(";Retraction_Minimal_Travle(mm) : ", &SliceProfile::retraction_min_travle),
    R(";Retraction_Minimal_Extrusion(mm) : ", &SliceProfile::retraction_minimal_extrusion),
    R(";Retraction_Z_Hop(mm) : ", &SliceProfile::retraction_hop),
    I(";Retraction_Combing(0=off,1=All,2=No_Skin) : ", &SliceProfile::retraction_combing),
    R(";Raft_Extra_Margin(mm) : ", &SliceProfile::raft_margin),
    R(";Raft_Line_Spacing(mm) : ", &SliceProfile::raft_line_spacing),
    R(";Raft_Base_Thickness(mm) : ", &SliceProfile::raft_base_thickness),
    R(";Raft_Base_Linewidth(mm) : ", &SliceProfile::raft_base_linewidth),
    R(";Raft_Interface_Thickness(mm) : ", &SliceProfile::raft_interface_thickness),
    R(";Raft_Interface_Linewidth(mm) : ", &SliceProfile::raft_interface_linewidth),
    R(";Raft_Airgap(mm) : ", &SliceProfile::raft_airgap_all),
    R(";Raft_First_Layer_Airgap(mm) : ", &SliceProfile::raft_airgap),
    R(";Raft_Surface_Layers_Amount : ", &SliceProfile::raft_surface_layers),
    R(";Raft_Surface_Thickness(mm) : ", &SliceProfile::raft_surface_thickness),
    R(";Raft_Surface_Linewidth(mm) : ", &SliceProfile::raft_surface_linewidth),
    B(";Raft_Outline_Inset(0=Off,1=On) : ", &SliceProfile::raft_inset),
    R(";Raft_Inset_Offset_Amount(mm) : ", &SliceProfile::raft_inset_offset),
    B(";Raft_Temperature_Control : ", &SliceProfile::raft_temperature_control),
    B(";Raft_Incline(0=Off,1=On) : ", &SliceProfile::raft_incline),
    I(";Error_Correction_Only_Follow_Mesh_Surface(0=Off,1=On) : ", &SliceProfile::simple_mode),
    B(";Error_Correction_Combination_Mode_A(0=Off,1=On) : ", &SliceProfile::fix_horrible_union_all_type_a),
    B(";Error_Correction_Combination_Mode_B(0=Off,1=On) : ", &SliceProfile::fix_horrible_union_all_type_b),
    B(";Error_Correction_Keep_Open_Face(0=Off,1=On) : ", &SliceProfile::fix_horrible_use_open_bits),
    B(";Error_Correction_Extensive_Stitching(0=Off,1=On) : ", &SliceProfile::fix_horrible_extensive_stitching),
};
// The table takes its size from its rows, so a row lost or added by accident stops the build here.
static_assert(sizeof(kSettingLines) / sizeof(kSettingLines[0]) == 68, "the settings block has 68 lines");

// Indexed by the filament material number, in the same order as kDensity. A new material needs an
// entry in both tables and a wider range in materialName(), materialDensity() and headerSummary(),
// which spell out the bounds.
const char* const kMaterialNames[] = {"PLA", "ABS", "WOOD", "PETG", "HIPS"};
// Grams per cubic millimetre, so that length times section times density gives grams.
constexpr float kDensity[] = {0.00124f, 0.00104f, 0.0007f, 0.00123f, 0.00105f};
constexpr double kFilamentSection = 2.405281875404683; // mm², 1.75 mm filament

// Printers and the layer view read the totals as 32-bit integers.
constexpr double kTotalLimit = 2147483647.0;

// Totals from the estimator can be anything a broken model makes of them: keep
// them finite and inside what the header's integers hold.
int64_t wholeNumber(double value)
{
    // std::clamp would let a NaN through, and converting that to an integer is undefined.
    if (!std::isfinite(value))
        return 0;
    // The fraction is cut off, not rounded: 12.9 becomes 12, and 3e9 becomes 2147483647.
    return static_cast<int64_t>(std::clamp(value, -kTotalLimit, kTotalLimit));
}

} // namespace

// Walks the table from top to bottom, so the order of the rows is the order of the lines in the
// file. The block starts with a line break and ends with one after the last setting.
std::string currentProfileOutput(SliceProfile profile)
{
    std::string out = "\n;PLOVA Vorezov Version : ";
    out += VersionInfo().getVersion().toStdString();
    out += "\n\n";
    for (const SettingLine& line : kSettingLines) {
        out += line.key;
        switch (line.form) {
        case Form::Real:
            // Six decimals whatever the value: a layer height of 0.2 is written as 0.200000.
            out += engine::strprintf("%f", (profile.*line.real).value);
            break;
        case Form::Integer:
            engine::appendInt(out, (profile.*line.integer).value);
            break;
        case Form::Switch:
            out += (profile.*line.flag).value ? '1' : '0';
            break;
        }
        out += '\n';
    }
    return out;
}

// Writes the model's file name as numbered comment lines of base64, which keeps non-ASCII letters
// and line breaks in a name from disturbing the G-code.
std::string encodeFilepath(const QString& path)
{
    QString name = path.section('/', -1);
    // Only the last suffix goes: "part.v2.stl" becomes "part.v2".
    name = name.section('.', 0, -2);
    const QByteArray text = name.toUtf8().toBase64();
    const int length = text.size();
    // With no text left there is no FILENAME line at all, rather than an empty one.
    if (length == 0)
        return {};
    // Rounds up to whole lines. A name of 100 UTF-8 bytes gives 136 base64 characters, so (136 +
    // 79) / 80 = 2 lines, the first with 80 characters and the second with 56. As 80 is a multiple
    // of four, no base64 group is split between lines.
    const int lines = (length + 79) / 80;
    std::string out;
    for (int i = 0; i < lines; ++i) {
        out += engine::strprintf(";FILENAME[%d/%d] ", i + 1, lines);
        out.append(text.constData() + i * 80, static_cast<size_t>(std::min(80, length - i * 80)));
        out += '\n';
    }
    return out;
}

QString materialName(int filamentMaterial)
{
    // A number outside the table gives a null string instead of reading past the array.
    return filamentMaterial >= 0 && filamentMaterial < 5 ? QString::fromLatin1(kMaterialNames[filamentMaterial]) : QString();
}

float materialDensity(int filamentMaterial)
{
    // An unknown material has no density, which makes its filamentMass() zero.
    if (filamentMaterial < 0 || filamentMaterial > 4)
        return 0.0f;
    return kDensity[filamentMaterial];
}

float filamentMass(double filamentMillimetres, int filamentMaterial)
{
    if (!std::isfinite(filamentMillimetres))
        filamentMillimetres = 0;
    // The same limit as in wholeNumber(), so the mass and the filament length in the header come
    // from the same bounded value.
    filamentMillimetres = std::clamp(filamentMillimetres, -kTotalLimit, kTotalLimit);
    return static_cast<float>(filamentMillimetres * kFilamentSection
                              * static_cast<double>(materialDensity(filamentMaterial)));
}

// Copies what the file needs out of the profile and the settings, so later changes to either don't
// reach the file. The printer model, the totals, the plate size and the model's path are not set
// here; the caller has to fill them in before assembling.
void GCodeFileInputs::takeProfile(const SliceProfile& profile, const ConfigSettings& settings)
{
    settingsBlock = currentProfileOutput(profile);
    imageText = settings.imageText;
    emailText = settings.emailText;
    startCode = settings.startCode;
    endCode = settings.endCode;
    // The mass is worked out from this number, while the MATERIAL line uses the one taken from
    // settings below.
    filamentMaterial = profile.filament_material.value;
    platformAdhesion = profile.platform_adhesion.value;
    material = settings.material;
    raftSurfaceLayers = settings.raftSurfaceLayers;
}

// Builds the bracketed header lines from the inputs alone. Most pieces bring their own line break,
// so their order and the breaks at their ends belong together.
std::string headerSummary(const GCodeFileInputs& in)
{
    QString model = in.printerModel;
    // Two models are announced under another model's name; every other name is written unchanged.
    if (model == QLatin1String("KV410"))
        model = QStringLiteral("KV520");
    else if (model == QLatin1String("KV522"))
        model = QStringLiteral("KV521");

    std::string out = "\n;PRINTER_MODEL: [" + model.toStdString() + "]";
    out += in.emailText;

    // A negative estimate counts as zero. 3725.8 seconds become 3725 and are written as
    // 0001:02:05.
    int64_t seconds = std::max<int64_t>(0, wholeNumber(in.totalPrintTime));
    out += engine::strprintf("\n;ESTIMATION_TIME: [%04lld:%02lld:%02lld]\n", static_cast<long long>(seconds / 3600),
                             static_cast<long long>(seconds % 3600 / 60), static_cast<long long>(seconds % 60));
    out += engine::strprintf(";ESTIMATION_FILAMENT: [%lld]\n", static_cast<long long>(wholeNumber(in.filamentUsed)));
    // Micrometres to whole millimetres, with the fraction dropped: 45999 is written as 45.
    out += engine::strprintf(";DIMENSION: [%d:%d:%d]\n", in.plateSize.x / 1000, in.plateSize.y / 1000,
                             in.plateSize.z / 1000);
    out += engine::strprintf(";MASS: [%.1f]\n", static_cast<double>(filamentMass(in.filamentUsed, in.filamentMaterial)));
    // The line is left out for a number without a name, which also keeps the index inside the
    // table.
    if (in.material >= 0 && in.material <= 4)
        out += engine::strprintf(";MATERIAL: [%s]\n", kMaterialNames[in.material]);
    // Only adhesion 2, the raft, has raft layers: 3 surface layers give 5, and other adhesions
    // give 0.
    const int raftLayers = in.platformAdhesion == 2 ? in.raftSurfaceLayers + 2 : 0;
    // No line break follows. The start code is written straight after this, so it has to begin
    // with its own.
    out += engine::strprintf(";TOTAL_RAFTLAYER: [%d]", raftLayers);
    return out;
}

bool assembleGCodeFile(const GCodeFileInputs& in, const QString& bodyPath, const QString& finalPath,
                       QString* error, const std::atomic<bool>* stop)
{
    return assembleGCodeFile(in, bodyPath, FilePlace(finalPath), error, stop);
}

// Returns true only once the file is in place. On false, error holds the reason if the caller
// passed one, and "stopped" marks a stop that was asked for.
bool assembleGCodeFile(const GCodeFileInputs& in, const QString& bodyPath, const FilePlace& finalPlace,
                       QString* error, const std::atomic<bool>* stop)
{
    const QString finalPath = finalPlace.path();
    auto stopped = [stop] { return stop && stop->load(std::memory_order_acquire); };
    // Always returns false, so a failing step can log, report and leave in one statement.
    auto fail = [error](const QString& why) {
        std::fprintf(stderr, "G-code file: %s\n", why.toLocal8Bit().constData());
        if (error)
            *error = why;
        return false;
    };

    // Opened before the writer, so an unreadable body ends the call before the target is involved.
    QFile body(bodyPath);
    if (!body.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("cannot read the body file %1: %2").arg(bodyPath, body.errorString()));

    SafeFileWriter out(finalPlace);
    if (!out.open())
        return fail(QStringLiteral("cannot write %1: %2").arg(finalPath, out.errorString()));

    // The && chain sets the order of the file and stops at the first failed write. ok then stays
    // false, which skips the body and the end code and leads to the write error below.
    bool ok = out.write(in.settingsBlock) && out.write(in.imageText) && out.write(encodeFilepath(in.currentFilePath))
              && out.write(headerSummary(in)) && out.write(in.startCode);
    // Large blocks: every write goes straight to the disk.
    std::vector<char> block(size_t(1) << 18);
    while (ok) {
        // Asked before each block, so a stop waits for at most one block of 256 KiB to be read and
        // written.
        if (stopped()) {
            out.cancel();
            return fail(QStringLiteral("stopped"));
        }
        const qint64 n = body.read(block.data(), qint64(block.size()));
        if (n < 0) {
            out.cancel();
            return fail(QStringLiteral("cannot read the body file %1: %2").arg(bodyPath, body.errorString()));
        }
        // The end of the body leaves ok true, unlike a failed write, so the end code follows only
        // a body copied in full.
        if (n == 0)
            break;
        ok = out.write(block.data(), n);
    }
    ok = ok && out.write(in.endCode);
    // The loop doesn't look at the flag after its last read, so a stop during the end of the body
    // or the end code is caught here, before the commit begins.
    if (ok && stopped()) {
        out.cancel();
        return fail(QStringLiteral("stopped"));
    }
    // The stop is looked at once more after the flush, just before the file goes in place.
    if (!ok || !out.commit(stop)) {
        // commit() can fail because of the stop or because of the disk. With ok still true every
        // write went through, so a set flag is reported as the stop; a failed write is reported as
        // a write error even if a stop came too.
        if (ok && stopped())
            return fail(QStringLiteral("stopped"));
        return fail(QStringLiteral("cannot write %1: %2").arg(finalPath, out.errorString()));
    }
    return true;
}
