// AMF, ASCII PLY and ASCII STL writers. Each file is written under a
// temporary name and renamed only when all of it was written.
#include "model/ModelIO.h"
#include "model/StlWriter.h"

#include "engine/TextFormat.h"
#include "profiles/SafeFileWriter.h"

#include <algorithm>

namespace {

// Gathers text in memory and passes it to the file in large pieces. Writers append through text(),
// call flushIfLarge() after each item, and end with commit(), whose result is the only report of a
// failure on the way.
class WholeFile {
public:
    // m_file is built from m_path, so m_path has to stay declared before it. A null path becomes
    // an empty one, which leaves m_ok false: text is then gathered and dropped, and commit()
    // returns false.
    explicit WholeFile(const char* path)
        : m_path(path ? path : "")
        , m_file(QString::fromUtf8(m_path.c_str()))
    {
        m_ok = !m_path.empty() && m_file.open();
        // The room above the flush limit lets the item that crosses it fit without the buffer
        // growing.
        m_text.reserve(kFlushAt + 4096);
    }

    // The reference stays good across flushes, since flush() empties this same string and never
    // replaces it.
    std::string& text() { return m_text; }

    // Hands the text gathered so far to the file once it is large.
    void flushIfLarge()
    {
        if (m_text.size() >= kFlushAt)
            flush();
    }

    bool commit()
    {
        // The last piece is usually below the limit, so it is still in memory here.
        flush();
        if (m_ok && m_file.commit())
            return true;
        m_file.cancel();
        std::fprintf(stderr, "writing %s failed: %s\n", m_path.c_str(), m_file.errorString().toLocal8Bit().constData());
        return false;
    }

private:
    static constexpr size_t kFlushAt = 1 << 20;

    void flush()
    {
        // After one failed write m_ok stays false and later text is skipped. The buffer is emptied
        // all the same, so a full disk does not make memory grow with the model.
        if (m_ok && !m_text.empty())
            m_ok = m_file.write(m_text);
        m_text.clear();
    }

    std::string m_path;
    SafeFileWriter m_file;
    std::string m_text;
    bool m_ok = false;
};

void appendCoordinateLine(std::string& out, const char* indent, char axis, double value)
{
    out += indent;
    out += '<';
    out += axis;
    out += '>';
    engine::appendFixed(out, value, 6);
    out += "</";
    out += axis;
    out += ">\n";
}

// Corner k runs from 0 to 2 and gives the tags v1 to v3.
void appendCorner(std::string& out, int k, int32_t index)
{
    out += "          <v";
    out += char('1' + k);
    out += '>';
    engine::appendInt(out, index);
    out += "</v";
    out += char('1' + k);
    out += ">\n";
}

bool facesInTable(const zoltVolume& model, const VolumeFace& f)
{
    const int64_t n = int64_t(model.vertices.size());
    return f.vertexIndex[0] >= 0 && f.vertexIndex[0] < n && f.vertexIndex[1] >= 0 && f.vertexIndex[1] < n
        && f.vertexIndex[2] >= 0 && f.vertexIndex[2] < n;
}

} // namespace

