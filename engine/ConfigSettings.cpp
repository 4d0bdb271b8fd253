/*
 * Holds one set of slicing parameters and lets them be written either directly as fields or by key
 * text. Construction fills an index of key and field-pointer pairs while giving each keyed field
 * its default, and the text setter searches that index, ignoring ASCII case, before it tries the
 * four named texts. Because the index points into the record itself, copying transfers values
 * through two parallel indexes and never copies the pointers. Fields without a key are set and
 * copied by hand.
 */
#include "engine/ConfigSettings.h"

#include <array>
#include <cstring>
#include <limits>

namespace {

// Both %d stay in the stored text: the constructor assigns this string as it is and fills in no
// numbers.
const char* const kDefaultStartCode =
    "G21\t;metric values\n"
    "G90\t;absolute positioning\n"
    "M82\t;set extruder to absolute mode\n"
    "M107\t;start with the fan off\n"
    "G28 X0 Y0\t;move X / Y to min endstops\n"
    "G28 Z0\t;move Z to min endstops\n"
    "G1 Z15.0 F%d\t;move the platform down 15mm\n"
    "G92 E0\t;zero the extruded length\n"
    "G1 F200 E3; extrude 3mm of feed stock\n"
    "G92 E0\t;zero the extruded length again\n"
    "G1 F%d\n"
    ";Put printing message on LCD screen\n"
    "M117 Printing...\n";

const char* const kDefaultEndCode =
    "M104 S0\t\t;extruder heater off\n"
    "M140 S0\t\t;heated bed heater off(if you have it)\n"
    "G1 F9000 X0 Y190\t\t;ending process\n";

// Key texts of the extruder offsets, built once; the index keeps pointers into it.
const std::array<std::string, 2 * ConfigSettings::MAX_EXTRUDERS>& extruderOffsetKeys()
{
    // The array must stay where it is, since records keep c_str() pointers into its strings. Being
    // static and returned by reference, it serves every record without moving.
    static const std::array<std::string, 2 * ConfigSettings::MAX_EXTRUDERS> keys = [] {
        std::array<std::string, 2 * ConfigSettings::MAX_EXTRUDERS> k;
        for (int n = 0; n < ConfigSettings::MAX_EXTRUDERS; ++n) {
            // Each extruder takes two neighbouring slots, so n = 3 puts its X key at 6 and its Y
            // key at 7; registerKeys relies on the same layout.
            k[2 * n] = "extruderOffset[" + std::to_string(n) + "].X";
            k[2 * n + 1] = "extruderOffset[" + std::to_string(n) + "].Y";
        }
        return k;
    }();
    return keys;
}

// Only A to Z change. Negative values, which come from bytes above 127, pass through untouched,
// whatever the locale.
inline int lowerAscii(int c)
{
    return (c >= 'A' && c <= 'Z') ? c - 'A' + 'a' : c;
}

inline bool isCSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// atoi-style reading (blanks, sign, digits up to the first other character, none gives 0),
// but independent of the locale and refusing values beyond 32 bits instead of wrapping.
bool parseLeadingInt(const char* text, int32_t& out)
{
    const char* p = text;
    while (isCSpace(*p))
        ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') {
        negative = (*p == '-');
        ++p;
    }
    int64_t value = 0;
    // The negative range reaches one further: "-2147483648" is accepted, while "2147483648" is
    // refused. Widening to 64 bits before negating keeps the minimum representable.
    const int64_t limit = negative ? -static_cast<int64_t>(std::numeric_limits<int32_t>::min())
                                   : static_cast<int64_t>(std::numeric_limits<int32_t>::max());
    for (; *p >= '0' && *p <= '9'; ++p) {
        value = value * 10 + (*p - '0');
        // Testing after every digit keeps value small enough that the next multiplication by ten
        // cannot overflow 64 bits, however long the text is. On refusal out is left unwritten.
        if (value > limit)
            return false;
    }
    out = static_cast<int32_t>(negative ? -value : value);
    return true;
}

} // namespace

int compareNoCase(const char* a, const char* b)
{
    // Bytes count as signed chars, as the ordering of the original texts expects.
    const signed char* pa = reinterpret_cast<const signed char*>(a);
    const signed char* pb = reinterpret_cast<const signed char*>(b);
    while (*pa && *pb) {
        int ca = lowerAscii(*pa);
        int cb = lowerAscii(*pb);
        if (ca != cb)
            return ca - cb;
        ++pa;
        ++pb;
    }
    // At least one text has ended here, so the result is 0 only if both have. "pos" against "posx"
    // gives 0 - 120, placing the shorter first; a following byte above 127 is negative and
    // reverses that order.
    return static_cast<int>(*pa) - static_cast<int>(*pb);
}

