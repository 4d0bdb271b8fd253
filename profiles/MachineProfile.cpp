/*
 * Reads and writes the machine settings file through one table of member pointers, so that
 * loading, copying defaults and saving share a single line order. Both file loaders go through
 * readMachineFile(), which stores nothing until the whole file has been accepted. The start and
 * end G-code comes from a separate text file, split at two tag lines.
 */
#include "profiles/MachineProfile.h"

#include "profiles/ProfileFileReader.h"
#include "profiles/RegularFile.h"

#include <QFile>
#include <array>
#include <cstdio>
#include <variant>
#include <vector>

namespace {

using CellRef = std::variant<ProfileDataD MachineProfile::*, ProfileDataI MachineProfile::*, ProfileDataB MachineProfile::*>;

constexpr int kMachineLines = 17;
// Counted from 0, so 3 is the fourth entry, steps_per_e; it must follow that entry if
// machineCells() is reordered.
constexpr int kStepsLine = 3; // index of the one line that carries limits

// The cells of the 17 file lines in file order; what each line may hold is in machineFileRules().
const std::array<CellRef, kMachineLines>& machineCells()
{
    using M = MachineProfile;
    // Loading and saving pair this table with machineFileRules() by index, so swapping two entries
    // here alone would put one line's number into another's cell.
    static const std::array<CellRef, kMachineLines> lines = {{
        &M::machine_width,
        &M::machine_depth,
        &M::machine_height,
        &M::steps_per_e,
        &M::machine_shape,
        &M::machine_center_is_zero,
        &M::has_heated_bed,
        &M::auto_center,
        &M::extruder_count,
        &M::extruder_offset_x1,
        &M::extruder_offset_y1,
        &M::extruder_offset_x2,
        &M::extruder_offset_y2,
        &M::extruder_offset_x3,
        &M::extruder_offset_y3,
        &M::extruder_offset_x4,
        &M::extruder_offset_y4,
    }};
    return lines;
}

// 16 * 1,048,576 = 16,777,216 bytes; a file of exactly this size still passes.
constexpr qint64 kMaxCodeFileBytes = 16 << 20;

} // namespace

bool MachineProfile::SetMachineDataDefault(const char* path, std::string* reason)
{
    return readMachineFile(path, true, reason);
}

bool MachineProfile::LoadMachineProfile(const char* path, std::string* reason)
{
    return readMachineFile(path, false, reason);
}

bool MachineProfile::readMachineFile(const char* path, bool intoDefaults, std::string* reason)
{
    const std::string what = intoDefaults ? std::string(path) + " Default profile" : "Mahcine profile";
    const profiles::ProfileReadResult read =
        profiles::readProfileGroupsTelling(path, profiles::machineFileRules(), what, reason);
    if (read.status != profiles::ProfileReadStatus::Ok)
        return false;

    for (size_t i = 0; i < machineCells().size(); ++i) {
        const profiles::ProfileLineNumbers& n = read.groups[i];
        // The visit yields a pointer to the member's real type, so one loop serves all three cell
        // types.
        std::visit([&](auto m) { profiles::storeCell(this->*m, n.v, intoDefaults); }, machineCells()[i]);
    }
    profiles::storeLimits(steps_per_e, read.groups[kStepsLine].lo, read.groups[kStepsLine].hi);
    return true;
}

void MachineProfile::SetMachineDataDefault()
{
    machine_width.defaultValue = 210;
    machine_depth.defaultValue = 200;
    machine_height.defaultValue = 195;
    steps_per_e.defaultValue = 0.0;
    machine_shape.defaultValue = 0;
    machine_center_is_zero.defaultValue = false;
    has_heated_bed.defaultValue = true;
    auto_center.defaultValue = false;
    extruder_count.defaultValue = 0;
    extruder_offset_x1.defaultValue = 0.0;
    extruder_offset_y1.defaultValue = 21.6;
    extruder_offset_x2.defaultValue = 0.0;
    extruder_offset_y2.defaultValue = 0.0;
    extruder_offset_x3.defaultValue = 0.0;
    extruder_offset_y3.defaultValue = 0.0;
    extruder_offset_x4.defaultValue = 0.0;
    extruder_offset_y4.defaultValue = 0.0;
}

void MachineProfile::SetMachineProfileFromDefaultAll()
{
    for (const CellRef& cell : machineCells())
        std::visit([&](auto m) { takeDefault(this->*m); }, cell);
}

// Each line is the rule's key, a space and the value, with the limits added on the steps line. The
// text is complete in memory before the file is touched.
bool MachineProfile::SaveMachineProfile(const char* path)
{
    std::string out;
    for (size_t i = 0; i < machineCells().size(); ++i) {
        out += profiles::machineFileRules()[i].key;
        out += ' ';
        std::visit([&](auto m) { profiles::appendValue(out, this->*m); }, machineCells()[i]);
        if (i == kStepsLine)
            profiles::appendLimits(out, steps_per_e);
        out += '\n';
    }
    return profiles::writeFileAtomically("SaveMachineProfile", path, out);
}

bool MachineProfile::LoadStartEndDefaultCode(const char* path)
{
    // Emptied before the file is opened, so a failed load leaves both texts empty instead of
    // keeping those of an earlier file.
    startCode.clear();
    endCode.clear();
    QFile file(QString::fromUtf8(path));
    QString why;
    if (!profiles::openRegularFile(file, &why)) {
        std::fprintf(stderr, "%s: cannot be opened: %s\n", path, why.toLocal8Bit().constData());
        std::printf("Start_End file loading failure!!\n\n");
        std::fflush(stdout);
        return false;
    }
    std::printf("Start_End file loading complete!!\n\n");
    std::fflush(stdout);
    if (file.size() > kMaxCodeFileBytes) {
        std::fprintf(stderr, "%s: refused: file is too large for start and end code\n", path);
        return false;
    }
    // The extra byte keeps the read bounded even if the file grows after the size check. A failed
    // read gives an empty array, which the start tag test then refuses.
    const QByteArray bytes = file.read(kMaxCodeFileBytes + 1);
    file.close();

    // Lines are the bytes before each "\n"; a last line without one still counts.
    std::vector<QByteArray> lines;
    // For "a\nb" the newline is at 1, giving "a"; the search resumes at 2 and finds none, so the
    // end becomes 3, giving "b", and pos 4 ends the loop. A closing newline adds no empty line.
    int pos = 0;
    while (pos < bytes.size()) {
        int end = bytes.indexOf('\n', pos);
        if (end < 0)
            end = bytes.size();
        lines.push_back(bytes.mid(pos, end - pos));
        pos = end + 1;
    }
    if (lines.empty() || !lines[0].contains(";[START CODE]")) {
        std::printf("check the ;[START CODE] tag!!\n");
        std::fflush(stdout);
        return false;
    }
    size_t i = 1;
    bool tagFound = false;
    for (; i < lines.size(); ++i) {
        if (lines[i].contains(";[END CODE]")) {
            tagFound = true;
            // Steps past the tag line, so it lands in neither text.
            ++i;
            break;
        }
        startCode.append(lines[i].constData(), static_cast<size_t>(lines[i].size()));
        startCode += '\n';
    }
    // Without an end tag, everything after the first line is start code, endCode stays empty and
    // the load still succeeds.
    if (tagFound) {
        for (; i < lines.size(); ++i) {
            endCode.append(lines[i].constData(), static_cast<size_t>(lines[i].size()));
            endCode += '\n';
        }
    }
    return true;
}
