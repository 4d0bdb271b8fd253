#pragma once
// What the pipeline needs of a model's display instance: its copy rules, its
// binding to the record, the change flags and the placed points. The viewer's
// VboVolume implements it; without the viewer a record holds a plain instance
// that stays where a fresh VboVolume starts (no move, turn or scale).
#include "engine/Geometry.h"

#include <cstdint>
#include <memory>
#include <vector>

class VboVolume;
class zoltVolume;

class VolumeDisplay {
public:
    // Loops over a whole mesh's vertices or faces split over threads from
    // this many elements on; below, waking the threads costs more than it saves.
    static constexpr int64_t kParallelFrom = 16384;

    virtual ~VolumeDisplay() = default;

    // Copy construction: placement kept, no binding, no buffers.
    virtual std::unique_ptr<VolumeDisplay> clone() const = 0;
    // Copy assignment from an instance of the same kind: binding taken over.
    virtual void assign(const VolumeDisplay& other) = 0;

    virtual void setVolume(zoltVolume* model) = 0;
    virtual zoltVolume* volume() const = 0;

    // Whether the model was moved, turned or scaled since the flags were
    // last cleared.
    virtual bool isTranslated() const = 0;
    virtual bool isRotated() const = 0;
    virtual bool isScaled() const = 0;
    virtual void clearTransformFlags() = 0;

    // The vertices of `model` in world millimetres as this instance places
    // them: scaled, turned and moved, in vertex order.
    virtual std::vector<FPoint3> placedPoints(const zoltVolume& model) const = 0;

    // Makes the instances every record starts with. The viewer installs its
    // own before any record is made; until then records get the plain one.
    using Factory = std::unique_ptr<VolumeDisplay> (*)();
    static void setFactory(Factory factory);
    static std::unique_ptr<VolumeDisplay> make();
    // The one records get without a factory.
    static std::unique_ptr<VolumeDisplay> makePlain();
    // A plain one moved by `position` millimetres, neither turned nor scaled:
    // it places its points where a VboVolume at that position does.
    static std::unique_ptr<VolumeDisplay> makePlainAt(const FPoint3& position);
};

// A record's display instance: owned, copied through the instance's own
// rules. A move copies as well, so the source keeps its instance and binding.
class DisplaySlot {
public:
    DisplaySlot();
    DisplaySlot(const DisplaySlot& other);
    DisplaySlot& operator=(const DisplaySlot& other);
    ~DisplaySlot();

    VolumeDisplay& get() { return *m_display; }
    const VolumeDisplay& get() const { return *m_display; }

    // The viewer's instance; defined in viewer/VboVolume.h, where its type is
    // known.
    VboVolume* operator->();
    const VboVolume* operator->() const;
    VboVolume& operator*();
    const VboVolume& operator*() const;

    // Swaps the held instance for another kind, keeping binding and flags.
    void replace(std::unique_ptr<VolumeDisplay> display);

private:
    std::unique_ptr<VolumeDisplay> m_display;
};
