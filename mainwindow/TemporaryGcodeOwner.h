#pragma once
// Which running instance owns the temporary G-code files in the data
// folder. Each instance holds a lock (flock) on "<base>.lock" beside its
// "<base>.tempGcod" and "<base>.tempGcod2", <base> being its start time and
// process number; the kernel lets the lock go however the process ends. A
// start removes the files of every other base whose lock nobody holds: what
// a killed run left. A running instance's files, other names and other
// folders stay.
#include <QString>

class TemporaryGcodeOwner {
public:
    // Takes the lock of `base` in `folder` (a path ending in '/'). Where it
    // cannot be taken (a folder that cannot be written) the instance runs
    // unlocked: its files then stay while its process lives.
    TemporaryGcodeOwner(QString folder, QString base);
    // Removes the lock's file, then lets the lock go.
    ~TemporaryGcodeOwner();
    TemporaryGcodeOwner(const TemporaryGcodeOwner&) = delete;
    TemporaryGcodeOwner& operator=(const TemporaryGcodeOwner&) = delete;

    bool locked() const { return m_fd >= 0; }
    QString lockPath() const { return m_folder + m_base + ".lock"; }

    // Removes from `folder` the ".tempGcod", ".tempGcod2" and ".lock" files
    // of every base but `ownBase` whose owner has gone: its lock is held by
    // nobody or, for files without a lock (an older version's), its process
    // is no longer running. Regular files only. Returns how many went.
    static int removeLeftovers(const QString& folder, const QString& ownBase);

private:
    QString m_folder;
    QString m_base;
    int m_fd = -1;
};
