#pragma once
// One model file read on a reading thread while the window's thread stays
// free for drawing and input: the reader and the model records it builds
// live there until the read has ended. The window may walk away from a read
// at any moment (Cancel): the read then ends by itself, however long the
// parser call it is inside, and drops what it built on its own thread, also
// when the walk comes after the models were handed over but not taken;
// nothing of it reaches the window again, nor mixes with a later read.
#include "model/zoltVolume.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class ModelRead : public QObject {
    Q_OBJECT
public:
    enum class Outcome { Running, Read, Failed, OutOfMemory, Abandoned };

    // `path` as the reader takes it: UTF-8 bytes.
    explicit ModelRead(QByteArray path, QObject* parent = nullptr);
    // Abandons a read that still runs; never waits for it.
    ~ModelRead() override;
    ModelRead(const ModelRead&) = delete;
    ModelRead& operator=(const ModelRead&) = delete;

    // Queued on a reading thread that no other read holds.
    void start();
    // Cancel: the reader's stop is set, and the read is left to end by
    // itself; returns at once.
    void abandon();

    Outcome outcome() const;
    // Once ended() came with Read: the models, made for this thread.
    std::vector<zoltVolume> takeModels();
    // Why a Failed read failed, for the user.
    std::string failureReason() const;

    // Starts the first reading thread now, while memory is plentiful: its
    // parallel team cannot start when memory runs short.
    static void prepareThreads();
    // Reads still at work, abandoned ones included. A read asks the stage
    // hold (StageHold::Stage::Read) on its thread at every step it reports.
    static int reading();

signals:
    void maximumChanged(int maximum);
    void progressed(int value);
    void labelChanged(const QString& label);
    // The read has ended; outcome() says how.
    void ended();

private:
    struct Shared;
    static void run(const std::shared_ptr<Shared>& shared, const QByteArray& path);

    std::shared_ptr<Shared> m_shared;
    QByteArray m_path;
    bool m_abandoned = false;
};
