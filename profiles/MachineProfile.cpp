#include "profiles/MachineProfile.h"

#include "engine/TextFormat.h"
#include "profiles/ProfileFileReader.h"

#include <QFile>
#include <array>
#include <cstdio>
#include <variant>
#include <vector>

namespace {

using CellRef = std::variant<ProfileDataD MachineProfile::*, ProfileDataI MachineProfile::*, ProfileDataB MachineProfile::*>;

struct MachineLine {
    CellRef cell;
    const char* key;
};

constexpr int kMachineLines = 17;
constexpr int kStepsLine = 3; // index of the one line that carries limits

// The 17 file lines in file order.
const std::array<MachineLine, kMachineLines>& machineLines()
{
    using M = MachineProfile;
    static const std::array<MachineLine, kMachineLines> lines = {{
        {&M::machine_width, "machine_width(mm):"},
        {&M::machine_depth, "machine_depth(mm):"},
        {&M::machine_height, "machine_height(mm):"},
        {&M::steps_per_e, "steps_per_e(mm):"},
        {&M::machine_shape, "machine_shape:"},
        {&M::machine_center_is_zero, "machine_center_is_zero(0=False,1=True):"},
        {&M::has_heated_bed, "has_heated_bed(0=False,1=True):"},
        {&M::auto_center, "auto_center(0=False,1=True):"},
        {&M::extruder_count, "extruder_count:"},
        {&M::extruder_offset_x1, "extruder_offset_x1(mm):"},
        {&M::extruder_offset_y1, "extruder_offset_y1(mm):"},
        {&M::extruder_offset_x2, "extruder_offset_x2(mm):"},
        {&M::extruder_offset_y2, "extruder_offset_y2(mm):"},
        {&M::extruder_offset_x3, "extruder_offset_x3(mm):"},
        {&M::extruder_offset_y3, "extruder_offset_y3(mm):"},
        {&M::extruder_offset_x4, "extruder_offset_x4(mm):"},
        {&M::extruder_offset_y4, "extruder_offset_y4(mm):"},
    }};
    return lines;
}

constexpr qint64 kMaxCodeFileBytes = 16 << 20;

const std::vector<profiles::ProfileLineRule>& lineRules()
{
    static const std::vector<profiles::ProfileLineRule> rules = [] {
        std::vector<profiles::ProfileLineRule> v;
        for (size_t i = 0; i < machineLines().size(); ++i)
            v.push_back({machineLines()[i].key, i == kStepsLine});
        return v;
    }();
    return rules;
}

// The bed sizes in whole millimetres: a bed of no size draws as a line and places
// nothing; no printer of the family comes near the upper bound.
constexpr int kMaxMachineSize = 2000;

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
    profiles::ProfileReadResult read = profiles::readProfileGroups(QString::fromUtf8(path), lineRules());
    for (size_t i = 0; read.status == profiles::ProfileReadStatus::Ok && i < machineLines().size(); ++i) {
        if (std::holds_alternative<ProfileDataI MachineProfile::*>(machineLines()[i].cell)
            && !profiles::fitsInt32(read.groups[i].v)) {
            read.status = profiles::ProfileReadStatus::Corrupt;
            read.reason = engine::strprintf("line %zu: number out of range for \"%s\"", i + 1, machineLines()[i].key);
        }
    }
    // Width, depth and height: the first three lines.
    for (size_t i = 0; read.status == profiles::ProfileReadStatus::Ok && i < 3; ++i) {
        const int32_t size = static_cast<int32_t>(read.groups[i].v);
        if (size <= 0 || size > kMaxMachineSize) {
            read.status = profiles::ProfileReadStatus::Corrupt;
            std::string key = machineLines()[i].key;
            key.pop_back();
            read.reason = engine::strprintf("%s %g lies outside 1 to %d", key.c_str(), read.groups[i].v,
                                            kMaxMachineSize);
        }
    }
    if (read.status != profiles::ProfileReadStatus::Ok) {
        if (read.status == profiles::ProfileReadStatus::Corrupt)
            std::fprintf(stderr, "%s: refused: %s\n", path, read.reason.c_str());
        if (reason)
            *reason = read.reason;
        if (intoDefaults)
            std::printf("%s Default profile loading failure!!\n\n", path);
        else
            std::printf("Mahcine profile loading failure!!\n\n");
        std::fflush(stdout);
        return false;
    }
    if (intoDefaults)
        std::printf("%s Default profile loading complete!!\n\n", path);
    else
        std::printf("Mahcine profile loading complete!!\n\n");
    std::fflush(stdout);

    for (size_t i = 0; i < machineLines().size(); ++i) {
        const profiles::ProfileLineNumbers& n = read.groups[i];
        std::visit([&](auto m) { profiles::storeCell(this->*m, n.v, intoDefaults); }, machineLines()[i].cell);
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
    for (const MachineLine& line : machineLines())
        std::visit([&](auto m) { takeDefault(this->*m); }, line.cell);
}

bool MachineProfile::SaveMachineProfile(const char* path)
{
    std::string out;
    for (size_t i = 0; i < machineLines().size(); ++i) {
        out += machineLines()[i].key;
        out += ' ';
        std::visit([&](auto m) { profiles::appendValue(out, this->*m); }, machineLines()[i].cell);
        if (i == kStepsLine)
            profiles::appendLimits(out, steps_per_e);
        out += '\n';
    }
    return profiles::writeFileAtomically("SaveMachineProfile", path, out);
}

bool MachineProfile::LoadStartEndDefaultCode(const char* path)
{
    startCode.clear();
    endCode.clear();
    QFile file(QString::fromUtf8(path));
    if (!file.open(QIODevice::ReadOnly)) {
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
    const QByteArray bytes = file.read(kMaxCodeFileBytes + 1);
    file.close();

    // Lines are the bytes before each "\n"; a last line without one still counts.
    std::vector<QByteArray> lines;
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
            ++i;
            break;
        }
        startCode.append(lines[i].constData(), static_cast<size_t>(lines[i].size()));
        startCode += '\n';
    }
    if (tagFound) {
        for (; i < lines.size(); ++i) {
            endCode.append(lines[i].constData(), static_cast<size_t>(lines[i].size()));
            endCode += '\n';
        }
    }
    return true;
}
