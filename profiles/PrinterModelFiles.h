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
    // The user's recent profile of the model: read into the values when it is
    // taken (as `loadUserSliceProfile` takes a file), and then `profileFile` is
    // not read. Empty: none.
    QString recentProfileFile;
    // The support type survives `profileFile` (an easy-mode preset keeps the user's choice).
    bool keepSupport = false;

    // The model's folder inside the program's shipped "profile" folder.
    static PrinterModelFiles shipped(const QString& model);
    QString filePath(const QString& name) const;
    // The default slicing profile file of a material code (0 PLA .. 4 HIPS) in
    // the model's folder; empty for another code.
    QString materialFile(int material) const;
};

// Reads a slicing profile file the user keeps or picks (the recent profile, an
// import, a file given to the bench) into `profile`'s values and limits. The
// file is taken only when it keeps the rules of a profile file, whichever
// printer model or material wrote it; otherwise `profile` is unchanged and
// `reason` gets a short text saying why.
bool loadUserSliceProfile(const QString& path, SliceProfile* profile, QString* reason = nullptr);

// Moves a refused file out of the way of the next write, to its name plus
// ".bad", or ".bad.1", ".bad.2" ... when those are taken (an older one is never
// replaced), so the user keeps it. Returns the new name; empty when it cannot be moved.
QString setAsideRefusedFile(const QString& path);

// Reads into copies and hands them over only when every file was read, so a
// missing or refused file leaves `machine` and `profile` as they were. On
// failure `failedFile` (when given) names the file that could not be read.
// `profile` may be null when `files.profileFile` and `files.recentProfileFile` are empty.
// A recent profile that exists but is refused is passed over for `profileFile`;
// `recentRefused` (when given) then gets the reason, else it is emptied.
bool loadPrinterModelFiles(const PrinterModelFiles& files, MachineProfile* machine, SliceProfile* profile,
                           QString* failedFile = nullptr, QString* recentRefused = nullptr);