bool ModelIO::writeVolumeAMF(const char* path, const std::list<zoltVolume>& models)
{
    WholeFile file(path);
    std::string& out = file.text();
    out += "<?xml version=\"1.0\"?>\n<amf>\n";
    // Shared by all objects: a colour's position here is its material id, so ids run on from one
    // object to the next. The materials themselves are written after the last object.
    std::vector<ModelColor> colours;
    for (const zoltVolume& model : models) {
        out += "  <object>\n    <mesh>\n      <vertices>\n";
        // Triangles refer to these points by position, so they must come in the order of the
        // model's vertices.
        for (const FPoint3& w : model.vbo.get().placedPoints(model)) {
            out += "        <vertex>\n          <coordinates>\n";
            appendCoordinateLine(out, "            ", 'x', w.x);
            appendCoordinateLine(out, "            ", 'y', w.y);
            appendCoordinateLine(out, "            ", 'z', w.z);
            out += "          </coordinates>\n        </vertex>\n";
            file.flushIfLarge();
        }
        out += "      </vertices>\n";

        // Faces left outside every region still go into the last one.
        std::vector<VolumeMaterial> regions = model.materials;
        // A model without materials gets one default region, so its faces are still written.
        if (regions.empty())
            regions.emplace_back();
        regions.back().faceEnd = int32_t(model.faces.size());
        size_t begin = 0;
        for (const VolumeMaterial& region : regions) {
            // Keeps regions in order and without overlap. With 10 faces and ends 4, 2, 7, the last
            // end has become 10 and the ranges are 0-4, an empty 4-4, and 4-10. A negative end
            // counts as 0, and begin never passes the face count, which std::clamp needs.
            const size_t end = std::clamp<size_t>(size_t(std::max(region.faceEnd, 0)), begin, model.faces.size());
            if (region.materialId != -1) {
                out += "      <volume materialid = \"";
                // The size before the push is the index the colour is about to get.
                engine::appendInt(out, int64_t(colours.size()));
                out += "\">\n";
                colours.push_back(region.color);
            } else {
                out += "      <volume>\n";
            }
            for (size_t f = begin; f < end; ++f) {
                out += "        <triangle>\n";
                for (int k = 0; k < 3; ++k)
                    appendCorner(out, k, model.faces[f].vertexIndex[k]);
                out += "        </triangle>\n";
                file.flushIfLarge();
            }
            out += "      </volume>\n";
            begin = end;
        }
        out += "    </mesh>\n  </object>\n";
    }
    for (size_t j = 0; j < colours.size(); ++j) {
        out += "  <material id= \"";
        engine::appendInt(out, int64_t(j));
        out += "\">\n    <color><r>";
        engine::appendFixed(out, colours[j].redF(), 6);
        out += "</r><g>";
        engine::appendFixed(out, colours[j].greenF(), 6);
        out += "</g><b>";
        engine::appendFixed(out, colours[j].blueF(), 6);
        out += "</b></color>\n  </material>\n";
    }
    out += "</amf>\n";
    return file.commit();
}

// The header announces the vertex and face counts before any record, so no face may be skipped
// here; indices are written as they stand.
bool ModelIO::writeVolumePly(const char* path, const zoltVolume& model)
{
    WholeFile file(path);
    std::string& out = file.text();
    out += "ply\nformat ascii 1.0\ncomment VCGLIB generated\nelement vertex ";
    engine::appendInt(out, int64_t(model.vertices.size()));
    out += "\nproperty float x\nproperty float y\nproperty float z\nelement face ";
    engine::appendInt(out, int64_t(model.faces.size()));
    out += "\nproperty list uchar int vertex_indices\nend_header\n";
    for (const VolumeVertex& v : model.vertices) {
        stlwriter::appendTriple(out, v.pointMM.x, v.pointMM.y, v.pointMM.z);
        file.flushIfLarge();
    }
    for (const VolumeFace& f : model.faces) {
        out += "3";
        for (int32_t idx : f.vertexIndex) {
            out += ' ';
            engine::appendInt(out, idx);
        }
        out += '\n';
        file.flushIfLarge();
    }
    return file.commit();
}

bool ModelIO::writeVolumeSTL(const char* path, const zoltVolume& model)
{
    WholeFile file(path);
    std::string& out = file.text();
    const std::string name = path ? path : "";
    stlwriter::appendSolidBegin(out, name);
    for (const VolumeFace& f : model.faces) {
        // Skipping is possible because ASCII STL states no facet count that would have to match.
        if (!facesInTable(model, f))
            continue; // a broken index has no corner to write
        stlwriter::appendFacet(out, model.vertices[f.vertexIndex[0]].pointMM, model.vertices[f.vertexIndex[1]].pointMM,
                               model.vertices[f.vertexIndex[2]].pointMM);
        file.flushIfLarge();
    }
    stlwriter::appendSolidEnd(out, name);
    return file.commit();
}