ConfigSettings::ConfigSettings()
{
    for (auto& row : matrix)
        for (double& v : row)
            v = 0.0;
    matrix[0][0] = matrix[1][1] = matrix[2][2] = 1.0;

    // This also writes the defaults of all keyed fields, so the constructor itself only sets what
    // has no key.
    registerKeys();

    seamWeights[0] = seamWeights[1] = seamWeights[2] = 0;
    startCode = kDefaultStartCode;
    endCode = kDefaultEndCode;
}

// Delegating first builds an index aimed at this object's own fields; the assignment needs that
// index in place before it can copy through it.
ConfigSettings::ConfigSettings(const ConfigSettings& other)
    : ConfigSettings()
{
    *this = other;
}

ConfigSettings& ConfigSettings::operator=(const ConfigSettings& other)
{
    if (this == &other)
        return *this;
    // Both indexes list the same keys in the same order; each addresses its own record.
    for (size_t i = 0; i < settingIndex.size(); ++i)
        *settingIndex[i].field = *other.settingIndex[i].field;
    // From here on come the fields that no key reaches. A new field without a key has to be added
    // to this part, or copies will silently keep their old value.
    for (int i = 0; i < 3; ++i)
        seamWeights[i] = other.seamWeights[i];
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            matrix[r][c] = other.matrix[r][c];
    imageText = other.imageText;
    emailText = other.emailText;
    startCode = other.startCode;
    endCode = other.endCode;
    preSwitchExtruderCode = other.preSwitchExtruderCode;
    postSwitchExtruderCode = other.postSwitchExtruderCode;
    machineWidth = other.machineWidth;
    machineDepth = other.machineDepth;
    machineHeight = other.machineHeight;
    machineCenterIsZero = other.machineCenterIsZero;
    return *this;
}

// Only the key's pointer is stored, so its text must outlive the record. String literals and the
// static offset keys meet this.
void ConfigSettings::registerSetting(const char* key, int32_t* field, int32_t defaultValue)
{
    settingIndex.push_back(SettingIndexEntry{key, field});
    *field = defaultValue;
}

