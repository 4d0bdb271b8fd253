// What a user reads when a model file is refused: the reader's reason inside
// the window's load failure message, in each language the program ships.
#include "common/BinaryStl.h"
#include "tests/model/ModelFileFixtures.h"

#include <QCoreApplication>
#include <QDir>
#include <QRegularExpression>
#include <QTranslator>
#include <functional>
#include <limits>

using namespace modelfixture;

namespace refusal_words {

struct Refusal {
    const char* file;
    std::function<void(const QString& path)> write; // none: nothing stands at the path
    // The English reason; up to a library's own words where `whole` is false.
    std::string en;
    bool whole = true;
};

void put(const QString& path, const std::string& bytes)
{
    testsupport::writeFile(path, bytes);
}

std::function<void(const QString&)> bytes(std::string text)
{
    return [text](const QString& path) { put(path, text); };
}

const float kHuge = std::numeric_limits<float>::infinity();

std::string plyHeader(const char* format, const std::string& elements)
{
    return std::string("ply\nformat ") + format + " 1.0\n" + elements + "end_header\n";
}

const std::string kPlyElements = "element vertex 3\nproperty float x\nproperty float y\nproperty float z\n"
                                 "element face 1\nproperty list uchar int vertex_indices\n";

// A little-endian PLY body: the three vertices of a triangle, then one face
// whose corners are `corners`, the face cut to its first `cutFaceTo` bytes.
std::string binaryPly(const std::vector<int32_t>& corners, size_t cutFaceTo = std::string::npos)
{
    Bytes b;
    for (float v : {0.f, 0.f, 0.f, 1.f, 0.f, 0.f, 0.f, 1.f, 0.f})
        b.put(v);
    std::string face;
    face.push_back(char(corners.size()));
    Bytes c;
    for (int32_t i : corners)
        c.put(i);
    face += c.out;
    return plyHeader("binary_little_endian", kPlyElements) + b.out + face.substr(0, cutFaceTo);
}

std::string amfTriangle(const std::string& firstX)
{
    return "<?xml version=\"1.0\"?>\n<amf unit=\"millimeter\">\n<object id=\"0\"><mesh><vertices>\n"
           "<vertex><coordinates><x>"
        + firstX
        + "</x><y>0</y><z>0</z></coordinates></vertex>\n"
          "<vertex><coordinates><x>1</x><y>0</y><z>0</z></coordinates></vertex>\n"
          "<vertex><coordinates><x>0</x><y>1</y><z>0</z></coordinates></vertex>\n"
          "</vertices><volume><triangle><v1>0</v1><v2>1</v2><v3>2</v3></triangle></volume></mesh></object>\n"
          "</amf>\n";
}

std::vector<Refusal> refusals()
{
    using binarystl::Triangle;
    const Triangle flat = {{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}};
    const Triangle huge = {{{kHuge, 0, 0}, {1, 0, 0}, {0, 1, 0}}};
    // A byte past 0x7F marks a file as binary STL whatever its size.
    const std::string binaryHeader = "\xFF binary";
    return {
        // Every reader
        {"empty.stl", bytes(""), "the file is empty"},
        {"model.xyz", bytes("1 2 3\n"), "unsupported file type \".xyz\""},
        {"folder.stl", [](const QString& path) { QDir().mkpath(path); },
         "the file cannot be opened: it is a folder, not a regular file"},
        // The system's words follow: they depend on its language.
        {"missing.obj", nullptr, "the file cannot be opened: ", false},
        // Binary STL
        {"cut.stl",
         [=](const QString& path) {
             std::string b = binarystl::bytes({flat, flat, flat}, binaryHeader);
             put(path, b.substr(0, 84 + 50));
         },
         "binary STL cut short: 1 of 3 triangles present"},
        {"short.stl", bytes(binaryHeader), "too short for a binary STL"},
        {"huge.stl", [=](const QString& path) { put(path, binarystl::bytes({flat, huge}, binaryHeader)); },
         "coordinate not finite or too large (triangle 2)"},
        // ASCII STL
        {"ascii.stl",
         bytes("solid s\nfacet normal 0 0 1\nouter loop\nvertex 0 0 0\nvertex 1e300 0 0\nvertex 0 1 0\n"
               "endloop\nendfacet\nendsolid s\n"),
         "coordinate not finite or too large (line 5)"},
        {"nothing.stl", bytes("solid s\nendsolid s\n"), "no triangle found"},
        // OBJ
        {"far.obj", bytes("v 0 0 0\nv 1e300 0 0\nv 0 1 0\nf 1 2 3\n"), "coordinate not finite or too large (line 2)"},
        {"beyond.obj", bytes("v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 9\n"),
         "no face found (1 face(s) left out: a vertex reference is 0 or outside the vertex list)"},
        // ASCII PLY
        {"header.ply", bytes(plyHeader("ascii", "element vertex 1\nproperty float x\n") + "0\n"),
         "not a readable PLY header: the vertex element lacks x, y or z"},
        {"second.ply", bytes(plyHeader("ascii", "element vertex 0\nproperty float x\nelement vertex 0\n")),
         "not a readable PLY header: a second vertex element on line 5"},
        {"word.ply", bytes(plyHeader("ascii", kPlyElements) + "0 0 0\n1 zero 0\n0 1 0\n3 0 1 2\n"),
         "\"zero\" is not a number (vertex 2)"},
        {"declares.ply", bytes(plyHeader("ascii", kPlyElements) + "0 0 0\n1 0 0\n0 1 0\n"),
         "not a readable PLY header: element face declares 1 records, more than the file holds"},
        {"ends.ply", bytes(plyHeader("ascii", kPlyElements) + "0 0 0\n1 0 0\n0 1 0\n\n\n\n"),
         "the file ends before face 1 of 1"},
        {"open.ply", bytes(plyHeader("ascii", kPlyElements) + "0 0 0\n1 0 0\n0 1 0\n2 0 1\n"),
         "no face found (1 face(s) left out: fewer than three corners)"},
        // Binary PLY
        {"inside.ply", bytes(binaryPly({0, 1, 2}, 1 + 4 * 2)), "the file ends inside face 1 of 1"},
        {"corner.ply", bytes(binaryPly({0, 1, 7})), "face corner 3 names vertex 7 of 3 (face 1)"},
        // AMF
        {"far.amf", bytes(amfTriangle("1e300")), "coordinate not finite or too large (object 1, vertex 0)"},
        {"none.amf", bytes("<?xml version=\"1.0\"?>\n<amf unit=\"millimeter\"></amf>\n"), "no object found"},
        {"less.amf", bytes(amfTriangle("1<2")),
         "a \"<\" in a name or other text is not written as &lt; (line 4, column ", false},
        // Zipped AMF
        {"zipped.amf",
         [](const QString& path) { writeZip(path, {{"a.amf", "<?xml version=\"1.0\"?>\n<amf></amf>\n"}}); },
         "no object found"},
        {"far_zipped.amf", [](const QString& path) { writeZip(path, {{"a.amf", amfTriangle("-1e300")}}); },
         "coordinate not finite or too large (object 1, vertex 0)"},
        {"not_zip.amf", bytes(std::string("PK\x03\x04", 4) + std::string(100, '\x11')), "not a readable zip archive"},
    };
}

// The libraries whose own words a reason may quote after their name.
const QRegularExpression kLibraryWords("(libxml2|libc|libstdc\\+\\+):");

QString beforeLibrary(const QString& text)
{
    const QRegularExpressionMatch m = kLibraryWords.match(text);
    return m.hasMatch() ? text.left(m.capturedStart()) : text;
}

// The first English word of the program's own in text: what the file or a
// format names may stand, in quotes, as an XML reference or by the format's
// name.
QString englishIn(const QString& text)
{
    QString own = beforeLibrary(text);
    own.replace(QRegularExpression(QString::fromUtf8("\"[^\"]*\"|\u201C[^\u201D]*\u201D")), " ");
    own.replace(QRegularExpression("&[a-z]+;"), " ");
    own.replace(QRegularExpression("\\b(STL|OBJ|PLY|AMF|XML|ASCII|zip|CDATA|UTF-[0-9A-Z]+|deflate)\\b"), " ");
    return QRegularExpression("[A-Za-z]{2,}").match(own).captured();
}

bool inScript(const QString& text, ushort first, ushort last)
{
    for (const QChar c : text)
        if (c.unicode() >= first && c.unicode() <= last)
            return true;
    return false;
}

class Refusals : public ModelFiles, public ::testing::WithParamInterface<const char*> {
protected:
    void SetUp() override
    {
        const QString language = GetParam();
        ASSERT_TRUE(m_translator.load("morvap_" + language, QCoreApplication::applicationDirPath() + "/languages"));
        QCoreApplication::installTranslator(&m_translator);
    }
    void TearDown() override { QCoreApplication::removeTranslator(&m_translator); }

