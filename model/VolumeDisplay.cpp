/*
 * Holds and copies a model's display instance for programs that may or may not have a viewer.
 * DisplaySlot owns one instance and asks VolumeDisplay::make for it; make calls the installed
 * factory, or falls back to PlainDisplay, which knows a position but no turn or scale. The factory
 * pointer is the state shared between threads, so it has to be set before the first slot that
 * should use it is built. Copying a slot goes through clone, assigning goes through assign, and
 * the two treat the binding to a zoltVolume differently.
 */
#include "model/VolumeDisplay.h"

#include "model/zoltVolume.h"

#include <atomic>
#include <typeinfo>
#include <cstdio>

namespace {

// The instance of a record nothing has moved: the placement a fresh VboVolume
// has, so files written without the viewer hold the same points.
class PlainDisplay final : public VolumeDisplay {
public:
    PlainDisplay() = default;
    explicit PlainDisplay(const FPoint3& position) : m_position(position) {}

    std::unique_ptr<VolumeDisplay> clone() const override
    {
        // m_volume is left null on purpose: the copy belongs to another record, and bound to the
        // old one it would centre the wrong mesh.
        auto copy = std::make_unique<PlainDisplay>(m_position);
        copy->m_translated = m_translated;
        copy->m_rotated = m_rotated;
        copy->m_scaled = m_scaled;
        return copy;
    }

    void assign(const VolumeDisplay& other) override
    {
        // An instance of another kind offers no position through the interface, so this one then
        // keeps its own while still taking over binding and flags.
        if (const auto* plain = dynamic_cast<const PlainDisplay*>(&other))
            m_position = plain->m_position;
        m_volume = other.volume();
        m_translated = other.isTranslated();
        m_rotated = other.isRotated();
        m_scaled = other.isScaled();
    }

    void setVolume(zoltVolume* model) override
    {
        // Null leaves the earlier binding in place. A model without vertices is bound all the
        // same, with just a message printed.
        if (!model) {
            std::printf("empty model!!\n");
            return;
        }
        m_volume = model;
        if (model->vertices.empty())
            std::printf("empty!!\n");
    }

    zoltVolume* volume() const override { return m_volume; }
    bool isTranslated() const override { return m_translated; }
    bool isRotated() const override { return m_rotated; }
    bool isScaled() const override { return m_scaled; }
    void clearTransformFlags() override { m_translated = m_rotated = m_scaled = false; }

    // Bound to `model`: its points around the centre of their box, in float.
    // Otherwise the points as read. Both moved by the position alone; a turn
    // by the identity adds nothing to a finite point, not even a sign of zero
    // the move would keep.
    std::vector<FPoint3> placedPoints(const zoltVolume& model) const override
    {
        std::vector<FPoint3> out;
        const std::vector<VolumeVertex>& vertices = model.vertices;
        out.reserve(vertices.size());
        float centre[3] = {0.0f, 0.0f, 0.0f};
        // The binding is compared by address, so an equal copy of the bound model is not centred.
        // The empty check guards vertices[0] below.
        if (m_volume == &model && !vertices.empty()) {
            float lo[3], hi[3];
            for (int k = 0; k < 3; ++k)
                lo[k] = hi[k] = float(vertices[0].pointMM[k]);
            for (const VolumeVertex& v : vertices) {
                for (int k = 0; k < 3; ++k) {
                    const float c = float(v.pointMM[k]);
                    if (c < lo[k]) lo[k] = c;
                    if (c > hi[k]) hi[k] = c;
                }
            }
            // With x running from 2 to 10 the centre is 6, so the end points become -4 and 4; a
            // position of 100 then places them at 96 and 104.
            for (int k = 0; k < 3; ++k)
                centre[k] = (lo[k] + hi[k]) * 0.5f;
        }
        for (const VolumeVertex& v : vertices) {
            double p[3];
            for (int k = 0; k < 3; ++k) {
                const float c = m_volume == &model ? float(v.pointMM[k]) - centre[k] : float(v.pointMM[k]);
                // Added even when zero: a -0.0 comes out as 0.0.
                p[k] = double(c) + m_position[k];
            }
            out.emplace_back(p[0], p[1], p[2]);
        }
        return out;
    }

private:
    FPoint3 m_position{0.0, 0.0, 0.0};
    zoltVolume* m_volume = nullptr;
    // The flags start true, so a fresh instance counts as changed until clearTransformFlags is
    // called.
    bool m_translated = true;
    bool m_rotated = true;
    bool m_scaled = true;
};

std::atomic<VolumeDisplay::Factory> g_factory {nullptr};

} // namespace

void VolumeDisplay::setFactory(Factory factory)
{
    // Release here pairs with the acquire in make: a thread that sees the pointer also sees what
    // was written before it was installed.
    g_factory.store(factory, std::memory_order_release);
}

std::unique_ptr<VolumeDisplay> VolumeDisplay::makePlain()
{
    return std::make_unique<PlainDisplay>();
}

std::unique_ptr<VolumeDisplay> VolumeDisplay::makePlainAt(const FPoint3& position)
{
    return std::make_unique<PlainDisplay>(position);
}

std::unique_ptr<VolumeDisplay> VolumeDisplay::make()
{
    // Loaded once into a local, so the null test and the call use the same pointer even if
    // setFactory runs in between.
    const Factory factory = g_factory.load(std::memory_order_acquire);
    return factory ? factory() : makePlain();
}

DisplaySlot::DisplaySlot()
    : m_display(VolumeDisplay::make())
{
}

DisplaySlot::DisplaySlot(const DisplaySlot& other)
    : m_display(other.m_display->clone())
{
}

DisplaySlot& DisplaySlot::operator=(const DisplaySlot& other)
{
    if (this == &other)
        return *this;
    // typeid on the dereferenced instances compares their actual classes. When they differ, the
    // held one is replaced by a clone first, so that assign below works between equal kinds and
    // adds the binding that clone left out.
    if (typeid(*m_display) != typeid(*other.m_display))
        m_display = other.m_display->clone();
    m_display->assign(*other.m_display);
    return *this;
}

DisplaySlot::~DisplaySlot() = default;

void DisplaySlot::replace(std::unique_ptr<VolumeDisplay> display)
{
    // The previous instance is destroyed here, so references taken from get() end with it. Nothing
    // is carried over: binding and flags are those the incoming instance brings.
    m_display = std::move(display);
}