void ConfigSettings::registerKeys()
{
    settingIndex.clear();
    settingIndex.reserve(KEY_COUNT);
// The macro turns the field's name into its key text, so renaming a field also changes the key
// that setSetting accepts.
#define REG(name, value) registerSetting(#name, &name, value)
    REG(material, 0);
    REG(print_temperature, 200);
    REG(layerThickness, 300);
    REG(initialLayerThickness, 300);
    REG(filamentDiameter, 2890);
    REG(filamentFlow, 100);
    REG(layer0extrusionWidth, 600);
    REG(extrusionWidth, 400);
    REG(insetCount, 2);
    REG(downSkinCount, 6);
    REG(upSkinCount, 6);
    REG(skirtDistance, 6000);
    REG(skirtLineCount, 1);
    REG(skirtMinLength, 0);
    REG(initialSpeedupLayers, 4);
    REG(initialLayerSpeed, 20);
    REG(printSpeed, 50);
    REG(inset0Speed, 50);
    REG(insetXSpeed, 50);
    REG(moveSpeed, 150);
    REG(fanFullOnLayerNr, 2);
    // Reads a field registered earlier, so the order matters: 400 * 100 / 20 gives 2000. Later
    // changes to extrusionWidth do not update it.
    REG(sparseInfillLineDistance, extrusionWidth * 100 / 20);
    REG(infillOverlap, 15);
    REG(infillSpeed, 50);
    REG(infillPattern, 0);
    REG(skinSpeed, 50);
    REG(supportType, 0);
    REG(supportAngle, 45);
    REG(supportEverywhere, 1);
    // Starts from the value just computed, 2000, and must therefore stay below that registration;
    // afterwards the two fields are independent.
    REG(supportLineDistance, sparseInfillLineDistance);
    REG(supportXYDistance, 100);
    REG(supportZDistance, 150);
    REG(supportExtruder, -1);
    REG(retractionAmount, 4500);
    REG(retractionAmountPrime, 0);
    REG(retractionSpeed, 45);
    REG(retractionAmountExtruderSwitch, 14500);
    REG(retractionMinimalDistance, 1500);
    REG(minimalExtrusionBeforeRetraction, 100);
    REG(retractionZHop, 0);
    REG(preretration0Length, 0);
    REG(preretrationXLength, 0);
    REG(overmoving0Length, 0);
    REG(overmovingXLength, 0);
    REG(preretration0FilamentLength, 0);
    REG(preretrationXFilamentLength, 0);
    REG(enableCombing, 1);
    REG(enableOozeShield, 0);
    REG(wipeTowerSize, 0);
    REG(multiVolumeOverlap, 0);
    // The first key of each position coordinate stores nothing; its second key sets the default.
    settingIndex.push_back(SettingIndexEntry{"objectPosition.X", &objectPosition.X});
    // Both names address the same field, so setting either one overwrites the other's value.
    registerSetting("posx", &objectPosition.X, 0);
    settingIndex.push_back(SettingIndexEntry{"objectPosition.Y", &objectPosition.Y});
    registerSetting("posy", &objectPosition.Y, 0);
    REG(objectSink, 0);
    REG(autoCenter, 0);
    REG(raftMargin, 4000);
    REG(raftLineSpacing, 1000);
    REG(raftBaseThickness, 1000);
    REG(raftBaseLinewidth, 10);
    REG(raftInterfaceThickness, 0);
    REG(raftInterfaceLinewidth, 0);
    REG(raftInterfaceLineSpacing, 0);
    REG(raftAirGap, 0);
    REG(raftAirGapLayer0, 0);
    REG(raftBaseSpeed, 0);
    REG(raftFanSpeed, 0);
    REG(raftSurfaceThickness, 0);
    REG(raftSurfaceLinewidth, 0);
    REG(raftSurfaceLineSpacing, 0);
    REG(raftSurfaceLayers, 0);
    REG(raftSurfaceSpeed, 0);
    REG(raftInset, 1);
    REG(raftInsetOffset, 500);
    REG(raftTemperatureControl, 1);
    REG(raftIncline, 0);
    REG(retractionWithComb, 0);
    REG(minimalLayerTime, 5);
    REG(minimalFeedrate, 10);
    REG(coolHeadLift, 0);
    REG(fanSpeedMin, 100);
    REG(fanSpeedMax, 100);
    REG(fixHorrible, 0);
    REG(spiralizeMode, 0);
    REG(simpleMode, 0);
    REG(gcodeFlavor, 0);
#undef REG
    const auto& offsetKeys = extruderOffsetKeys();
    for (int n = 0; n < MAX_EXTRUDERS; ++n) {
        registerSetting(offsetKeys[2 * n].c_str(), &extruderOffset[n].X, 0);
        registerSetting(offsetKeys[2 * n + 1].c_str(), &extruderOffset[n].Y, 0);
    }
}

bool ConfigSettings::setSetting(const char* key, const char* value)
{
    if (!key || !value)
        return false;
    // A linear search in registration order. Integer keys are tried before the named texts, and a
    // matching key ends the search even when its number is refused.
    for (const SettingIndexEntry& entry : settingIndex) {
        if (compareNoCase(key, entry.key) == 0) {
            int32_t parsed = 0;
            // Parsing into a local first keeps the field intact on failure. Trailing characters
            // are ignored, so "60mm" stores 60, "0.4" stores 0, and text without leading digits
            // stores 0 and still succeeds.
            if (!parseLeadingInt(value, parsed))
                return false;
            *entry.field = parsed;
            return true;
        }
    }
    struct NamedText {
        const char* name;
        std::string* text;
    };
    const NamedText texts[] = {
        {"startCode", &startCode},
        {"endCode", &endCode},
        {"preSwitchExtruderCode", &preSwitchExtruderCode},
        {"postSwitchExtruderCode", &postSwitchExtruderCode},
    };
    // These values are taken whole, with no parsing or trimming, so an empty value clears the
    // text.
    for (const NamedText& t : texts) {
        if (compareNoCase(key, t.name) == 0) {
            *t.text = value;
            return true;
        }
    }
    return false;
}

bool ConfigSettings::readSettings()
{
    return readSettings("default.cfg");
}

bool ConfigSettings::readSettings(const char* /*path*/)
{
    // Settings come from the profiles; no file is read here.
    return true;
}
