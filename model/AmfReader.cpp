// AMF, plain XML or zipped. The text passes through "result.txt" in the data
// folder; each object becomes one model and each volume one material record.
#include "model/ModelIO.h"
#include "model/TextNumbers.h"

#include "profiles/PathFinder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <minizip/unzip.h>
#include <sys/stat.h>
#include <tinyxml.h>

namespace {

// TinyXML parses and frees elements recursively: nesting deeper than any AMF
// file needs is refused before it can exhaust the stack.
constexpr int kDeepestNesting = 256;
// Larger text than this would not fit in memory once parsed.
constexpr int64_t kLargestText = int64_t(2) << 30;
constexpr int64_t kUnset = std::numeric_limits<int64_t>::min();

struct FileCloser {
    void operator()(FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<FILE, FileCloser>;

// The deepest element nesting of an XML text, counted up to limit + 1.
int nestingDepth(const std::string& text, int limit)
{
    int depth = 0;
    int deepest = 0;
    const size_t n = text.size();
    auto skipTo = [&](size_t from, const char* end) {
        const size_t at = text.find(end, from);
        return at == std::string::npos ? n : at + std::strlen(end);
    };
    size_t i = 0;
    while (i < n && deepest <= limit) {
        i = text.find('<', i);
        if (i == std::string::npos)
            break;
        if (text.compare(i, 4, "<!--") == 0) {
            i = skipTo(i + 4, "-->");
        } else if (text.compare(i, 9, "<![CDATA[") == 0) {
            i = skipTo(i + 9, "]]>");
        } else if (i + 1 < n && (text[i + 1] == '?' || text[i + 1] == '!')) {
            i = skipTo(i + 2, ">");
        } else if (i + 1 < n && text[i + 1] == '/') {
            depth = depth > 0 ? depth - 1 : 0;
            i = skipTo(i + 2, ">");
        } else {
            // An opening tag: find its end outside quoted attribute values.
            size_t j = i + 1;
            char quote = 0;
            for (; j < n; ++j) {
                const char c = text[j];
                if (quote) {
                    if (c == quote)
                        quote = 0;
                } else if (c == '"' || c == '\'') {
                    quote = c;
                } else if (c == '>') {
                    break;
                }
            }
            if (j >= n || text[j - 1] != '/')
                deepest = std::max(deepest, ++depth);
            i = j + 1;
        }
    }
    return deepest;
}

const char* parentName(const TiXmlNode* node)
{
    const TiXmlNode* p = node ? node->Parent() : nullptr;
    return p && p->Type() == TiXmlNode::TINYXML_ELEMENT ? p->Value() : "";
}

bool named(const char* value, const char* name)
{
    return std::strcmp(value, name) == 0;
}

int colourChannel(const char* text)
{
    double v = 0.0;
    if (!modeltext::wordToDouble(text, v) || !(v == v))
        v = 0.0;
    // Truncated, but a fraction written with six decimals must read back as
    // the channel it was written from.
    const double scaled = std::trunc(v * 255.0 + 1e-3);
    return scaled < 0 ? 0 : (scaled > 255 ? 255 : int(scaled));
}

} // namespace

struct ModelIO::AmfWalk {
    struct Volume {
        int materialId = -1;
        QColor color; // invalid until the file gives one
        size_t faceEnd = 0;
    };
    struct Object {
        std::vector<FPoint3> points;
        std::vector<std::array<int64_t, 3>> triangles;
        std::vector<Volume> volumes;
        QColor color;
    };
    struct Material {
        bool hasId = false;
        int id = 0;
        QColor color = QColor(0, 0, 0, 255);
    };
    std::vector<Object> objects;
    std::vector<Material> materials;
    bool tooDeep = false;
};

bool ModelIO::isZippedAMF(const char* path)
{
    // An archive starts with its local header's "PK"; anything else is taken
    // for XML, with or without a declaration or byte-order mark.
    FilePtr f(std::fopen(path, "rb"));
    char head[2] = {0, 0};
    return f && std::fread(head, 1, 2, f.get()) == 2 && head[0] == 'P' && head[1] == 'K';
}

bool ModelIO::unzipAMF(const char* archivePath, const char* textPath)
{
    unzFile zip = unzOpen(archivePath);
    if (!zip) {
        setFailure("not a readable zip archive", true);
        return false;
    }
    std::shared_ptr<void> closeZip(zip, [](unzFile z) { unzClose(z); });
    unz_global_info global {};
    if (unzGetGlobalInfo(zip, &global) != UNZ_OK || global.number_entry == 0 || unzGoToFirstFile(zip) != UNZ_OK) {
        setFailure("the zip archive holds no file", true);
        return false;
    }
    unz_file_info info {};
    char name[512];
    if (unzGetCurrentFileInfo(zip, &info, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK
        || unzOpenCurrentFile(zip) != UNZ_OK) {
        setFailure("the first file of the zip archive cannot be opened", true);
        return false;
    }
    FilePtr out(std::fopen(textPath, "wb"));
    if (!out) {
        unzCloseCurrentFile(zip);
        setFailure("\"result.txt\" cannot be written", true);
        return false;
    }
    std::vector<char> piece(1 << 16);
    int64_t total = 0;
    int got;
    while ((got = unzReadCurrentFile(zip, piece.data(), unsigned(piece.size()))) > 0) {
        total += got;
        if (total > kLargestText) {
            unzCloseCurrentFile(zip);
            setFailure("the zipped file is larger than 2 GiB", true);
            return false;
        }
        if (std::fwrite(piece.data(), 1, size_t(got), out.get()) != size_t(got)) {
            unzCloseCurrentFile(zip);
            setFailure("\"result.txt\" cannot be written", true);
            return false;
        }
    }
    const int closed = unzCloseCurrentFile(zip);
    if (got < 0 || closed != UNZ_OK) {
        std::printf("error %d\n", got < 0 ? got : closed);
        setFailure("the zip archive is damaged", true);
        return false;
    }
    if (std::fclose(out.release()) != 0) {
        setFailure("\"result.txt\" cannot be written", true);
        return false;
    }
    if (total == 0) {
        setFailure("nothing was extracted from the zip archive", true);
        return false;
    }
    return true;
}

bool ModelIO::toTextAMF(const char* sourcePath, const char* textPath)
{
    FilePtr in(std::fopen(sourcePath, "rb"));
    FilePtr out(in ? std::fopen(textPath, "wb") : nullptr);
    if (!in || !out) {
        setFailure(in ? "\"result.txt\" cannot be written" : "the file cannot be read", true);
        return false;
    }
    std::vector<char> piece(1 << 16);
    size_t got;
    while ((got = std::fread(piece.data(), 1, piece.size(), in.get())) > 0) {
        if (std::fwrite(piece.data(), 1, got, out.get()) != got) {
            setFailure("\"result.txt\" cannot be written", true);
            return false;
        }
    }
    if (std::ferror(in.get()) || std::fclose(out.release()) != 0) {
        setFailure("the file cannot be copied to \"result.txt\"", true);
        return false;
    }
    return true;
}

bool ModelIO::loadModelAMF(const char* path, std::vector<zoltVolume>& models)
{
    const QString text = PathFinder::FilePathInApplictionDataLocationDirectory(QStringLiteral("result.txt"));
    const QByteArray textPath = text.toUtf8();
    if (!QDir().mkpath(QFileInfo(text).absolutePath())) {
        setFailure("the data folder cannot be created", true);
        return false;
    }
    // A stale copy from an earlier file must never load under this name.
    if (QFile::exists(text) && !QFile::remove(text)) {
        setFailure("the old \"result.txt\" cannot be removed", true);
        return false;
    }
    const bool extracted = isZippedAMF(path) ? unzipAMF(path, textPath.constData())
                                             : toTextAMF(path, textPath.constData());
    if (!extracted) {
        QFile::remove(text);
        return false;
    }
    return loadVolumeAMF(textPath.constData(), models);
}

void ModelIO::parseXML(const TiXmlNode* node, unsigned depth, AmfWalk& walk)
{
    if (!node)
        return;
    if (depth > unsigned(kDeepestNesting)) {
        walk.tooDeep = true;
        return;
    }
    AmfWalk::Object* object = walk.objects.empty() ? nullptr : &walk.objects.back();
    const char* value = node->Value();

    if (node->Type() == TiXmlNode::TINYXML_ELEMENT) {
        const TiXmlElement* element = node->ToElement();
        if (named(value, "object")) {
            walk.objects.emplace_back();
        } else if (named(value, "material")) {
            AmfWalk::Material m;
            m.hasId = element->QueryIntAttribute("id", &m.id) == TIXML_SUCCESS;
            walk.materials.push_back(m);
        } else if (!object) {
            // Mesh elements before the first object belong to nothing.
        } else if (named(value, "vertex") && named(parentName(node), "vertices")) {
            object->points.emplace_back(0.0, 0.0, 0.0);
        } else if (named(value, "triangle")) {
            object->triangles.push_back({kUnset, kUnset, kUnset});
        } else if (named(value, "volume")) {
            if (!object->volumes.empty())
                object->volumes.back().faceEnd = object->triangles.size();
            AmfWalk::Volume v;
            if (element->QueryIntAttribute("materialid", &v.materialId) != TIXML_SUCCESS)
                v.materialId = -1;
            object->volumes.push_back(v);
        }
    } else if (node->Type() == TiXmlNode::TINYXML_TEXT) {
        const TiXmlNode* holder = node->Parent();
        const char* p = parentName(node);
        const char* pp = parentName(holder);
        if (named(pp, "coordinates") && object && !object->points.empty()
            && (named(p, "x") || named(p, "y") || named(p, "z"))) {
            double v = 0.0;
            if (!modeltext::wordToDouble(value, v))
                v = 0.0;
            object->points.back()[p[0] - 'x'] = v;
        } else if (named(pp, "triangle") && object && !object->triangles.empty()
                   && (named(p, "v1") || named(p, "v2") || named(p, "v3"))) {
            double v = 0.0;
            int64_t corner = -1; // not a number: no vertex
            if (modeltext::wordToDouble(value, v) && std::fabs(v) < 9.0e15)
                corner = int64_t(v);
            object->triangles.back()[size_t(p[1] - '1')] = corner;
        } else if (named(pp, "color") && (named(p, "r") || named(p, "g") || named(p, "b"))) {
            // Channels carry over from one colour to the next; "b" stores it.
            if (!workingColor.isValid())
                workingColor = QColor(0, 0, 0, 255);
            const int channel = colourChannel(value);
            if (p[0] == 'r')
                workingColor.setRed(channel);
            else if (p[0] == 'g')
                workingColor.setGreen(channel);
            else
                workingColor.setBlue(channel);
            const char* owner = parentName(holder->Parent());
            if (p[0] == 'b') {
                if (named(owner, "material") && !walk.materials.empty())
                    walk.materials.back().color = workingColor;
                else if (named(owner, "volume") && object && !object->volumes.empty())
                    object->volumes.back().color = workingColor;
                else if (named(owner, "object") && object)
                    object->color = workingColor;
            }
        }
    }

    if (node->Type() == TiXmlNode::TINYXML_ELEMENT && named(value, "texture"))
        return;
    for (const TiXmlNode* child = node->FirstChild(); child && !walk.tooDeep; child = child->NextSibling())
        parseXML(child, depth + 1, walk);
}

bool ModelIO::loadVolumeAMF(const char* textPath, std::vector<zoltVolume>& models)
{
    if (cancelRequested) {
        setFailure("loading cancelled", true);
        return false;
    }
    AmfWalk walk;
    {
        std::string text;
        {
            FilePtr f(std::fopen(textPath, "rb"));
            struct stat st {};
            if (!f || fstat(fileno(f.get()), &st) != 0) {
                setFailure("\"result.txt\" cannot be read", true);
                return false;
            }
            if (int64_t(st.st_size) > kLargestText) {
                setFailure("the XML text is larger than 2 GiB", true);
                return false;
            }
            text.resize(size_t(st.st_size));
            if (std::fread(text.data(), 1, text.size(), f.get()) != text.size()) {
                setFailure("\"result.txt\" cannot be read", true);
                return false;
            }
        }
        if (nestingDepth(text, kDeepestNesting) > kDeepestNesting) {
            setFailure("the XML nests deeper than " + std::to_string(kDeepestNesting) + " elements", true);
            return false;
        }
        TiXmlDocument doc;
        doc.Parse(text.c_str(), nullptr, TIXML_DEFAULT_ENCODING);
        std::string().swap(text);
        if (doc.Error()) {
            std::printf("Failed to parse file \"%s\"\n", textPath);
            setFailure(std::string("not readable XML: ") + doc.ErrorDesc() + " (line " + std::to_string(doc.ErrorRow())
                           + ")",
                       true);
            return false;
        }
        materialColors.clear();
        objectColors.clear();
        parseXML(&doc, 0, walk);
    }
    if (walk.tooDeep) {
        setFailure("the XML nests too deep", true);
        return false;
    }
    if (walk.objects.empty()) {
        setFailure("no object found", true);
        return false;
    }
    for (const AmfWalk::Material& m : walk.materials)
        materialColors.append(m.color);

    // Check every object before any model is made.
    for (size_t o = 0; o < walk.objects.size(); ++o) {
        AmfWalk::Object& object = walk.objects[o];
        objectColors.append(object.color.isValid() ? object.color : QColor(255, 255, 255, 0));
        const std::string name = "object " + std::to_string(o + 1);
        if (object.triangles.empty()) {
            setFailure(name + " has no triangle", true);
            return false;
        }
        const int64_t points = int64_t(object.points.size());
        for (size_t t = 0; t < object.triangles.size(); ++t)
            for (int64_t corner : object.triangles[t])
                if (corner < 0 || corner >= points) {
                    setFailure(name + ", triangle " + std::to_string(t + 1) + ": "
                                   + (corner == kUnset ? std::string("a corner is missing")
                                                       : "corner " + std::to_string(corner) + " is not one of its "
                                                           + std::to_string(points) + " vertices"),
                               true);
                    return false;
                }
    }

    models.reserve(models.size() + walk.objects.size());
    for (size_t o = 0; o < walk.objects.size(); ++o) {
        AmfWalk::Object& object = walk.objects[o];
        models.emplace_back();
        zoltVolume& model = models.back();
        currentVolume = &model;

        // Only vertices that a triangle uses join the model, so a stray
        // vertex can never widen its bounds.
        std::vector<int32_t> renumber(object.points.size(), -1);
        for (const auto& t : object.triangles)
            for (int64_t corner : t)
                if (renumber[size_t(corner)] == -1) {
                    const FPoint3& p = object.points[size_t(corner)];
                    if (!acceptPoint(p, ("object " + std::to_string(o + 1) + ", vertex " + std::to_string(corner)).c_str()))
                        return false;
                    renumber[size_t(corner)] = int32_t(model.vertices.size());
                    model.vertices.emplace_back(p);
                }
        model.faces.resize(object.triangles.size());
        for (size_t t = 0; t < object.triangles.size(); ++t)
            for (int k = 0; k < 3; ++k)
                model.faces[t].vertexIndex[k] = renumber[size_t(object.triangles[t][size_t(k)])];
        std::vector<std::array<int64_t, 3>>().swap(object.triangles);
        std::vector<FPoint3>().swap(object.points);

        if (object.volumes.empty())
            object.volumes.emplace_back(); // triangles outside any volume still need a region
        object.volumes.back().faceEnd = model.faces.size();
        for (const AmfWalk::Volume& v : object.volumes) {
            VolumeMaterial m;
            m.materialId = v.materialId;
            m.faceEnd = int32_t(v.faceEnd);
            if (v.color.isValid()) {
                m.color = v.color;
            } else if (object.color.isValid()) {
                m.color = object.color;
            } else {
                m.color = QColor(255, 255, 255, 255);
                for (const AmfWalk::Material& mat : walk.materials)
                    if (mat.hasId && mat.id == v.materialId) {
                        m.color = QColor(mat.color.red(), mat.color.green(), mat.color.blue(), 255);
                        break;
                    }
            }
            model.materials.push_back(m);
        }
        if (!finishIndexed())
            return false;
    }
    return true;
}
