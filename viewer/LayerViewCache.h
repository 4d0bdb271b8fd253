#pragma once
// The picture of the layer view up to its last lower layer (plate, grid and
// every lower layer, colour, depth and stencil), kept while the camera, the
// view size, the plate and the layer store stay as they were. Drawing a
// thousand lower layers on the software renderer costs far more than copying
// the picture back; moving the layer slider up only adds the layers that
// became lower.
#include <QOpenGLFramebufferObject>
#include <QSize>
#include <array>
#include <memory>

class LayerViewCache {
public:
    // Everything the kept picture depends on besides the lower layer count.
    struct Key {
        std::array<double, 16> projection {};
        std::array<double, 16> modelView {};
        std::array<int, 4> viewport {};
        std::array<float, 16> scene {}; // plate, grid, background, path offset, drawn extras
        unsigned long long layerStamp = 0;
        bool operator==(const Key& o) const;
    };

    // Key of the current GL matrices and viewport with the caller's scene values.
    static Key current(const std::array<float, 16>& scene, unsigned long long layerStamp);

    // Lower layers the kept picture holds for key, or -1 when it holds none for it.
    int heldFor(const Key& key, const QSize& size) const;
    // Copies the kept picture into the framebuffer target.
    bool restore(unsigned target);
    // Keeps the picture of framebuffer source as holding lowerCount lower layers.
    void store(const Key& key, int lowerCount, unsigned source, const QSize& size);
    void clear();

private:
    std::unique_ptr<QOpenGLFramebufferObject> m_buffer;
    Key m_key;
    int m_lower = -1;
    bool m_refused = false;
};
