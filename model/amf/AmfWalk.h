// What one walk over an AMF text gathers before any model is made: each
// object's points and triangles as written, its volumes, and the materials.
#pragma once

#include "model/HugePages.h"
#include "model/ModelIO.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <string>
#include <type_traits>
#include <vector>

namespace amf {

constexpr int64_t kUnset = std::numeric_limits<int64_t>::min();
constexpr int64_t kNoIndex = kUnset + 1;   // a corner that is no number
constexpr int64_t kBeyondAll = kUnset + 2; // a number past any vertex count

// A table filled front to back in blocks that never move: growing copies
// nothing. A full block is one huge page, faulted in with one call: left to
// the walk's first writes, page after fresh page costs a fault each. The
// first block grows as a vector does from a few entries, so a file of many
// small objects takes little room: at 256 entries each, a hundred thousand
// one-triangle objects held over a gigabyte.
// A block that cannot be had throws std::bad_alloc.
template <class T>
class BlockTable {
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);
    static constexpr size_t kBlockBytes = size_t(2) << 20;
    static constexpr size_t kFirstRoom = 4;

public:
    static constexpr size_t kBlock = kBlockBytes / sizeof(T);

    size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    T& operator[](size_t i) { return m_blocks[i / kBlock].get()[i % kBlock]; }
    const T& operator[](size_t i) const { return m_blocks[i / kBlock].get()[i % kBlock]; }
    T& back() { return (*this)[m_size - 1]; }

    void push_back(const T& value)
    {
        if (m_size == m_room)
            makeRoom();
        new (&(*this)[m_size]) T(value);
        ++m_size;
    }

    template <class Visit>
    void forEach(Visit&& visit) const
    {
        for (size_t b = 0; b * kBlock < m_size; ++b) {
            const T* block = m_blocks[b].get();
            const size_t n = std::min(kBlock, m_size - b * kBlock);
            for (size_t i = 0; i < n; ++i)
                visit(block[i]);
        }
    }

    void release()
    {
        m_blocks.clear();
        m_blocks.shrink_to_fit();
        m_size = m_room = 0;
    }

private:
    // Full blocks on a huge page's bounds, smaller ones as they come.
    struct Free {
        bool whole = false;
        void operator()(T* p) const
        {
            if (whole)
                ::operator delete(p, std::align_val_t(kBlockBytes));
            else
                ::operator delete(p);
        }
    };
    using Block = std::unique_ptr<T, Free>;

    static Block allocate(size_t count)
    {
        const bool whole = count == kBlock;
        // A whole block takes the huge page whole, or it holds none.
        const size_t bytes = whole ? kBlockBytes : count * sizeof(T);
        Block block(static_cast<T*>(whole ? ::operator new(bytes, std::align_val_t(kBlockBytes)) : ::operator new(bytes)),
                    Free {whole});
        adviseHugePages(block.get(), bytes);
        populatePagesAtOnce(block.get(), bytes);
        return block;
    }

    void makeRoom()
    {
        if (m_room >= kBlock) {
            m_blocks.push_back(allocate(kBlock));
            m_room += kBlock;
            return;
        }
        const size_t room = std::min(kBlock, std::max<size_t>(kFirstRoom, 2 * m_room));
        Block grown = allocate(room);
        if (m_size > 0)
            std::memcpy(static_cast<void*>(grown.get()), m_blocks[0].get(), m_size * sizeof(T));
        if (m_blocks.empty())
            m_blocks.push_back(std::move(grown));
        else
            m_blocks[0] = std::move(grown);
        m_room = room;
    }

    std::vector<Block> m_blocks;
    size_t m_size = 0;
    size_t m_room = 0;
};

} // namespace amf

struct ModelIO::AmfWalk {
    struct Volume {
        int materialId = -1;
        ModelColor color; // invalid until the file gives one
        size_t faceEnd = 0;
    };
    struct Object {
        amf::BlockTable<FPoint3> points;
        amf::BlockTable<std::array<int64_t, 3>> triangles;
        std::vector<Volume> volumes;
        ModelColor color;
        std::string badCorner; // the first corner that is no index, as written
    };
    struct Material {
        bool hasId = false;
        int id = 0;
        ModelColor color = ModelColor(0, 0, 0, 255);
    };
    std::vector<Object> objects;
    std::vector<Material> materials;
    double millimetresPerUnit = 1.0; // from the root's unit
};
