#pragma once
// One printer model's shipped files, read together: its start/end code, its
// machine settings and, when asked, one slicing profile file of its folder.
// The bench, the window and the printer settings dialog switch models through it.
#include <QString>

class MachineProfile;
class SliceProfile;

struct PrinterModelFiles {
    QString model;         // folder name, e.g. "KV410"; becomes the machine's model code
    QString folder;        // the model's folder, with or without a trailing "/"
    QString profileFile;   // a slicing profile file whose numbers become defaults and values; empty: none
    // The user's recent profile of the model: read into the values when it can be
    // read, and then `profileFile` is not read. Empty: none.
    QString recentProfileFile;
    // The support type survives `profileFile` (an easy-mode preset keeps the user's choice).
    bool keepSupport = false;

    // The model's folder inside the program's shipped "profile" folder.
    static PrinterModelFiles shipped(const QString& model);
    QString filePath(const QString& name) const;
};

// Reads into copies and hands them over only when every file was read, so a
// missing or refused file leaves `machine` and `profile` as they were. On
// failure `failedFile` (when given) names the file that could not be read.
// `profile` may be null when `files.profileFile` and `files.recentProfileFile` are empty.
bool loadPrinterModelFiles(const PrinterModelFiles& files, MachineProfile* machine, SliceProfile* profile,
                           QString* failedFile = nullptr);
