#pragma once
// The final G-code file: settings block, header lines, start code, body, end code.
// Functions of their inputs, so the window's slicing run, the benchmark and the
// tests assemble the same bytes.
#include "engine/Geometry.h"
#include "profiles/FilePlace.h"

#include <QString>
#include <atomic>
#include <string>

class SliceProfile;
class ConfigSettings;

// The version line and the 68 settings lines, in their fixed order and wording.
std::string currentProfileOutput(SliceProfile profile);

// The ";FILENAME[i/n] ..." lines for a model or G-code path; empty when the file
// name has no extension.
std::string encodeFilepath(const QString& path);

// The name of the material index 0 to 4 (PLA, ABS, WOOD, PETG, HIPS); empty for any other index.
QString materialName(int filamentMaterial);
// Grams per cubic millimetre of the material index 0 to 4; 0 for any other index.
float materialDensity(int filamentMaterial);
// Mass in grams of a filament length in millimetres, rounded through float as the header shows it.
float filamentMass(double filamentMillimetres, int filamentMaterial);

// Everything the header needs, read at the moment of assembly.
struct GCodeFileInputs {
    std::string settingsBlock;     // currentProfileOutput of a profile copy
    std::string imageText;         // converted settings' texts, written verbatim
    std::string emailText;
    std::string startCode;
    std::string endCode;
    QString currentFilePath;       // model or G-code file opened last
    QString printerModel;          // "KV410" ... "KV630"
    double totalPrintTime = 0;     // seconds, from the exporter
    double filamentUsed = 0;       // millimetres of filament, extruder 0
    Point3 plateSize{0, 0, 0};     // micrometres
    int filamentMaterial = 0;      // profile cell: picks the density
    int material = 0;              // engine setting: picks the material line
    int platformAdhesion = 0;      // 2 is raft
    int raftSurfaceLayers = 0;

    // Fills the profile- and settings-derived members.
    void takeProfile(const SliceProfile& profile, const ConfigSettings& settings);
};

// Header pieces from the printer model line up to the raft-layer line (no line
// feed at its end, the start code supplies it).
std::string headerSummary(const GCodeFileInputs& in);

// Writes settings block, image, file name, header summary, start code, the body
// file copied whole and the end code to finalPath through a temporary file.
// False, with a reason in error, when the body cannot be read or the final file
// cannot be written whole, or when stop (set from any thread) is seen before
// the file is put in place; finalPath is then left as it was.
bool assembleGCodeFile(const GCodeFileInputs& in, const QString& bodyPath, const QString& finalPath,
                       QString* error = nullptr, const std::atomic<bool>* stop = nullptr);
// The same into a place fixed earlier, when the output was checked.
bool assembleGCodeFile(const GCodeFileInputs& in, const QString& bodyPath, const FilePlace& finalPlace,
                       QString* error = nullptr, const std::atomic<bool>* stop = nullptr);