    QTranslator m_translator;
};

TEST_P(Refusals, AreTheProgramsOwnSentenceInTheUsersLanguage)
{
    const std::string language = GetParam();
    const bool english = language == "en";
    for (const Refusal& refusal : refusals()) {
        SCOPED_TRACE(refusal.file);
        if (refusal.write)
            refusal.write(path(refusal.file));
        const Loaded r = loadExisting(refusal.file);
        ASSERT_FALSE(r.ok);
        ASSERT_FALSE(r.failure.empty());
        // The window's message with the reason in it.
        const QString reason = QString::fromStdString(r.failure);
        const QString shown = QCoreApplication::translate("morvaP", "MainMsg_LoadFailed").arg("M", reason);
        if (english) {
            EXPECT_EQ(refusal.whole ? r.failure : beforeLibrary(reason).left(int(refusal.en.size())).toStdString(),
                      refusal.en);
            continue;
        }
        EXPECT_EQ(englishIn(reason).toStdString(), "") << r.failure;
        EXPECT_EQ(englishIn(shown).toStdString(), "") << shown.toStdString();
        // In the language's own script.
        EXPECT_TRUE(language == "ko" ? inScript(reason, 0xAC00, 0xD7A3) : inScript(reason, 0x4E00, 0x9FFF)) << r.failure;
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, Refusals, ::testing::Values("en", "ko", "zh"));

} // namespace refusal_words
