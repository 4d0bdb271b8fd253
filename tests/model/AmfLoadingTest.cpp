// AMF files, plain and zipped: volumes become material regions with their
// colours; broken files fail and never load an earlier file's text.
#include "tests/model/ModelFileFixtures.h"

#include "profiles/PathFinder.h"

#include <QFile>
#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <libxml/xmlmemory.h>
#include <random>
#include <tinyxml.h>

using namespace modelfixture;

namespace amf_loading {

struct AmfVolume {
    std::string attributes;
    std::string colour;
    std::vector<Tri> tris;
};

struct AmfObject {
    std::string colour;
    std::vector<Point> points;
    std::vector<AmfVolume> volumes;
};

std::string colour(const char* r, const char* g, const char* b)
{
    return std::string("<color><r>") + r + "</r><g>" + g + "</g><b>" + b + "</b></color>";
}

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
    o.volumes = {{" materialid=\"1\"", "", part(tris, 0, 6)},
                 {" materialid=\"2\" type=\"solid\"", colour("0", "0.5", "1"), part(tris, 6, 12)}};
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<amf unit=\"millimeter\">\n" + before
        + "  <material id=\"1\">" + colour("1", "0", "0") + "</material>\n" + amfObject(o)
        + "  <texture id=\"3\" width=\"1\">" + colour("0.2", "0.2", "0.2") + "</texture>\n"
        + "  <material id=\"2\">" + colour("0", "1", "0") + "</material>\n</amf>\n";
}

void expectTwoVolumes(Loaded& r)
{
    ASSERT_TRUE(r.ok) << r.out;
    ASSERT_EQ(r.models.size(), 1u);
    zoltVolume& m = r.models[0];
    expectCube(m);
    ASSERT_EQ(m.materials.size(), 2u);
    EXPECT_EQ(m.materials[0].materialId, 1);
    EXPECT_EQ(m.materials[0].color, ModelColor(255, 0, 0, 255));
    EXPECT_EQ(m.materials[0].faceEnd, 6);
    EXPECT_EQ(m.materials[1].materialId, 2);
    EXPECT_EQ(m.materials[1].color, ModelColor(0, 127, 255, 255));
    EXPECT_EQ(m.materials[1].faceEnd, 12);
}

QString resultText()
{
    return PathFinder::FilePathInApplictionDataLocationDirectory("result.txt");
}

struct AmfCase {
    const char* name;
    std::function<void(const QString& path)> write;
};

void PrintTo(const AmfCase& c, std::ostream* os) { *os << c.name; }

