// AMF files, plain and zipped: volumes become material regions with their
// colours; broken files fail and never load an earlier file's text; no text,
// however deep or strange, takes the reader down.
#include "tests/model/ModelFileFixtures.h"

#include "profiles/PathFinder.h"

#include <QDir>
#include <QFile>
#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <libxml/parser.h>
#include <libxml/xmlerror.h>
#include <libxml/xmlmemory.h>
#include <pthread.h>
#include <random>

using namespace modelfixture;

namespace amf_loading {

// One <volume> element. The attributes are pasted straight after "<volume", so they must begin
// with a blank, and colour is a complete <color> element or nothing. The triangles hold indices
// into the points of the AmfObject that owns the volume.
struct AmfVolume {
    std::string attributes;
    std::string colour;
    std::vector<Tri> tris;
};

// The volumes share one list of points: a point's position in it is the number that triangles use,
// so inserting a point renumbers the corners after it. The object's colour is written ahead of its
// mesh.
struct AmfObject {
    std::string colour;
    std::vector<Point> points;
    std::vector<AmfVolume> volumes;
};

// Channels are passed as text and written unchanged, so a test can ask for values outside 0 to 1,
// such as "2" or "-1". To leave a channel out, a test has to write the element by hand.
std::string colour(const char* r, const char* g, const char* b)
{
    return std::string("<color><r>") + r + "</r><g>" + g + "</g><b>" + b + "</b></color>";
}

// The id is fixed at 7, so two objects in one text carry the same id. The refusals that badCases()
// expects speak of "object 1", which shows that they count objects by position, from 1, and do not
// quote the id.
std::string amfObject(const AmfObject& o)
{
    std::string out = "  <object id=\"7\">\n" + o.colour + "    <mesh>\n      <vertices>\n";
    for (const Point& p : o.points)
        out += "        <vertex><coordinates><x>" + num(p[0]) + "</x><y>" + num(p[1]) + "</y><z>" + num(p[2])
            + "</z></coordinates></vertex>\n";
    out += "      </vertices>\n";
    for (const AmfVolume& v : o.volumes) {
        out += "      <volume" + v.attributes + ">\n" + v.colour;
        for (const Tri& t : v.tris)
            out += "        <triangle><v1>" + std::to_string(t[0]) + "</v1><v2>" + std::to_string(t[1]) + "</v2><v3>"
                + std::to_string(t[2]) + "</v3></triangle>\n";
        out += "      </volume>\n";
    }
    return out + "    </mesh>\n  </object>\n";
}

// Copies the half-open range from `from` up to but not including `to`, so 0 to 6 and 6 to 12 split
// a cube's twelve triangles without overlap. The caller must keep from <= to <= tris.size(), as
// nothing is checked here.
std::vector<Tri> part(const std::vector<Tri>& tris, size_t from, size_t to)
{
    return std::vector<Tri>(tris.begin() + long(from), tris.begin() + long(to));
}

// One cube, two volumes: the first takes material 1's red, the second its
// own colour. A texture's colour must change nothing.
std::string twoVolumes(const std::string& before = "")
{
    const auto tris = cubeTris();
    AmfObject o;
    o.points = cubePoints();
    // The first volume has no colour of its own and depends on its material id. The second has
    // both, and its own colour has to win over the green of material 2.
    o.volumes = {{" materialid=\"1\"", "", part(tris, 0, 6)},
                 {" materialid=\"2\" type=\"solid\"", colour("0", "0.5", "1"), part(tris, 6, 12)}};
    // `before` lands directly after the root's start tag, ahead of the first material. Material 2
    // is written after the object that names it, so the reader must resolve ids that are defined
    // later. The declaration stands alone on the first line, and goodCases() and the libxml2
    // memory test cut or insert at that first line break.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<amf unit=\"millimeter\">\n" + before
        + "  <material id=\"1\">" + colour("1", "0", "0") + "</material>\n" + amfObject(o)
        + "  <texture id=\"3\" width=\"1\">" + colour("0.2", "0.2", "0.2") + "</texture>\n"
        + "  <material id=\"2\">" + colour("0", "1", "0") + "</material>\n</amf>\n";
}

// A failed ASSERT leaves just this helper, and the calling test carries on after it. The size
// checks come first because indexing models or materials past their end would be undefined
// behaviour.
void expectTwoVolumes(Loaded& r)
{
    ASSERT_TRUE(r.ok) << r.out;
    ASSERT_EQ(r.models.size(), 1u);
    zoltVolume& m = r.models[0];
    expectCube(m);
    ASSERT_EQ(m.materials.size(), 2u);
    EXPECT_EQ(m.materials[0].materialId, 1);
    EXPECT_EQ(m.materials[0].color, ModelColor(255, 0, 0, 255));
    // faceEnd is the index one past a region's last face: the first region covers faces 0 to 5 and
    // the second, ending at 12, covers faces 6 to 11.
    EXPECT_EQ(m.materials[0].faceEnd, 6);
    EXPECT_EQ(m.materials[1].materialId, 2);
    // Channels scale by 255 and lose their fraction: 0.5 * 255 = 127.5 becomes 127. Material 2's
    // green would have given (0, 255, 0).
    EXPECT_EQ(m.materials[1].color, ModelColor(0, 127, 255, 255));
    EXPECT_EQ(m.materials[1].faceEnd, 12);
}

// What the data folder holds: a read leaves nothing there.
QStringList dataFolder()
{
    return QDir(PathFinder::FilePathInApplictionDataLocationDirectory(QString())).entryList(QDir::Files);
}

// The writer runs inside the test, with the path the fixture gives it, so building the list of
// cases touches no file.
struct AmfCase {
    const char* name;
    std::function<void(const QString& path)> write;
};

// GoogleTest finds this by argument-dependent lookup when it describes a parameter. Without it, a
// struct holding a std::function would be printed as raw bytes.
void PrintTo(const AmfCase& c, std::ostream* os) { *os << c.name; }

std::vector<AmfCase> goodCases()
{
    // The inner lambda owns a copy of the text. A reference would dangle, since the cases run long
    // after this function's locals are gone.
    auto plain = [](std::string text) { return [text](const QString& p) { testsupport::writeFile(p, text); }; };
    std::string bare = twoVolumes();
    // Cuts through the first line break, which removes the whole XML declaration and leaves a text
    // that begins with "<amf".
    bare.erase(0, bare.find('\n') + 1);
    std::string crlf;
    for (char c : twoVolumes())
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    // Names in Latin-1, declared so or said to be UTF-8.
    std::string latin1Names;
    // 0xE9 opens a three-byte character in UTF-8, so a "<" straight after it makes the text
    // invalid as UTF-8. The byte is placed once before an end tag and once before a child element,
    // 300 times over, so a reader that skipped bytes there would lose markup.
    for (int i = 0; i < 300; ++i)
        latin1Names += "<metadata>Caf\xE9</metadata><metadata>\xE9<x/></metadata>";
    std::string latin1 = twoVolumes(latin1Names);
    // The search finds the declaration first because it opens the text. Now the declared encoding
    // matches the bytes, while the case "latin1_said_to_be_utf8" keeps the mismatch.
    latin1.replace(latin1.find("UTF-8"), 5, "ISO-8859-1");
    // What the program writes: any name, escaped.
    const std::string written = twoVolumes("<metadata type=\"name\">Tom &amp; Jerry &lt;3 &quot;W\xC3\xBC""rfel&quot; "
                                           "&apos;\xE4\xB8\xAD&apos;</metadata>");
    // All these texts must give the same two regions, which is why one test can check them. The
    // stray volume, vertex and triangle ahead of the object must add no geometry, and the second
    // archive entry must not be needed. Names become part of the test names, so they must be
    // unique and use only letters, digits and underscores.
    return {
        {"plain", plain(twoVolumes())},
        {"names_as_written", plain(written)},
        {"latin1_declared", plain(latin1)},
        {"latin1_said_to_be_utf8", plain(twoVolumes(latin1Names))},
        // The first material of an id gives its colour.
        {"second_material_of_an_id", plain(std::string(twoVolumes()).insert(twoVolumes().rfind("</amf>"),
                                                                            "<material id=\"1\">" + colour("0", "0", "1") + "</material>"))},
        {"no_declaration", plain(bare)},
        {"byte_order_mark", plain("\xEF\xBB\xBF" + twoVolumes())},
        {"crlf", plain(crlf)},
        {"elements_before_any_object",
         plain(twoVolumes("  <volume materialid=\"3\"/><vertex><coordinates><x>99</x></coordinates></vertex>\n"
                          "  <triangle><v1>0</v1><v2>1</v2><v3>2</v3></triangle><x>5</x><y>6</y>\n"))},
        {"zipped", [](const QString& p) { writeZip(p, {{"cube.amf", twoVolumes()}}); }},
        {"zipped_first_of_two", [](const QString& p) { writeZip(p, {{"a.amf", twoVolumes()}, {"b.amf", "junk"}}); }},
    };
}

class AmfGood : public ModelFiles, public ::testing::WithParamInterface<AmfCase> {};

TEST_P(AmfGood, LoadsOneModelWithTwoColouredRegions)
{
    GetParam().write(path("cube.amf"));
    // Listed after the case has written its input and before the load, so a difference can come
    // from the load but not from the test's own file.
    const QStringList before = dataFolder();
    Loaded r = loadExisting("cube.amf");
    expectTwoVolumes(r);
    EXPECT_EQ(dataFolder(), before) << "the text went through the data folder";
}

INSTANTIATE_TEST_SUITE_P(Forms, AmfGood, ::testing::ValuesIn(goodCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ModelFiles, AmfObjectsBecomeModelsEachCheckedAndBoundedByUsedVertices)
{
    const auto tris = cubeTris();
    AmfObject a;
    a.colour = colour("0", "0", "1");
    a.points = cubePoints();
    // The new point takes index 3, which moves the cube's former points 3 to 7 up to 4 to 8. At
    // 900 on each axis it would stretch the model's bounds far beyond the cube if unused vertices
    // were counted.
    a.points.insert(a.points.begin() + 3, Point {900, 900, 900}); // used by no triangle
    std::vector<Tri> shifted;
    for (Tri t : tris) {
        // Follows the insertion: corners below 3 stay and the others go up by one, so (2, 3, 7)
        // becomes (2, 4, 8). The loop variable t is a copy, which leaves tris intact for the
        // second object.
        for (int& i : t)
            i += i >= 3 ? 1 : 0;
        shifted.push_back(t);
    }
    a.volumes = {{" materialid=\"1\"", "", shifted}};
    AmfObject b;
    b.points = cubePoints();
    // Swapping the last two corners reverses the winding, (0, 1, 2) to (0, 2, 1), so the faces of
    // the second object point into the cube.
    std::vector<Tri> inward;
    for (Tri t : tris)
        inward.push_back({t[0], t[2], t[1]});
    b.volumes = {{"", "", inward}};
    const std::string text = "<?xml version=\"1.0\"?>\n<amf>\n<material id=\"1\">" + colour("1", "0", "0")
        + "</material>\n" + amfObject(a) + amfObject(b) + "</amf>\n";
    // The upper-case extension is deliberate input too: the file must still be taken as AMF.
    Loaded r = load("two.AMF", text);
    ASSERT_TRUE(r.ok) << r.out;
    ASSERT_EQ(r.models.size(), 2u);
    for (zoltVolume& m : r.models)
        expectCube(m); // the second was turned the right way out
    EXPECT_EQ(r.models[0].materials[0].color, ModelColor(0, 0, 255, 255)); // object colour over material colour
    // A volume with neither a material id nor a colour gets id -1 and opaque white, and its region
    // still spans the twelve faces.
    EXPECT_EQ(r.models[1].materials[0].materialId, -1);
    EXPECT_EQ(r.models[1].materials[0].color, ModelColor(255, 255, 255, 255));
    EXPECT_EQ(r.models[1].materials[0].faceEnd, 12);
}

TEST_F(ModelFiles, AmfColourChannelsCarryOverAndAreClamped)
{
    const auto tris = cubeTris();
    AmfObject o;
    o.points = cubePoints();
    // The first volume names material 1, which this file does not define, so its colour must come
    // from its own element. The second leaves out red, and the third relies on material 4, defined
    // after the object and without a colour.
    o.volumes = {{" materialid=\"1\"", colour("0.5", "2", "-1"), part(tris, 0, 4)},
                 {"", "<color><g>0.25</g><b>0.75</b></color>", part(tris, 4, 8)},
                 {" materialid=\"4\"", "", part(tris, 8, 12)}};
    Loaded r = load("c.amf", "<?xml version=\"1.0\"?><amf>" + amfObject(o) + "<material id=\"4\"></material></amf>");
    ASSERT_TRUE(r.ok) << r.out;
    const auto& mats = r.models[0].materials;
    ASSERT_EQ(mats.size(), 3u);
    // 0.5 gives 127, while 2 is clamped to 255 and -1 to 0. In the next region 0.25 * 255 = 63.75
    // becomes 63, and 0.75 * 255 = 191.25 becomes 191.
    EXPECT_EQ(mats[0].color, ModelColor(127, 255, 0, 255));
    EXPECT_EQ(mats[1].color, ModelColor(127, 63, 191, 255)); // red from the colour before
    EXPECT_EQ(mats[2].color, ModelColor(0, 0, 0, 255));      // a material without colour
    // The ends accumulate over the object's volumes: three volumes of four triangles end at 4, 8
    // and 12, not at 4 each time.
    EXPECT_EQ(std::vector<int>({mats[0].faceEnd, mats[1].faceEnd, mats[2].faceEnd}), std::vector<int>({4, 8, 12}));
}

// The message is a fragment that must occur somewhere in the loader's output, not the whole line,
// so a case may quote as little as its reason needs.
struct BadCase {
    const char* name;
    std::function<void(const QString& path)> write;
    std::string message;
};

void PrintTo(const BadCase& c, std::ostream* os) { *os << c.name; }

// A start tag with an attribute that has no value.
const std::string kValueless = "<amf>\n  <object a=\"1\" b>\n</amf>\n";

// libxml2's own first complaint about `text`, which the reader passes on after its words.
std::string libxmlFirstWords(const std::string& text)
{
    std::string first;
    // The handler is a captureless lambda, as a C callback requires, and reaches `first` through
    // the user pointer. Later complaints about the same text are dropped because the string is no
    // longer empty.
    xmlSetStructuredErrorFunc(&first, [](void* into, xmlErrorPtr error) {
        auto* words = static_cast<std::string*>(into);
        if (words->empty() && error && error->message)
            *words = error->message;
    });
    // The parse is expected to fail, and xmlFreeDoc accepts the null document that results.
    xmlFreeDoc(xmlReadMemory(text.data(), int(text.size()), nullptr, nullptr, XML_PARSE_NONET));
    // The handler has to be taken off before returning: libxml2 would otherwise keep a pointer to
    // the local string and write to it at its next error.
    xmlSetStructuredErrorFunc(nullptr, nullptr);
    // libxml2 ends its messages with a line break, which would stop the words from matching inside
    // the reader's own line.
    while (!first.empty() && (first.back() == '\n' || first.back() == ' '))
        first.pop_back();
    // Silence must not make the expectation match any message.
    return first.empty() ? "(libxml2 gave no complaint)" : first;
}

std::vector<BadCase> badCases()
{
    auto plain = [](std::string text) { return [text](const QString& p) { testsupport::writeFile(p, text); }; };
    // Puts the given element ahead of the cube's first triangle, so it is the one that refusals
    // call "triangle 1". The twelve sound triangles stay behind it, and the fault under test is
    // the only one in the file.
    auto withTriangle = [](const std::string& triangle) {
        AmfObject o;
        o.points = cubePoints();
        o.volumes = {{"", "", cubeTris()}};
        std::string text = "<amf>" + amfObject(o) + "</amf>";
        return text.replace(text.find("<triangle>"), 0, triangle);
    };
    std::string deep = "<?xml version=\"1.0\"?><amf>";
    std::string opens;
    // None of these elements is closed, so the text is 100,000 levels deep and also incomplete.
    // The depth refusal is the one expected.
    for (int i = 0; i < 100000; ++i)
        opens += "<a>";
    deep += opens;
    AmfObject empty;
    empty.points = cubePoints();
    // Corner 8 is the first number out of range, as the cube's eight vertices are 0 to 7. The
    // coordinate cases need "<x>10.000" to be in the generated text, because replace() throws when
    // find() fails. In kValueless the value is missed at column 18: "b" stands at 17 and the ">"
    // after it at 18. The "%2" in an entry's name must reach the message as it is, though
    // QString::arg would take it for a place marker.
    return {
        {"corner_beyond_vertices", plain(withTriangle("<triangle><v1>0</v1><v2>1</v2><v3>8</v3></triangle>")),
         "object 1, triangle 1: corner 8 is not one of its 8 vertices"},
        {"negative_corner", plain(withTriangle("<triangle><v1>-1</v1><v2>1</v2><v3>2</v3></triangle>")), "corner -1"},
        {"missing_corner", plain(withTriangle("<triangle><v1>0</v1><v2>1</v2></triangle>")), "a corner is missing"},
        {"corner_not_a_number", plain(withTriangle("<triangle><v1>0</v1><v2>1</v2><v3>x</v3></triangle>")),
         "object 1, triangle 1: corner \"x\" is not a vertex number"},
        {"nan_coordinate", plain(withTriangle("").replace(withTriangle("").find("<x>10.000"), 9, "<x>nan")),
         "coordinate not finite or too large (object 1, vertex 0)"},
        {"infinite_coordinate", plain(withTriangle("").replace(withTriangle("").find("<x>10.000"), 9, "<x>-inf")),
         "coordinate not finite or too large (object 1, vertex 0)"},
        {"coordinate_beyond_micrometres",
         plain(withTriangle("").replace(withTriangle("").find("<x>10.000"), 9, "<x>3e6")),
         "coordinate not finite or too large (object 1, vertex 0)"},
        {"no_object", plain("<?xml version=\"1.0\"?><amf><material id=\"1\"/></amf>"), "no object found"},
        {"object_without_triangles", plain("<amf>" + amfObject(empty) + "</amf>"), "object 1 has no triangle"},
        {"too_deep", plain(deep), "nests deeper than 256"},
        {"not_xml", plain("<?xml version=\"1.0\"?><amf><object>"), "the text is cut short"},
        // Where libxml2 found the "=" missing, then its own words.
        {"attribute_without_value", plain(kValueless),
         "an attribute's value is not in quotes (line 2, column 18). libxml2: " + libxmlFirstWords(kValueless)},
        {"cut_after_lead_byte", plain("<?xml version=\"1.0\"?><amf><object>ab\xF0"), "the text is cut short"},
        {"cut_after_lead_byte_in_value", plain("<?xml version=\"1.0\"?><amf><object a=\"\xF0"),
         "the text is cut short"},
        {"empty_text", plain(" "), "not readable XML"},
        {"damaged_zip", plain(std::string("PK\x03\x04", 4) + std::string(200, '\x11')), "not a readable zip archive"},
        {"zip_without_entries", [](const QString& p) { writeZip(p, {}); }, "zip archive"},
        {"zip_with_empty_entry", [](const QString& p) { writeZip(p, {{"cube.amf", ""}}); }, "nothing was extracted"},
        {"zip_entry_packed_with_bzip2", [](const QString& p) { writeRawZipEntry(p, "cube.amf", 12, "BZh91AY&SY"); },
         "the zipped file cube.amf is packed with bzip2, which this reader cannot unpack"},
        {"zip_entry_packed_with_lzma", [](const QString& p) { writeRawZipEntry(p, "%2 cube.amf", 14, "]\0\0\x80\0"); },
         "the zipped file %2 cube.amf is packed with LZMA, which this reader cannot unpack"},
    };
}

class AmfBad : public ModelFiles, public ::testing::WithParamInterface<BadCase> {};

// Both halves matter: a refused file must leave no partly filled model, and the output must say
// why.
TEST_P(AmfBad, FailsWithItsReasonAndNoModel)
{
    GetParam().write(path("bad.amf"));
    Loaded r = loadExisting("bad.amf");
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.models.empty());
    EXPECT_NE(r.out.find(GetParam().message), std::string::npos) << r.out;
}

INSTANTIATE_TEST_SUITE_P(Cases, AmfBad, ::testing::ValuesIn(badCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ModelFiles, AmfFailedExtractionNeverLoadsTheEarlierFile)
{
    Loaded good = load("good.amf", twoVolumes());
    ASSERT_TRUE(good.ok) << good.out;
    // The lengths are given explicitly: 4 signature bytes and 7 more make 11. The second text,
    // "PK", ends before the four-byte zip signature is complete. If either fell back on text left
    // from the good load, two volumes would appear here.
    for (const std::string& broken : {std::string("PK\x03\x04 broken", 11), std::string("PK")}) {
        Loaded r = load("broken.amf", broken);
        EXPECT_FALSE(r.ok);
        EXPECT_TRUE(r.models.empty());
    }
}

TEST_F(ModelFiles, AmfLoadsAfterExistingModelsAndKeepsThemOnFailure)
{
    // Two default models stand for what a window already shows; the loader has to append to them,
    // not replace them.
    std::vector<zoltVolume> models(2);
    testsupport::writeFile(path("a.amf"), twoVolumes());
    testsupport::writeFile(path("b.amf"), "<amf><object></object></amf>");
    ModelIO io;
    ::testing::internal::CaptureStdout();
    // The temporary QByteArray lives to the end of the full expression, so the pointer from
    // constData() stays valid through the call.
    EXPECT_TRUE(io.loadModel(path("a.amf").toUtf8().constData(), models));
    EXPECT_FALSE(ModelIO().loadModel(path("b.amf").toUtf8().constData(), models));
    ::testing::internal::GetCapturedStdout();
    // Two earlier models plus one from a.amf, and nothing from b.amf, whose object has no
    // triangle. The new model is therefore at index 2.
    ASSERT_EQ(models.size(), 3u);
    EXPECT_EQ(models[2].faces.size(), 12u);
}

// Every construct that can hide markup from a reader, or show it markup
// where there is none: declarations and their encoding values, character
// references, comments, CDATA, processing instructions, document types,
// quotes, stray "<" and "&", bytes that are not UTF-8 and byte-order marks.
const std::vector<std::string>& markupConstructs()
{
    // Held in a static, so the returned reference stays valid. Adding, removing or moving an entry
    // changes what the seeded picks select, and with that the random texts of the deep test. The
    // NUL byte needs std::string(1, '\0'), as a literal would end at it.
    static const std::vector<std::string> constructs = {
        "<?xml version=\"1.0\"?>", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>", "<?xml encoding='utf-8 '?>",
        "<?xml version=\"1.0\" encoding=\"UTF8\"?>", "<?xml version=\"1.0\" encoding=\"&#85;TF-8\"?>",
        "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>", "<?xml version=\"1.0\" encoding=\"windows-1252\"?>",
        "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>", "<?xml version=\"1.0\" encoding=\"UTF-16\"?>",
        "<?xml version=\"1.0\" encoding=\"x-none\"?>", "<?xml version=\"1.0\" encoding=\"\"?>",
        "<?xml version=\"><!--\"?>", "<?XML version='", "<?xml version=\"", "<?xml?>",
        "&#60;", "&#x3C;", "&#x", "&#", "&#x<b a='x;", "&#1114112;", ";", "#;",
        "<!--", "-->", "<!-- c -->", "--",
        "<![CDATA[", "]]>", "<![CDATA[<a>]]>",
        "<?pi ", "?>", "<?pi <a>?>",
        "<!DOCTYPE amf [", "]>", "<!DOCTYPE amf [<!ENTITY e \"<a>\">]>", "<!DOCTYPE amf SYSTEM \"a.dtd\">",
        "<!ELEMENT a ((((((((b))))))))>", "<!ATTLIST amf u CDATA \"<a>\">", "<!",
        "\"", "'", "<b x=\"", "<b x='", "=",
        "<", "&", "< ", "<1", "&amp", "&e;",
        "\xE9", "\xF0", "\xC3", "\x80", "\x81", "\xFF", "\xFE",
        "\xEF\xBB\xBF", "\xFF\xFE", std::string(1, '\0'),
        "<a>", "</a>", "<a/>", "</", ">", "/>", " ", "x", "1"};
    return constructs;
}

// Reads the file on a thread with a small stack: a reader that recursed per
// element would overflow it long before the deepest text ends.
Loaded onSmallStack(const std::function<Loaded()>& load)
{
    // pthread_create passes a single pointer, so the callable and the place for its result travel
    // together. The struct lives on this stack and refers to the caller's function, which holds
    // because the thread is joined before this function returns.
    struct Run {
        const std::function<Loaded()>& load;
        Loaded r;
    } run {load, {}};
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    // 1 << 20 bytes is 1 MiB. At 100,000 nested elements that leaves about 10 bytes for each, far
    // less than one call frame.
    pthread_attr_setstacksize(&attr, 1 << 20);
    pthread_t thread;
    const int made = pthread_create(
        &thread, &attr,
        [](void* p) -> void* {
            auto* run = static_cast<Run*>(p);
            run->r = run->load();
            return nullptr;
        },
        &run);
    pthread_attr_destroy(&attr);
    // Not fatal: if no thread could be made, the result is the default Loaded and the join is
    // skipped, since there is no thread to wait for.
    EXPECT_EQ(made, 0);
    // Joined, not only finished: libxml2 frees the thread's own state as the
    // thread ends, and a later test counting libxml2's blocks would see it.
    if (made == 0)
        pthread_join(thread, nullptr);
    return run.r;
}

// Deep texts built from the constructs at random (a fixed sequence): none
// takes the reader down or lets it walk past its bound, each is refused with
// its reason, and deep plain nesting behind constructs that close is refused
// as too deep, whatever the declared encoding.
TEST_F(ModelFiles, AmfNoDeepTextTakesTheReaderDown)
{
    const std::vector<std::string>& constructs = markupConstructs();
    const std::vector<std::string> prologs = {
        "", "\xEF\xBB\xBF", "<?xml version=\"1.0\"?>", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>",
        "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>",
        "<?xml version=\"1.0\" encoding=\"windows-1252\"?>", "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>",
        "<?xml version=\"1.0\" encoding=\"UTF-16\"?>", "<?xml version=\"1.0\" encoding=\"x-none\"?>",
        "<?xml version=\"1.0\"?><!DOCTYPE amf [<!ENTITY e \"<a>\"><!ELEMENT a ((b))>]><!-- c --><?pi x?>"};
    // These entries leave no element open, so in a plain text the depth is exactly what the loop
    // writes. An entry that stayed open could hide the tags after it.
    const std::vector<std::string> closed = {"<!-- <a> -->", "<![CDATA[<a>]]>", "<?pi <a>?>", "&#60;", "&amp;", "&lt;",
                                             "\xE9", "\xC3\xA9", "'", "\"", ">", "\xEF\xBB\xBF", "<a/>"};
    // The seed and std::mt19937 give the same numbers with every standard library. The standard
    // distributions do not promise that, hence the plain remainders below.
    std::mt19937 random(7);
    auto pick = [&random](const std::vector<std::string>& from) { return from[random() % from.size()]; };
    int tooDeep = 0;
    for (int round = 0; round < 1500; ++round) {
        const bool plain = round % 3 == 0;
        // Every fiftieth round is 100,000 deep, to strain the small stack. The others run from 257
        // to 556, past the limit of 256 even without counting <amf>.
        const int depth = round % 50 == 0 ? 100000 : 257 + int(random() % 300);
        std::string text;
        if (plain) {
            text = pick(prologs) + "<amf>";
            for (int k = 0; k < depth; ++k)
                text += random() % 8 == 0 ? "<a>" + pick(closed) : std::string("<a>");
        } else {
            // One to eight constructs stand ahead of the nesting, and as many may follow it. Some
            // of them open a comment, section or quote that swallows tags, so such a round need
            // not be refused for its depth, only refused with a reason.
            for (int k = 1 + int(random() % 8); k > 0; --k)
                text += pick(constructs);
            for (int k = 0; k < depth; ++k)
                text += random() % 20 == 0 ? "<a>" + pick(constructs) : std::string("<a>");
            for (int k = 1 + int(random() % 8); k > 0; --k)
                text += pick(constructs);
        }
        if (round % 7 == 0) {
            // A content model nested as deep, which the document type's reader parses.
            std::string model = "<!DOCTYPE a [<!ELEMENT a ";
            for (int k = 0; k < depth; ++k)
                model += random() % 20 == 0 ? "(" + pick(constructs) : std::string("(");
            // The content model goes in front of the text, prolog included, and its brackets are
            // left open, so the reader meets this nesting first.
            text = model + text;
        }
        testsupport::writeFile(path("deep.amf"), text);
        const Loaded r = onSmallStack([this] { return loadExisting("deep.amf"); });
        ASSERT_FALSE(r.ok) << text.substr(0, 400);
        ASSERT_FALSE(r.failure.empty()) << text.substr(0, 400);
        const bool deep = r.failure == "the XML nests deeper than 256 elements";
        tooDeep += deep ? 1 : 0;
        // Rounds with a content model are left out because the document type may be refused first,
        // with other words.
        if (plain && round % 7 != 0) {
            ASSERT_TRUE(deep) << r.failure << "\n" << text.substr(0, 400);
        }
    }
    // Plain rounds alone bring 428: 500 of the 1500 rounds are multiples of 3, and 72 of those are
    // also multiples of 7.
    EXPECT_GT(tooDeep, 400);
}

// The root's unit gives the coordinates' length, in UTF-8 or read on as
// Latin-1.
TEST_F(ModelFiles, AmfCoordinatesAreTakenInTheFilesUnit)
{
    // The expected factor to millimetres. A root without a unit and the value "mm" both count as
    // millimetres.
    const std::vector<std::pair<std::string, double>> units = {
        {"", 1.0},         {" unit=\"millimeter\"", 1.0}, {" unit=\"inch\"", 25.4},   {" unit=\"feet\"", 304.8},
        {" unit=\"meter\"", 1000.0}, {" unit=\"micron\"", 0.001},  {" unit=\"mm\"", 1.0}};
    AmfObject o;
    // A tetrahedron with legs of 2 along the axes, so the largest coordinate is 2 in the file's
    // unit: 50.8 for inches, 2000 for metres.
    o.points = {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}, {0, 0, 2}};
    o.volumes = {{"", "", {{0, 2, 1}, {0, 1, 3}, {0, 3, 2}, {1, 2, 3}}}};
    for (const auto& [unit, millimetres] : units) {
        for (const std::string& metadata : {std::string(), std::string("<metadata>Caf\xE9</metadata>")}) {
            SCOPED_TRACE(unit + (metadata.empty() ? "" : ", read again"));
            std::string text = "<?xml version=\"1.0\"?>\n<amf" + unit + ">\n" + amfObject(o) + "</amf>\n";
            // The byte that is not UTF-8 comes after the root's start tag, so the unit has been
            // read once before the reader starts again as Latin-1. The factor must be neither lost
            // nor applied twice: inches would then give 1290.32 in place of 50.8.
            text.insert(text.find("<mesh>"), metadata);
            Loaded r = load("u.amf", text);
            ASSERT_TRUE(r.ok) << r.out;
            // Checks both directions: the notice must appear when the Latin-1 byte is there and
            // stay away when it is not.
            EXPECT_EQ(r.err.find("read as Latin-1") != std::string::npos, !metadata.empty()) << r.err;
            ASSERT_EQ(r.models.size(), 1u);
            double top = 0.0;
            for (const VolumeVertex& v : r.models[0].vertices)
                top = std::max({top, v.pointMM.x, v.pointMM.y, v.pointMM.z});
            EXPECT_DOUBLE_EQ(top, 2.0 * millimetres);
        }
    }
}

// libxml2's blocks, counted while a test holds its allocation hooks.
std::atomic<long> xmlBlocks {0};

// A failed allocation is not counted, since no block exists that could later be freed.
void* countedMalloc(size_t size)
{
    void* p = std::malloc(size);
    xmlBlocks += p ? 1 : 0;
    return p;
}

// Only a call with a null pointer creates a block, as realloc then acts like malloc. Resizing
// keeps the count, and so does a failure, which leaves the old block allocated.
void* countedRealloc(void* p, size_t size)
{
    void* q = std::realloc(p, size);
    xmlBlocks += !p && q ? 1 : 0;
    return q;
}

// Freeing null is legal and releases nothing, so it must not lower the count.
void countedFree(void* p)
{
    xmlBlocks -= p ? 1 : 0;
    std::free(p);
}

// strdup takes its memory from malloc, so countedFree can release the copy and balance the count.
char* countedStrdup(const char* s)
{
    char* d = strdup(s);
    xmlBlocks += d ? 1 : 0;
    return d;
}

// A document type's declarations are read for nothing; what libxml2 built
// of them must go with the parser.
TEST_F(ModelFiles, AmfDeclarationsLeaveNoLibxml2Memory)
{
    xmlFreeFunc oldFree = nullptr;
    xmlMallocFunc oldMalloc = nullptr;
    xmlReallocFunc oldRealloc = nullptr;
    xmlStrdupFunc oldStrdup = nullptr;
    ASSERT_EQ(xmlMemGet(&oldFree, &oldMalloc, &oldRealloc, &oldStrdup), 0);
    // The four hooks are replaced together, or blocks would be counted on one side only. Blocks
    // made before the switch may be freed after it, which can push the counter below zero, so the
    // test compares two readings and ignores the absolute value.
    ASSERT_EQ(xmlMemSetup(countedFree, countedMalloc, countedRealloc, countedStrdup), 0);
    for (const char* declaration :
         {"<!ENTITY ten \"10\">", "<!ENTITY pic SYSTEM \"pic.png\" NDATA png>", "<!ENTITY % p \"x\">",
          "<!ATTLIST amf unit CDATA \"mm\">", "<!ELEMENT amf ANY>"}) {
        SCOPED_TRACE(declaration);
        std::string text = twoVolumes();
        // Goes after the declaration's line and before <amf>, the place XML allows for a document
        // type.
        text.insert(text.find('\n') + 1, std::string("<!DOCTYPE amf [") + declaration + "]>\n");
        load("d.amf", text); // libxml2's first use sets up what it keeps
        const long before = xmlBlocks;
        load("d.amf", text);
        // EXPECT and not ASSERT: a fatal failure would return from the test before the old hooks
        // are put back.
        EXPECT_EQ(xmlBlocks - before, 0);
    }
    xmlMemSetup(oldFree, oldMalloc, oldRealloc, oldStrdup);
}

} // namespace amf_loading