std::vector<AmfCase> goodCases()
{
    auto plain = [](std::string text) { return [text](const QString& p) { testsupport::writeFile(p, text); }; };
    std::string bare = twoVolumes();
    bare.erase(0, bare.find('\n') + 1);
    std::string crlf;
    for (char c : twoVolumes())
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    // Read whole (the undeclared entity), as Latin-1: no byte swallows the
    // markup after it.
    std::string latin1Names = "<metadata>a&nbsp;b</metadata>";
    for (int i = 0; i < 300; ++i)
        latin1Names += "<metadata>Caf\xE9</metadata><metadata>\xE9<x/></metadata>";
    std::string latin1 = twoVolumes(latin1Names);
    latin1.replace(latin1.find("UTF-8"), 5, "ISO-8859-1");
    return {
        {"plain", plain(twoVolumes())},
        {"latin1_read_whole", plain(latin1)},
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
    Loaded r = loadExisting("cube.amf");
    expectTwoVolumes(r);
    // The text went through the data folder.
    const std::string text = testsupport::readFile(resultText());
    EXPECT_NE(text.find("<material id=\"2\">"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Forms, AmfGood, ::testing::ValuesIn(goodCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ModelFiles, AmfObjectsBecomeModelsEachCheckedAndBoundedByUsedVertices)
{
    const auto tris = cubeTris();
    AmfObject a;
    a.colour = colour("0", "0", "1");
    a.points = cubePoints();
    a.points.insert(a.points.begin() + 3, Point {900, 900, 900}); // used by no triangle
    std::vector<Tri> shifted;
    for (Tri t : tris) {
        for (int& i : t)
            i += i >= 3 ? 1 : 0;
        shifted.push_back(t);
    }
    a.volumes = {{" materialid=\"1\"", "", shifted}};
    AmfObject b;
    b.points = cubePoints();
    std::vector<Tri> inward;
    for (Tri t : tris)
        inward.push_back({t[0], t[2], t[1]});
    b.volumes = {{"", "", inward}};
    const std::string text = "<?xml version=\"1.0\"?>\n<amf>\n<material id=\"1\">" + colour("1", "0", "0")
        + "</material>\n" + amfObject(a) + amfObject(b) + "</amf>\n";
    Loaded r = load("two.AMF", text);
    ASSERT_TRUE(r.ok) << r.out;
    ASSERT_EQ(r.models.size(), 2u);
    for (zoltVolume& m : r.models)
        expectCube(m); // the second was turned the right way out
    EXPECT_EQ(r.models[0].materials[0].color, ModelColor(0, 0, 255, 255)); // object colour over material colour
    EXPECT_EQ(r.models[1].materials[0].materialId, -1);
    EXPECT_EQ(r.models[1].materials[0].color, ModelColor(255, 255, 255, 255));
    EXPECT_EQ(r.models[1].materials[0].faceEnd, 12);
}

TEST_F(ModelFiles, AmfColourChannelsCarryOverAndAreClamped)
{
    const auto tris = cubeTris();
    AmfObject o;
    o.points = cubePoints();
    o.volumes = {{" materialid=\"1\"", colour("0.5", "2", "-1"), part(tris, 0, 4)},
                 {"", "<color><g>0.25</g><b>0.75</b></color>", part(tris, 4, 8)},
                 {" materialid=\"4\"", "", part(tris, 8, 12)}};
    Loaded r = load("c.amf", "<?xml version=\"1.0\"?><amf>" + amfObject(o) + "<material id=\"4\"></material></amf>");
    ASSERT_TRUE(r.ok) << r.out;
    const auto& mats = r.models[0].materials;
    ASSERT_EQ(mats.size(), 3u);
    EXPECT_EQ(mats[0].color, ModelColor(127, 255, 0, 255));
    EXPECT_EQ(mats[1].color, ModelColor(127, 63, 191, 255)); // red from the colour before
    EXPECT_EQ(mats[2].color, ModelColor(0, 0, 0, 255));      // a material without colour
    EXPECT_EQ(std::vector<int>({mats[0].faceEnd, mats[1].faceEnd, mats[2].faceEnd}), std::vector<int>({4, 8, 12}));
}

struct BadCase {
    const char* name;
    std::function<void(const QString& path)> write;
    const char* message;
};

void PrintTo(const BadCase& c, std::ostream* os) { *os << c.name; }

std::vector<BadCase> badCases()
{
    auto plain = [](std::string text) { return [text](const QString& p) { testsupport::writeFile(p, text); }; };
    auto withTriangle = [](const std::string& triangle) {
        AmfObject o;
        o.points = cubePoints();
        o.volumes = {{"", "", cubeTris()}};
        std::string text = "<amf>" + amfObject(o) + "</amf>";
        return text.replace(text.find("<triangle>"), 0, triangle);
    };
    std::string deep = "<?xml version=\"1.0\"?><amf>";
    std::string opens;
    for (int i = 0; i < 100000; ++i)
        opens += "<a>";
    deep += opens;
    AmfObject empty;
    empty.points = cubePoints();
    return {
        {"corner_beyond_vertices", plain(withTriangle("<triangle><v1>0</v1><v2>1</v2><v3>8</v3></triangle>")),
         "object 1, triangle 1: corner 8 is not one of its 8 vertices"},
        {"negative_corner", plain(withTriangle("<triangle><v1>-1</v1><v2>1</v2><v3>2</v3></triangle>")), "corner -1"},
        {"missing_corner", plain(withTriangle("<triangle><v1>0</v1><v2>1</v2></triangle>")), "a corner is missing"},
        {"corner_not_a_number", plain(withTriangle("<triangle><v1>0</v1><v2>1</v2><v3>x</v3></triangle>")),
         "corner -1"},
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
        // Markup TinyXML goes on to parse behind a quote it reads past: a
        // declaration's quoted version, a quote a UTF-8 lead byte swallows.
        {"too_deep_behind_declaration_quote", plain("<?xml version=\"><!--\"?><amf>" + opens + "-->"),
         "nests deeper than 256"},
        {"too_deep_behind_swallowed_quote",
         plain("<?xml version=\"1.0\"?><amf><x a=\"\xE9\" b='\">" + opens + "'>"), "nests deeper than 256"},
        // TinyXML reads a "<" that starts no name to the next ">".
        {"too_deep_behind_unknown_markup", plain("<?xml version=\"1.0\"?><amf>< '>" + opens + "'"),
         "nests deeper than 256"},
        // TinyXML takes "&#x" up to the next ";" as one reference.
        {"too_deep_behind_character_reference", plain("<?xml version=\"1.0\"?><amf>&#x<b a='x;" + opens),
         "nests deeper than 256"},
        {"not_xml", plain("<?xml version=\"1.0\"?><amf><object>"), "not readable XML"},
        // Where TinyXML found the "=" missing.
        {"attribute_without_value", plain("<amf>\n  <object a=\"1\" b>\n</amf>\n"),
         "not readable XML: Error reading Attributes. (line 2, column 18)"},
        // TinyXML steps a lead byte's whole length, past the text's end.
        {"cut_after_lead_byte", plain("<?xml version=\"1.0\"?><amf><object>ab\xF0"), "not readable XML"},
        {"cut_after_lead_byte_in_value", plain("<?xml version=\"1.0\"?><amf><object a=\"\xF0"), "not readable XML"},
        {"empty_text", plain(" "), "not readable XML"},
        {"damaged_zip", plain(std::string("PK\x03\x04", 4) + std::string(200, '\x11')), "not a readable zip archive"},
        {"zip_without_entries", [](const QString& p) { writeZip(p, {}); }, "zip archive"},
        {"zip_with_empty_entry", [](const QString& p) { writeZip(p, {{"cube.amf", ""}}); }, "nothing was extracted"},
    };
}

class AmfBad : public ModelFiles, public ::testing::WithParamInterface<BadCase> {};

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
    ASSERT_TRUE(QFile::exists(resultText()));
    for (const std::string& broken : {std::string("PK\x03\x04 broken", 11), std::string("PK")}) {
        Loaded r = load("broken.amf", broken);
        EXPECT_FALSE(r.ok);
        EXPECT_TRUE(r.models.empty());
        EXPECT_FALSE(QFile::exists(resultText()));
    }
}

TEST_F(ModelFiles, AmfLoadsAfterExistingModelsAndKeepsThemOnFailure)
{
    std::vector<zoltVolume> models(2);
    testsupport::writeFile(path("a.amf"), twoVolumes());
    testsupport::writeFile(path("b.amf"), "<amf><object></object></amf>");
    ModelIO io;
    ::testing::internal::CaptureStdout();
    EXPECT_TRUE(io.loadModel(path("a.amf").toUtf8().constData(), models));
    EXPECT_FALSE(ModelIO().loadModel(path("b.amf").toUtf8().constData(), models));
    ::testing::internal::GetCapturedStdout();
    ASSERT_EQ(models.size(), 3u);
    EXPECT_EQ(models[2].faces.size(), 12u);
}

// How deep TinyXML nested the elements it read, an empty one not counted.
int tinyXmlDepth(const TiXmlNode* root)
{
    int deepest = 0;
    std::vector<std::pair<const TiXmlNode*, int>> open {{root, 0}};
    while (!open.empty()) {
        const auto [node, depth] = open.back();
        open.pop_back();
        deepest = std::max(deepest, depth);
        for (const TiXmlNode* c = node->FirstChild(); c; c = c->NextSibling())
            open.push_back({c, depth + (c->Type() == TiXmlNode::TINYXML_ELEMENT && c->FirstChild() ? 1 : 0)});
    }
    return deepest;
}

// Texts of deep nesting behind pieces that read otherwise to TinyXML than to
// a plain scan (quotes, lead bytes, references, declarations, comments):
// wherever TinyXML nests past the bound, the read refuses the text before
// TinyXML walks it.
TEST_F(ModelFiles, AmfNestingCheckNeverFallsShortOfTinyXml)
{
    const std::vector<std::string> pieces = {
        "<a>", "<a>", "<a>", "</a>", "<a/>", "</", ">", "/>", "=", " ", "x", "1", "\"", "'", "<b x=\"", "<b x='",
        "\xE9", "\xF0", "\xC3", "\xEF\xBB\xBF", "&#x", "&#", ";", "#;", "x;", "<!--", "-->", "<![CDATA[", "]]>",
        "<!", "<?", "< ", "<1", "?>", "<?xml?>", "<?xml version=\"", "<?XML version='", "<?xml encoding='latin1'?>"};
    std::mt19937 random(7);
    int deep = 0;
    for (int round = 0; round < 20000; ++round) {
        std::string text;
        const int around = 1 + int(random() % 12);
        for (int k = 0; k < around; ++k)
            text += pieces[random() % pieces.size()];
        for (int k = 0; k < 270; ++k)
            text += random() % 40 == 0 ? "<a>" + pieces[random() % pieces.size()] : "<a>";
        for (int k = 0; k < around; ++k)
            text += pieces[random() % pieces.size()];
        TiXmlDocument doc;
        doc.Parse((text + std::string(3, '\0')).c_str(), nullptr, TIXML_DEFAULT_ENCODING);
        if (tinyXmlDepth(&doc) <= 256)
            continue;
        ++deep;
        testsupport::writeFile(path("deep.txt"), text);
        ModelIO io;
        std::vector<zoltVolume> models;
        ::testing::internal::CaptureStdout();
        io.loadVolumeAMF(path("deep.txt").toUtf8().constData(), models);
        ::testing::internal::GetCapturedStdout();
        ASSERT_NE(io.failureReason().find("nests deeper than 256"), std::string::npos) << text;
    }
    EXPECT_GT(deep, 200);
}

// The root's unit gives the coordinates' length, read as a stream or whole.
TEST_F(ModelFiles, AmfCoordinatesAreTakenInTheFilesUnit)
{
    const std::vector<std::pair<std::string, double>> units = {
        {"", 1.0},         {" unit=\"millimeter\"", 1.0}, {" unit=\"inch\"", 25.4},   {" unit=\"feet\"", 304.8},
        {" unit=\"meter\"", 1000.0}, {" unit=\"micron\"", 0.001},  {" unit=\"mm\"", 1.0}};
    AmfObject o;
    o.points = {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}, {0, 0, 2}};
    o.volumes = {{"", "", {{0, 2, 1}, {0, 1, 3}, {0, 3, 2}, {1, 2, 3}}}};
    for (const auto& [unit, millimetres] : units) {
        for (const std::string& metadata : {std::string(), std::string("<metadata>a&nbsp;b</metadata>")}) {
            SCOPED_TRACE(unit + (metadata.empty() ? "" : ", read whole"));
            std::string text = "<?xml version=\"1.0\"?>\n<amf" + unit + ">\n" + amfObject(o) + "</amf>\n";
            text.insert(text.find("<mesh>"), metadata);
            Loaded r = load("u.amf", text);
            ASSERT_TRUE(r.ok) << r.out;
            EXPECT_EQ(r.err.find("read whole") != std::string::npos, !metadata.empty()) << r.err;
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

void* countedMalloc(size_t size)
{
    void* p = std::malloc(size);
    xmlBlocks += p ? 1 : 0;
    return p;
}

void* countedRealloc(void* p, size_t size)
{
    void* q = std::realloc(p, size);
    xmlBlocks += !p && q ? 1 : 0;
    return q;
}

void countedFree(void* p)
{
    xmlBlocks -= p ? 1 : 0;
    std::free(p);
}

char* countedStrdup(const char* s)
{
    char* d = strdup(s);
    xmlBlocks += d ? 1 : 0;
    return d;
}

// A text with declarations is refused by the stream reader, which stops at the
// first; what libxml2 built of it must go with the parser.
TEST_F(ModelFiles, AmfDeclarationsLeaveNoLibxml2Memory)
{
    xmlFreeFunc oldFree = nullptr;
    xmlMallocFunc oldMalloc = nullptr;
    xmlReallocFunc oldRealloc = nullptr;
    xmlStrdupFunc oldStrdup = nullptr;
    ASSERT_EQ(xmlMemGet(&oldFree, &oldMalloc, &oldRealloc, &oldStrdup), 0);
    ASSERT_EQ(xmlMemSetup(countedFree, countedMalloc, countedRealloc, countedStrdup), 0);
    for (const char* declaration :
         {"<!ENTITY ten \"10\">", "<!ENTITY pic SYSTEM \"pic.png\" NDATA png>", "<!ENTITY % p \"x\">",
          "<!ATTLIST amf unit CDATA \"mm\">", "<!ELEMENT amf ANY>"}) {
        SCOPED_TRACE(declaration);
        std::string text = twoVolumes();
        text.insert(text.find('\n') + 1, std::string("<!DOCTYPE amf [") + declaration + "]>\n");
        load("d.amf", text); // libxml2's first use sets up what it keeps
        const long before = xmlBlocks;
        load("d.amf", text);
        EXPECT_EQ(xmlBlocks - before, 0);
    }
    xmlMemSetup(oldFree, oldMalloc, oldRealloc, oldStrdup);
}

} // namespace amf_loading
