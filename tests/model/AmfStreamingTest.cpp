// AMF texts as they are written: each reads as its plain twin or is refused
// with its reason, a mesh equal to its STL twin, wide encodings and cut texts
// refused as such, and a packed entry refused once it inflates past its bound.
#include "common/AddressSpaceCap.h"
#include "common/BinaryStl.h"
#include "tests/model/ModelFileFixtures.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTranslator>
#include <cmath>
#include <map>
#include <regex>
#include <sstream>
#include <unzip.h>

using namespace modelfixture;

namespace amf_streaming {

// One read's outcome, everything a caller or a later step sees.
struct Read {
    // Taken straight from the loader's return value. The other fields are filled whether it is
    // true or false, so a refused read can still be checked for leftover models or a changed
    // colour.
    bool ok = false;
    std::string reason;
    // A refusal is expected to leave this empty. The cut, damaged-zip and wide-encoding tests
    // check that no half-read model comes back.
    std::vector<zoltVolume> models;
    QList<ModelColor> materialColors;
    QList<ModelColor> objectColors;
    // A text refused while its XML is being read should leave this at a default ModelColor.
    // Several tests compare it with ModelColor() after a refusal.
    ModelColor workingColor;
    bool readAgain = false; // read a second time as Latin-1
    std::string printed;    // on standard output
};

// The AMF read of the text at path, without the loader's later checks.
Read readAmf(const QString& path)
{
    // Each call builds its own ModelIO, so no colour or reason from one read can leak into the
    // next one it is compared with.
    Read r;
    ModelIO io;
    // The bytes need a named owner here, because the loader is handed a bare pointer into them.
    const QByteArray p = path.toUtf8();
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    // Both streams are captured around this one call. GoogleTest allows one capturer per stream at
    // a time, so each capture has to be ended below before readAmf is called again.
    r.ok = io.loadModelAMF(p.constData(), r.models);
    r.printed = ::testing::internal::GetCapturedStdout();
    // The second read is recognised by this phrase on standard error and by nothing else. Reword
    // the message in the loader and readAgain stays false, which fails the cases that expect a
    // second read.
    r.readAgain = ::testing::internal::GetCapturedStderr().find("read again as Latin-1") != std::string::npos;
    // The reason and the colours live in the ModelIO, so they are copied out before it is
    // destroyed on return.
    r.reason = io.failureReason();
    r.materialColors = io.materialColors;
    r.objectColors = io.objectColors;
    r.workingColor = io.workingColor;
    return r;
}

// Compares two loaded volumes field by field, in order, so vertices and faces must also be
// numbered alike. The ASSERT macros need a void function and leave only this function, not the
// calling test.
void expectSameModel(const zoltVolume& a, const zoltVolume& b, bool sameMaterials = true)
{
    // The sizes are asserted rather than expected because the loops below index b by a's counts.
    ASSERT_EQ(a.vertices.size(), b.vertices.size());
    ASSERT_EQ(a.faces.size(), b.faces.size());
    for (size_t v = 0; v < a.vertices.size(); ++v) {
        // A bytewise comparison is stricter than ==: 0 and -0 differ here, and equal NaN bytes
        // match. The twins must come out with identical bits, not merely close values.
        EXPECT_EQ(std::memcmp(&a.vertices[v].pointMM, &b.vertices[v].pointMM, sizeof(FPoint3)), 0) << "vertex " << v;
        EXPECT_EQ(a.vertices[v].point, b.vertices[v].point) << "vertex " << v;
        // Connected and neighbouring faces are derived from the triangles, so comparing them shows
        // that the derived links agree as well as the raw input.
        EXPECT_EQ(a.vertices[v].connectedFaces, b.vertices[v].connectedFaces) << "vertex " << v;
    }
    for (size_t f = 0; f < a.faces.size(); ++f)
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(a.faces[f].vertexIndex[k], b.faces[f].vertexIndex[k]) << "face " << f;
            EXPECT_EQ(a.faces[f].neighborFace[k], b.faces[f].neighborFace[k]) << "face " << f;
        }
    // The STL comparison passes false and checks the AMF's single material itself.
    if (!sameMaterials)
        return;
    ASSERT_EQ(a.materials.size(), b.materials.size());
    for (size_t m = 0; m < a.materials.size(); ++m) {
        EXPECT_EQ(a.materials[m].materialId, b.materials[m].materialId);
        EXPECT_EQ(a.materials[m].color, b.materials[m].color);
        // Comparing faceEnd shows that the faces are divided among the materials at the same
        // places, which the colours alone would not show.
        EXPECT_EQ(a.materials[m].faceEnd, b.materials[m].faceEnd);
    }
}

// Compares everything a read returns except readAgain and printed. Those are left out because a
// text read a second time as Latin-1 must still equal a twin that was read once. Two refusals with
// the same reason also count as equal, so callers assert that one of the reads succeeded first.
void expectSameRead(const Read& a, const Read& b)
{
    EXPECT_EQ(a.ok, b.ok);
    EXPECT_EQ(a.reason, b.reason);
    EXPECT_EQ(a.materialColors, b.materialColors);
    EXPECT_EQ(a.objectColors, b.objectColors);
    EXPECT_EQ(a.workingColor, b.workingColor);
    // Asserted, since the loop indexes b.models by a's count.
    ASSERT_EQ(a.models.size(), b.models.size());
    for (size_t i = 0; i < a.models.size(); ++i)
        expectSameModel(a.models[i], b.models[i]);
}

// Six decimals are enough to write a multiple of 1/64 exactly, as 1/64 is 0.015625. The sphere's
// coordinates depend on that to survive the trip through text.
std::string num6(double v)
{
    std::string s;
    engine::appendFixed(s, v, 6);
    return s;
}

// The components are passed as text, not numbers, so that a case controls the exact characters the
// reader meets.
std::string colour(const char* r, const char* g, const char* b)
{
    return std::string("<color><r>") + r + "</r><g>" + g + "</g><b>" + b + "</b></color>";
}

// The cube with two volumes; inside is put in the first volume, before its
// triangles, and after is put after the object.
std::string cube(const std::string& inside = "", const std::string& after = "", const std::string& head =
                     "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<amf unit=\"millimeter\">\n")
{
    const auto tris = cubeTris();
    std::string out = head + "  <material id=\"1\">" + colour("1", "0", "0") + "</material>\n  <object id=\"7\">\n"
        + colour("0", "0", "0.5") + "    <mesh>\n      <vertices>\n";
    // One vertex goes on each line. The corner refusals speak of 8 vertices, so the fixture's
    // point count is part of what they expect.
    for (const Point& p : cubePoints())
        out += "        <vertex><coordinates><x>" + num(p[0]) + "</x><y>" + num(p[1]) + "</y><z>" + num(p[2])
            + "</z></coordinates></vertex>\n";
    out += "      </vertices>\n";
    // The volume tags are written between triangles by index: triangles 0 to 5 fall in the first
    // volume, the rest in the second.
    for (size_t t = 0; t < tris.size(); ++t) {
        if (t == 0)
            out += "      <volume materialid=\"1\">\n" + inside;
        // The second volume names material 2, which no material element declares, and carries a
        // colour of its own. The first volume refers to the material declared at the top.
        if (t == 6)
            out += "      </volume>\n      <volume materialid=\"2\">" + colour("0.2", "0.4", "0.6") + "\n";
        out += "        <triangle><v1>" + std::to_string(tris[t][0]) + "</v1><v2>" + std::to_string(tris[t][1])
            + "</v2><v3>" + std::to_string(tris[t][2]) + "</v3></triangle>\n";
    }
    // after lands between the object's end and the root's end, so it is still inside the root.
    // Text meant to follow the root is appended by the caller instead.
    return out + "      </volume>\n    </mesh>\n  </object>\n" + after + "</amf>\n";
}

// The first vertex's x element replaced by the given text.
std::string firstX(const std::string& element, std::string text = cube())
{
    // The replaced stretch runs from "<x>" through the 4 characters of "</x>", so the new text
    // must bring its own tags. The search takes the first match, so nothing before the first
    // vertex may contain "<x>".
    const size_t at = text.find("<x>");
    return text.replace(at, text.find("</x>") + 4 - at, element);
}

// The first triangle's first corner replaced by the given text.
std::string firstV1(const std::string& element)
{
    // Works like firstX, with 5 characters for "</v1>". An empty element removes the corner
    // altogether, which is how the missing corner case is made.
    std::string text = cube();
    const size_t at = text.find("<v1>");
    return text.replace(at, text.find("</v1>") + 5 - at, element);
}

// Wraps inner in depth elements. Placed in the first volume, it sits below amf, object, mesh and
// volume, so depth 252 makes the innermost element the 256th level. One more element inside it is
// the 257th, which is the first that has to be refused.
std::string nested(int depth, const std::string& inner)
{
    std::string open, close;
    for (int i = 0; i < depth; ++i) {
        open += "<n>";
        close += "</n>";
    }
    // The open and close tags are gathered in step, so the result is balanced, and a depth of 0
    // returns inner unchanged.
    return open + inner + close;
}

// A text and what it reads as: the same as a plain text (`same`), or a
// refusal whose reason holds `refused`.
struct TextCase {
    // Also becomes part of the GoogleTest name, so it must be unique among the cases and hold only
    // letters, digits and underscores.
    const char* name;
    std::string text;
    // The twin is loaded by the same reader and the two results are compared, so no expected
    // coordinates have to be written out. It is left empty in the cases that expect a refusal.
    std::string same;
    // A non-empty value is what makes the test expect a refusal. It is searched for anywhere in
    // the reason, so it may be just the part that matters.
    std::string refused;
    bool readAgain = false; // as Latin-1, once the text as its declaration names it did not read
    bool sliced = false;    // and its G-code is its twin's
};

// Lets GoogleTest show a case by its name instead of dumping its fields, some of which are texts
// of millions of bytes. It is found through the argument's type, so it must stay in the same
// namespace as TextCase.
void PrintTo(const TextCase& c, std::ostream* os) { *os << c.name; }

// Builds the whole table in memory when the tests are registered, not when one of them runs. The
// helpers at its top make the shared texts and their twins, so a change to one of them reaches
// many rows.
std::vector<TextCase> textCases()
{
    // Cuts off everything through the first line break, which leaves the text starting at its
    // <amf> tag.
    std::string bare = cube();
    bare.erase(0, bare.find('\n') + 1);
    // The twin for cases that replace the head by a bare <amf>. The head must match in the twin,
    // because the default one also carries a unit attribute.
    const std::string undeclared = cube("", "", "<amf>\n");
    // Each line feed becomes a carriage return and a line feed, the other characters are copied as
    // they are.
    std::string crlf;
    for (char c : cube())
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    // The skipped texture holds elements that would change the model if they were read: a colour,
    // a vertex, an object and a triangle. A second texture is nested at its end, so a reader that
    // stopped skipping at the first </texture> would go wrong there.
    const std::string texture = "<texture id=\"3\"><color><r>0.9</r><g>0.9</g><b>0.9</b></color>"
                                "<vertices><vertex><coordinates><x>99</x></coordinates></vertex></vertices>"
                                "<object/><triangle><v1>0</v1></triangle><texture><b>1</b></texture></texture>";
    // The byte FC cannot occur in UTF-8, so this name forces the question of encoding. Literals
    // are split after a hex escape because an escape swallows each hex digit that follows:
    // "\xA0""5" written in one piece would be a single out-of-range escape.
    const std::string name = "<metadata type=\"name\">W\xFC""rfel</metadata>";
    auto declared = [](const char* encoding) {
        return std::string("<?xml version=\"1.0\" encoding=\"") + encoding + "\"?>\n<amf>\n";
    };
    // A name in the file's and in the object's metadata, as slicers write them.
    auto named = [](std::string text, const std::string& name) {
        // The same metadata line is used for the file and the object, and the name is inserted
        // raw. A case that wants it escaped passes it escaped.
        const std::string metadata = "<metadata type=\"name\">" + name + "</metadata>\n";
        // 16 is the length of the object's start tag with its line break: 15 characters of tag and
        // one line feed. The metadata therefore begins on the line after the tag.
        text.insert(text.find("<object id=\"7\">\n") + 16, metadata);
        text.insert(text.find('\n', text.find("<amf")) + 1, metadata);
        return text;
    };
    // Serves as the plain twin: here the ampersand is properly escaped, while the case itself
    // writes it raw.
    const std::string nut = named(cube(), "Nuts&amp;Bolts.stl");
    // As Slic3r 1.3 exported an object named "A&B;C.stl": the name raw, in
    // the object's and its volume's metadata.
    auto slic3r = [](const std::string& name) {
        // The volume's copy of the name goes in through inside, the object's is inserted
        // afterwards. The head has an extra metadata line, so these texts have their own line
        // numbering.
        std::string text = cube("<metadata type=\"name\">" + name + "</metadata>\n", "",
                                "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<amf unit=\"millimeter\">\n"
                                "<metadata type=\"cad\">Slic3r 1.3.0</metadata>\n");
        text.insert(text.find("<object id=\"7\">\n") + 16, "    <metadata type=\"name\">" + name + "</metadata>\n");
        return text;
    };
    // Long enough that one comment, CDATA section or attribute value made of it is expected to
    // break the reader's bound. Several rows embed a copy, so the table takes tens of megabytes;
    // lengthening it costs that much again for each row.
    const std::string huge(10500000, 'a');
    return {
        {"no_declaration", bare, cube(), ""},
        {"byte_order_mark", "\xEF\xBB\xBF" + cube(), cube(), ""},
        {"blanks_before_declaration", "  \n" + cube(), cube(), ""},
        {"crlf", crlf, cube(), ""},
        {"texture_skipped", cube(texture, texture), cube(), ""},
        // The red a colour leaves out is the one read last, the object's.
        {"colour_carries_over", cube("<color><g>0.25</g><b>0.75</b></color>"),
         cube("<color><r>0</r><g>0.25</g><b>0.75</b></color>"), ""},
        {"colour_without_blue_not_stored", cube("<color><r>0.5</r></color>"), cube(), ""},
        {"elements_before_any_object",
         cube("", "", "<amf><volume materialid=\"3\"/><vertex><coordinates><x>99</x></coordinates></vertex>"
                      "<triangle><v1>0</v1></triangle><color><b>1</b></color>\n"),
         undeclared, ""},
        // A number is its element's character data and CDATA joined.
        {"comment_inside_number", firstX("<x>1<!-- c -->2</x>"), firstX("<x>12</x>"), ""},
        {"cdata_inside_number", firstX("<x>1<![CDATA[2]]></x>"), firstX("<x>12</x>"), ""},
        {"instruction_inside_corner", firstV1("<v1>0<?pi x?>1</v1>"), firstV1("<v1>01</v1>"), ""},
        {"element_inside_corner", firstV1("<v1>0<q>7</q>1</v1>"), firstV1("<v1>01</v1>"), ""},
        {"references_in_number", firstX("<x> &#x31;&#48;.5</x>"), firstX("<x>10.5</x>"), ""},
        {"unicode_ends_number", firstX("<x>10\xC2\xA0""5</x>"), firstX("<x>10</x>"), ""},
        {"latin1_ends_number", firstX("<x>1\xB5""5</x>"), firstX("<x>1</x>"), ""},
        {"garbage_coordinate", firstX("<x>abc</x>"), firstX("<x>0</x>"), ""},
        {"fractional_corner", firstV1("<v1>0.9</v1>"), firstV1("<v1>0</v1>"), ""},
        {"negative_fraction_corner", firstV1("<v1>-0.5</v1>"), firstV1("<v1>0</v1>"), ""},
        {"overflowing_coordinate", firstX("<x>1e400</x>"), "", "coordinate not finite or too large (object 1, vertex 0)"},
        {"overflowing_corner", firstV1("<v1>1e400</v1>"), "", "object 1, triangle 1: corner 1e400 is not one of its 8 vertices"},
        {"corner_beyond_vertices", firstV1("<v1>8</v1>"), "", "object 1, triangle 1: corner 8 is not one of its 8"},
        {"missing_corner", firstV1(""), "", "object 1, triangle 1: a corner is missing"},
        {"blank_corner", firstV1("<v1> \n\t</v1>"), "", "a corner is missing"},
        {"empty_cdata_corner", firstV1("<v1><![CDATA[]]></v1>"), "", "a corner is missing"},
        {"blank_reference_corner", firstV1("<v1>&#32;</v1>"), "", "a corner is missing"},
        {"mark_in_corner", firstV1("<v1>\xEF\xBB\xBF""0</v1>"), "", "object 1, triangle 1: corner \""},
        {"id_attributes_read_from_their_start",
         cube("", "<material id=\" 2x\"><color><r>0</r><g>1</g><b>0</b></color></material>"
                  "<material id=\"&#50;\"/><material id=\"z\"/>"),
         cube("", "<material id=\"2\"><color><r>0</r><g>1</g><b>0</b></color></material>"
                  "<material id=\"2\"/><material/>"),
         ""},
        {"prefixed_names_match_nothing", cube("<p:color><r>1</r><g>1</g><b>1</b></p:color>", "<a:object/>"), cube(), ""},
        {"external_document_type", cube("", "", "<!DOCTYPE amf SYSTEM \"amf.dtd\">\n<amf>\n"), undeclared, ""},
        {"declarations_read_for_nothing",
         cube("", "", "<!DOCTYPE amf [<!ENTITY ten \"10\"><!ATTLIST amf unit CDATA \"inch\">]>\n<amf>\n"), undeclared,
         ""},
        {"text_under_deepest_element", cube(nested(252, "text")), cube(), ""},
        {"deepest_element_empty", cube(nested(252, "")), cube(), ""},
        {"element_too_deep", cube(nested(252, "<e/>")), "", "the XML nests deeper than 256 elements"},
        {"no_object", "<?xml version=\"1.0\"?><amf><material id=\"1\"/></amf>", "", "no object found"},
        {"object_without_triangles", "<amf><object><mesh><vertices/></mesh></object></amf>", "",
         "object 1 has no triangle"},
        // What follows the root is not read.
        {"second_root", cube() + cube("", "", "<amf>"), cube(), ""},
        {"text_after_root", cube() + "trailing words", cube(), ""},
        {"comment_after_root", cube() + "<!-- written by hand -->\n", cube(), ""},
        {"comment_after_root_never_closed", cube() + "<!-- never closed", cube(), ""},
        {"instruction_after_root", cube() + "<?pi x?>", cube(), ""},
        {"zero_bytes_after_root", cube() + std::string(3, '\0'), cube(), ""},
        // Encodings: as declared; text said to be UTF-8, or said nothing of,
        // read on as Latin-1 where it stops being UTF-8; and read again as
        // Latin-1 where the bytes break the encoding named, or the name is of
        // no known encoding.
        {"utf8_names", cube("<metadata type=\"name\">W\xC3\xBC""rfel \xF0\x9F\x98\x80</metadata>"), cube(), ""},
        {"latin1_declared", cube(name, "", declared("ISO-8859-1")), undeclared, ""},
        {"windows_1252_declared", cube("<metadata>5 \x80</metadata>", "", declared("windows-1252")), undeclared, ""},
        {"windows_1252_unassigned_byte", cube("<metadata>5 \x80 \x81</metadata>", "", declared("windows-1252")),
         undeclared, "", true},
        {"shift_jis", cube("<metadata>\x83\x4C\x83\x85\x81\x5B\x83\x75</metadata>", "", declared("Shift_JIS")),
         undeclared, ""},
        {"latin1_undeclared", cube(name), cube(), ""},
        {"latin1_without_declaration", cube(name, "", "<amf>\n"), undeclared, ""},
        {"latin1_without_encoding", cube(name, "", "<?xml version=\"1.0\"?>\n<amf>\n"), undeclared, ""},
        {"latin1_after_mark", "\xEF\xBB\xBF" + cube(name), cube(), ""},
        {"latin1_after_utf8", cube("<metadata>\xC3\xBC</metadata>" + name), cube(), ""},
        {"broken_sequences", cube("<metadata>\xC0\xAF \xED\xA0\x80 \xF4\x90\x80\x80 \xE2\x82x \xF0\x9F""ab</metadata>"),
         cube(), ""},
        {"unknown_encoding", cube(name, "", declared("x-no-such-encoding")), undeclared, "", true},
        // Encodings libxml2 switches to but the bytes are not in: some it
        // cannot switch to with them, some it reads as other characters.
        {"utf32_declared_on_bytes", cube(name, "", declared("UTF-32")), undeclared, "", true, true},
        {"utf32le_declared_on_bytes", cube(name, "", declared("UTF-32LE")), undeclared, "", true},
        {"hz_gb_2312_with_a_high_byte", cube(name, "", declared("HZ-GB-2312")), undeclared, "", true, true},
        {"utf16le_declared_on_bytes", cube(name, "", declared("UTF-16LE")), undeclared, "", true, true},
        {"utf16be_declared_on_bytes", cube(name, "", declared("UTF-16BE")), undeclared, "", true},
        {"ucs2_declared_on_bytes", cube(name, "", declared("UCS-2")), undeclared, "", true},
        {"ucs4_declared_on_bytes", cube(name, "", declared("UCS-4")), undeclared, "", true},
        {"ibm037_declared_on_bytes", cube(name, "", declared("IBM037")), undeclared, "", true, true},
        {"cp037_declared_on_bytes", cube(name, "", declared("CP037")), undeclared, "", true},
        {"hz_gb_2312_kept_to", cube("<metadata>~{VP~}</metadata>", "", declared("HZ-GB-2312")), undeclared, ""},
        // Texts other programs write: names raw, quoted, escaped, in any
        // script, under a declaration the bytes do not keep to.
        {"raw_ampersand_in_names", named(cube(), "Nuts&Bolts.stl"), nut, ""},
        // No entity is expanded, so a name that reads as one is text.
        {"slic3r_name_like_a_reference", slic3r("A&B;C.stl"), slic3r("A&amp;B;C.stl"), "", false, true},
        {"raw_ampersand_in_an_attribute", cube("", "", "<amf unit=\"millimeter\" name=\"Nuts&Bolts\">\n"),
         cube("", "", "<amf unit=\"millimeter\" name=\"Nuts&amp;Bolts\">\n"), ""},
        {"ampersands_that_begin_no_reference", named(cube(), "A & B && C &#; &#xZ; &lt &1; &"),
         named(cube(), "A &amp; B &amp;&amp; C &amp;#; &amp;#xZ; &amp;lt &amp;1; &amp;"), ""},
        {"raw_ampersand_under_a_failing_encoding", named(cube(name, "", declared("windows-1252")), "Nuts&Bolts\x81"),
         named(undeclared, "Nuts&amp;Bolts"), "", true},
        {"quotes_in_names", named(cube(), "\"Big\" 'Nut' 5\""), named(cube(), "&quot;Big&quot; &apos;Nut&apos; 5&quot;"),
         ""},
        {"escaped_less_than_in_names", named(cube(), "a &lt; b &gt; c"), cube(), ""},
        {"non_ascii_names", named(cube(), "\xEB\x82\x98\xEC\x82\xAC \xE8\x9E\xBA\xE6\xAF\x8D W\xC3\xBC""rfel"), cube(), ""},
        {"us_ascii_with_a_latin1_byte", named(cube("", "", declared("US-ASCII")), "W\xFC""rfel"), undeclared, ""},
        {"ascii_with_a_latin1_byte", named(cube("", "", declared("ASCII")), "Ca\xF1""on"), undeclared, ""},
        {"utf8_declared_with_latin1_byte", named(cube(), "W\xFC""rfel"), cube(), ""},
        {"shift_jis_broken", cube("<metadata>\x83\x4C \x80</metadata>", "", declared("Shift_JIS")), undeclared, "",
         true},
        {"big5_broken", cube("<metadata>\xA4\xA4 \xFF</metadata>", "", declared("Big5")), undeclared, "", true},
        {"euc_kr_broken", cube("<metadata>\xB3\xAA \xFF</metadata>", "", declared("EUC-KR")), undeclared, "", true},
        {"gb2312_broken", cube("<metadata>\xD6\xD0 \xFF</metadata>", "", declared("GB2312")), undeclared, "", true},
        // Refusals: the program's words, where, then libxml2's.
        {"declaration_without_version", cube("", "", "<?xml encoding=\"UTF-8\"?>\n<amf>\n"), "",
         "the XML declaration at the start gives no version"},
        {"corner_of_two_to_the_64", firstV1("<v1>18446744073709551616</v1>"), "",
         "object 1, triangle 1: corner 18446744073709551616 is not one of its 8 vertices"},
        {"corner_not_a_number", firstV1("<v1>one</v1>"), "", "object 1, triangle 1: corner \"one\" is not a vertex number"},
        {"comment_past_the_bound", cube("<!--" + huge + "-->"), "",
         "a comment, CDATA section, tag or attribute value is longer than this reader takes (line 17, column 1). "},
        // Told where the section opens, not where libxml2 stopped inside it.
        {"cdata_past_the_bound", firstX("<x><![CDATA[" + huge + "]]></x>"), "",
         "a comment, CDATA section, tag or attribute value is longer than this reader takes (line 7, column 33). "},
        {"attribute_past_the_bound", cube("<metadata type=\"" + huge + "\"/>"), "",
         "a comment, CDATA section, tag or attribute value is longer than this reader takes (line 17, column 1). "},
        {"wide_encoding_declared_on_bytes", cube("", "", declared("UTF-16")), undeclared, "", true},
        // Refused, with libxml2's reason and where it found it.
        // An entity is never expanded, declared or not: its name is text.
        {"undeclared_entity", cube("<metadata>a&nbsp;b</metadata>"), cube("<metadata>a&amp;nbsp;b</metadata>"), ""},
        {"declared_entity_not_read",
         firstX("<x>&ten;</x>", cube("", "", "<!DOCTYPE amf [<!ENTITY ten \"10\">]>\n<amf>\n")),
         firstX("<x>&amp;ten;</x>", cube("", "", "<!DOCTYPE amf [<!ENTITY ten \"10\">]>\n<amf>\n")), ""},
        {"entity_of_external_document_type",
         firstX("<x>&ten;</x>", cube("", "", "<!DOCTYPE amf SYSTEM \"amf.dtd\">\n<amf>\n")),
         firstX("<x>&amp;ten;</x>", cube("", "", "<!DOCTYPE amf SYSTEM \"amf.dtd\">\n<amf>\n")), ""},
        // A "<" in a name, told where it stands whatever libxml2 then met.
        {"stray_less_than_before_a_name", named(cube(), "A<B.stl"), "",
         "a \"<\" in a name or other text is not written as &lt; (line 3, column 24). libxml2: error parsing "
         "attribute name"},
        {"stray_less_than_before_a_blank", named(cube(), "A < B.stl"), "",
         "a \"<\" in a name or other text is not written as &lt; (line 3, column 25). libxml2: "},
        {"stray_less_than_before_a_digit", named(cube(), "Part<1>.stl"), "",
         "a \"<\" in a name or other text is not written as &lt; (line 3, column 27). libxml2: "},
        {"stray_less_than_opens_an_element", named(cube(), "Part<v2>.stl"), "",
         "a \"<\" in a name or other text is not written as &lt; (line 3, column 27). libxml2: mismatched tag"},
        {"stray_less_than_in_an_attribute", cube("", "", "<amf unit=\"millimeter\" name=\"A<B\">\n"), "",
         "a \"<\" in a name or other text is not written as &lt; (line 1, column 31). libxml2: "},
        {"stray_less_than_after_a_wide_character", named(cube(), "\xE4\xB8\xAD\xE6\x96\x87<B.stl"), "",
         "a \"<\" in a name or other text is not written as &lt; (line 3, column 25)."},
        {"stray_less_than_in_a_tag_across_lines", cube("", "", "<amf unit=\"millimeter\">\n  <a x=\"1\"\n <b>\n"), "",
         "a \"<\" in a name or other text is not written as &lt; (line 2, column 3)."},
        {"document_type_without_name", cube("", "", "<!DOCTYPE >\n<amf>\n"), "",
         "not readable XML (line 1, column 11). libxml2: "},
        {"attribute_name_broken", cube("", "", "<amf unit=\"millimeter\" 5x=\"1\">\n"), "",
         "not readable XML (line 1, column 24). libxml2: error parsing attribute name"},
        {"unquoted_attribute", cube("", "", "<amf unit=mm>"), "", "an attribute's value is not in quotes (line 1, column 11). libxml2: AttValue: \" or ' expected"},
        // Told where the fault starts: the "</" of the end tag, the "&" of
        // the reference, its column counted in characters.
        {"mismatched_tag", firstX("<x>1</y>"), "",
         "the end tag </y> does not close the open element <x> (line 7, column 34). libxml2: mismatched tag"},
        {"mismatched_tag_after_a_number", firstX("<x>10</y>"), "",
         "the end tag </y> does not close the open element <x> (line 7, column 35). "},
        {"mismatched_tag_after_a_wide_character", firstX("<x>\xE4\xB8\xAD\xE6\x96\x87""10</y>"), "",
         "the end tag </y> does not close the open element <x> (line 7, column 37). "},
        {"mismatched_tag_closed_on_the_next_line", firstX("<x>1</y\n >"), "",
         "the end tag </y> does not close the open element <x> (line 7, column 34). "},
        {"mismatched_tag_of_other_names", cube("<metadata>1</metadata2>"), "",
         "the end tag </metadata2> does not close the open element <metadata> (line 17, column 12). "},
        {"character_reference_to_zero", named(cube(), "A&#0;B"), "",
         "the character reference &#0; stands for no character an XML text may hold (line 3, column 24). libxml2: "
         "xmlParseCharRef: invalid xmlChar value 0"},
        {"character_reference_to_a_surrogate", named(cube(), "A&#xD800;B"), "",
         "the character reference &#xD800; stands for no character an XML text may hold (line 3, column 24). "},
        {"character_reference_past_unicode", named(cube(), "A&#1114112;B"), "",
         "the character reference &#1114112; stands for no character an XML text may hold (line 3, column 24). "},
        {"character_reference_in_an_attribute", cube("", "", "<amf unit=\"millimeter\" name=\"A&#0;B\">\n"), "",
         "the character reference &#0; stands for no character an XML text may hold (line 1, column 31). "},
        {"character_reference_after_a_wide_character", named(cube(), "\xE4\xB8\xAD\xE6\x96\x87&#0;"), "",
         "the character reference &#0; stands for no character an XML text may hold (line 3, column 25). "},
        {"control_character_after_a_reference", cube("<metadata>&#65;\x01</metadata>"), "",
         "not readable XML (line 17, column 16). libxml2: PCDATA invalid Char value 1"},
        {"comment_past_the_bound_after_cdata", cube("<![CDATA[x]]><!--" + huge + "-->"), "",
         "a comment, CDATA section, tag or attribute value is longer than this reader takes (line 17, column 14). "},
        {"control_character", cube("<metadata>\x01</metadata>"), "",
         "not readable XML (line 17, column 11). libxml2: PCDATA invalid Char value 1"},
        {"control_character_after_latin1", cube(name + "<metadata>\x01</metadata>"), "",
         "not readable XML (line 17, column 50). libxml2: PCDATA invalid Char value 1"},
        {"empty_text", " ", "", "not readable XML: the text holds no root element"},
        {"declaration_alone", "<?xml version=\"1.0\"?>\n<!-- c -->", "", "not readable XML: the text holds no root element"},
    };
}

// Joins the fixture that supplies path() with one TextCase per test, which the body fetches
// through GetParam().
class AmfText : public ModelFiles, public ::testing::WithParamInterface<TextCase> {};

// The G-code slice_bench writes for the model, but for the lines naming the file.
std::string slicedGcode(const QString& model, const QString& out)
{
    // The slicing runs in a separate program, so what is compared is the finished output file, not
    // state inside this process.
    QProcess run;
    // The argument order is printer, material, output file, model. Both twins are sliced with the
    // same first two, so a difference in the result can come only from the model or its name.
    run.start(testsupport::binDir() + "/slice_bench", {"KV410", "PLA", out, model});
    // A hang guard only.
    EXPECT_TRUE(run.waitForFinished(600000));
    // The program's standard error is attached to the failure, as it is otherwise not shown.
    EXPECT_EQ(run.exitCode(), 0) << run.readAllStandardError().toStdString();
    std::string kept;
    // Lines starting with ";FILENAME" are dropped because the twins have different file names. The
    // rest is rebuilt with a line feed after each line, so a missing one at the file's end makes
    // no difference.
    std::istringstream lines(testsupport::readFile(out));
    for (std::string line; std::getline(lines, line);)
        if (line.rfind(";FILENAME", 0) != 0)
            kept += line + "\n";
    return kept;
}

// Reads the text and checks readAgain in either outcome. An accepted text must then equal its
// twin, and where the case asks for it their G-code must match too. A refused one must give its
// reason and, if it failed as XML, leave the working colour alone.
TEST_P(AmfText, ReadsAsItsPlainTwinOrIsRefusedWithItsReason)
{
    const TextCase& c = GetParam();
    testsupport::writeFile(path("m.amf"), c.text);
    const Read r = readAmf(path("m.amf"));
    // Checked before the branch, so a refused text that was needlessly read a second time is
    // caught too.
    EXPECT_EQ(r.readAgain, c.readAgain);
    if (c.refused.empty()) {
        // Stops here on a refusal, since a comparison would only report differences that follow
        // from it.
        ASSERT_TRUE(r.ok) << r.reason;
        testsupport::writeFile(path("twin.amf"), c.same);
        const Read twin = readAmf(path("twin.amf"));
        // The twin has to be plain. If it needed the second read itself, equality would prove
        // nothing about the first reading.
        EXPECT_FALSE(twin.readAgain);
        expectSameRead(r, twin);
        if (c.sliced) {
            const std::string gcode = slicedGcode(path("m.amf"), path("m.gcode"));
            // Guards the comparison below: two empty or header-only outputs would be equal too, so
            // the G-code must hold at least one G1 move.
            EXPECT_NE(gcode.find("\nG1 "), std::string::npos);
            // Compared with == inside EXPECT_TRUE so that a failure prints the short message
            // instead of two whole G-code files.
            EXPECT_TRUE(gcode == slicedGcode(path("twin.amf"), path("twin.gcode"))) << "the G-code differs";
        }
    } else {
        EXPECT_FALSE(r.ok);
        // A search rather than an equality, as many rows give only the program's sentence and
        // leave out the libxml2 detail behind it.
        EXPECT_NE(r.reason.find(c.refused), std::string::npos) << r.reason;
        // A text refused as it is read leaves the colour it found.
        if (r.reason.rfind("not readable XML", 0) == 0 || r.reason.find("nests deeper") != std::string::npos) {
            // The condition covers reasons that begin with "not readable XML" and the nesting
            // refusal. A text refused for a bad corner, for example, may already have had its
            // colours read, so it is not held to this.
            EXPECT_EQ(r.workingColor, ModelColor());
        }
    }
}

// The name generator returns the row's own name, so a single case can be picked with a test
// filter.
INSTANTIATE_TEST_SUITE_P(Texts, AmfText, ::testing::ValuesIn(textCases()),
                         [](const auto& info) { return std::string(info.param.name); });

bool readsCut(const Read& r)
{
    // rfind with position 0 can match only at the start, so this is a test for a prefix. The
    // position that follows the sentence is left to the callers.
    return r.reason.rfind("the text is cut short: it ends before its root element is closed", 0) == 0;
}

// A text cut anywhere after its root opens is refused as cut, never read
// again; before that, it is refused with libxml2's reason.
TEST_F(ModelFiles, AmfCutAnywhereIsRefused)
{
    // The colour and the Latin-1 byte stand in the first volume, so later cuts come after a colour
    // was read and after the text stopped being UTF-8.
    const std::string text = cube(colour("0.5", "0.5", "0.5") + "<metadata>W\xFC""rfel</metadata>");
    // The second find counts from "<amf", so the two offsets are added, and 1 more steps past the
    // ">". Here the declaration line takes 39 bytes and the root's start tag 23, which gives 62.
    const size_t rootOpen = text.find("<amf") + text.substr(text.find("<amf")).find('>') + 1;
    // Cuts fall at 1, 8, 15 and so on. The step must not land on the last byte: taking off just
    // the final line feed leaves a complete document, which is no cut. Keep that in mind when
    // changing the text or the step.
    for (size_t at = 1; at < text.size(); at += 7) {
        SCOPED_TRACE("cut at byte " + std::to_string(at));
        testsupport::writeFile(path("m.amf"), text.substr(0, at));
        const Read r = readAmf(path("m.amf"));
        EXPECT_FALSE(r.ok);
        EXPECT_TRUE(r.models.empty());
        EXPECT_EQ(r.workingColor, ModelColor());
        // With the root tag ending at 62, the cut at 57 may be reported either way, while the one
        // at 64 and those after it must be reported as cut short.
        if (at >= rootOpen)
            EXPECT_TRUE(readsCut(r)) << r.reason;
        else
            EXPECT_TRUE(readsCut(r) || r.reason.rfind("not readable XML", 0) == 0) << r.reason;
    }
}

// A refusal is the program's own sentence in the user's language, placed
// where its fault starts (its column counted in characters); libxml2's words
// follow at most as a detail. Nothing of it goes to standard output.
TEST_F(ModelFiles, AmfRefusalsSpeakTheInstalledLanguage)
{
    // Whole demands the exact sentence, Start a prefix and Within a part anywhere. The weaker two
    // are for reasons whose other words are not pinned down here.
    enum class Match { Whole, Start, Within };
    struct Said {
        const char* file;
        Match match;
        // One expected text per language for the same file, chosen in the loop by the language
        // code.
        std::string en, ko, zh;
    };
    // Six bytes but two characters, so a column counted in bytes would come out 4 too high.
    const std::string wide = "\xE4\xB8\xAD\xE6\x96\x87"; // two characters of three bytes each
    // Each entry's file is written below under the same name, so a new row needs a matching file.
    // In the translated texts the libxml2 part stays English, while the position is worded in the
    // language itself.
    const Said refusals[] = {
        {"corner.amf", Match::Start, "object 1, triangle 1: corner 18446744073709551616 is not one of its 8 vertices",
         "\xEA\xB0\x9D\xEC\xB2\xB4 1, \xEC\x82\xBC\xEA\xB0\x81\xED\x98\x95 1: \xEA\xBC\xAD\xEC\xA7\x93\xEC\xA0\x90 "
         "18446744073709551616",
         "\xE5\xAF\xB9\xE8\xB1\xA1 1\xEF\xBC\x8C\xE4\xB8\x89\xE8\xA7\x92\xE5\xBD\xA2 1\xEF\xBC\x9A\xE8\xA7\x92\xE7\x82\xB9 "
         "18446744073709551616"},
        {"quotes.amf", Match::Within,
         "an attribute's value is not in quotes (line 1, column 11). libxml2: AttValue: \" or ' expected",
         "(1\xED\x96\x89, 11\xEC\x97\xB4). libxml2: AttValue: \" or ' expected",
         "\xEF\xBC\x88\xE7\xAC\xAC 1 \xE8\xA1\x8C\xEF\xBC\x8C\xE7\xAC\xAC 11 \xE5\x88\x97\xEF\xBC\x89. libxml2: AttValue: \" or ' "
         "expected"},
        {"less_than.amf", Match::Whole,
         "a \"<\" in a name or other text is not written as &lt; (line 3, column 24). libxml2: error parsing attribute name",
         "\xEC\x9D\xB4\xEB\xA6\x84\xEC\x9D\xB4\xEB\x82\x98 \xEB\x8B\xA4\xEB\xA5\xB8 \xED\x85\x8D\xEC\x8A\xA4\xED\x8A\xB8 "
         "\xEC\x95\x88\xEC\x9D\x98 \"<\"\xEA\xB0\x80 &lt;\xEB\xA1\x9C \xEC\x93\xB0\xEC\x97\xAC \xEC\x9E\x88\xEC\xA7\x80 "
         "\xEC\x95\x8A\xEC\x8A\xB5\xEB\x8B\x88\xEB\x8B\xA4 (3\xED\x96\x89, 24\xEC\x97\xB4). libxml2: error parsing attribute name",
         "\xE5\x90\x8D\xE7\xA7\xB0\xE6\x88\x96\xE5\x85\xB6\xE4\xBB\x96\xE6\x96\x87\xE6\x9C\xAC\xE4\xB8\xAD\xE7\x9A\x84"
         "\xE2\x80\x9C<\xE2\x80\x9D\xE6\xB2\xA1\xE6\x9C\x89\xE5\x86\x99\xE6\x88\x90 &lt;\xEF\xBC\x88\xE7\xAC\xAC 3 \xE8\xA1\x8C"
         "\xEF\xBC\x8C\xE7\xAC\xAC 24 \xE5\x88\x97\xEF\xBC\x89. libxml2: error parsing attribute name"},
        {"cut.amf", Match::Start, "the text is cut short: it ends before its root element is closed (line 1, ",
         "\xED\x85\x8D\xEC\x8A\xA4\xED\x8A\xB8\xEA\xB0\x80 \xEC\xA4\x91\xEA\xB0\x84\xEC\x97\x90 \xEC\x9E\x98\xEB\xA0\xB8"
         "\xEC\x8A\xB5\xEB\x8B\x88\xEB\x8B\xA4: \xEB\xA3\xA8\xED\x8A\xB8 \xEC\x9A\x94\xEC\x86\x8C\xEA\xB0\x80 \xEB\x8B\xAB"
         "\xED\x9E\x88\xEA\xB8\xB0 \xEC\xA0\x84\xEC\x97\x90 \xEB\x81\x9D\xEB\x82\xA9\xEB\x8B\x88\xEB\x8B\xA4 (1\xED\x96\x89, ",
         "\xE6\x96\x87\xE6\x9C\xAC\xE8\xA2\xAB\xE6\x88\xAA\xE6\x96\xAD\xEF\xBC\x9A\xE5\x9C\xA8\xE6\xA0\xB9\xE5\x85\x83\xE7\xB4\xA0"
         "\xE9\x97\xAD\xE5\x90\x88\xE4\xB9\x8B\xE5\x89\x8D\xE5\xB0\xB1\xE7\xBB\x93\xE6\x9D\x9F\xE4\xBA\x86\xEF\xBC\x88\xE7\xAC\xAC 1 "
         "\xE8\xA1\x8C\xEF\xBC\x8C"},
        // At the "</" of the end tag, not past its ">".
        {"mismatch.amf", Match::Whole,
         "the end tag </y> does not close the open element <x> (line 7, column 34). libxml2: mismatched tag",
         "끝 태그 </y>이(가) 열려 있는 요소 <x>를 닫지 않습니다 (7행, 34열). libxml2: mismatched tag",
         "结束标签 </y> 与尚未闭合的元素 <x> 不匹配（第 7 行，第 34 列）. libxml2: mismatched tag"},
        {"wide_mismatch.amf", Match::Whole,
         "the end tag </y> does not close the open element <x> (line 7, column 37). libxml2: mismatched tag",
         "끝 태그 </y>이(가) 열려 있는 요소 <x>를 닫지 않습니다 (7행, 37열). libxml2: mismatched tag",
         "结束标签 </y> 与尚未闭合的元素 <x> 不匹配（第 7 行，第 37 列）. libxml2: mismatched tag"},
        // At the "&", not past the ";".
        {"reference.amf", Match::Whole,
         "the character reference &#0; stands for no character an XML text may hold (line 3, column 24). libxml2: "
         "xmlParseCharRef: invalid xmlChar value 0",
         "문자 참조 &#0;은(는) XML 텍스트에 쓸 수 없는 문자를 가리킵니다 (3행, 24열). libxml2: xmlParseCharRef: invalid "
         "xmlChar value 0",
         "字符引用 &#0; 所指的字符不能出现在 XML 文本中（第 3 行，第 24 列）. libxml2: xmlParseCharRef: invalid xmlChar "
         "value 0"},
        {"wide_reference.amf", Match::Whole,
         "the character reference &#xD800; stands for no character an XML text may hold (line 3, column 25). libxml2: "
         "xmlParseCharRef: invalid xmlChar value 55296",
         "문자 참조 &#xD800;은(는) XML 텍스트에 쓸 수 없는 문자를 가리킵니다 (3행, 25열). libxml2: xmlParseCharRef: "
         "invalid xmlChar value 55296",
         "字符引用 &#xD800; 所指的字符不能出现在 XML 文本中（第 3 行，第 25 列）. libxml2: xmlParseCharRef: invalid "
         "xmlChar value 55296"},
        // At its "%", said for what it is.
        {"parameter_reference.amf", Match::Start,
         "the parameter entity reference %p; in the document type names no entity declared in the file (line 2, "
         "column 17). libxml2: ",
         "문서 형식 선언의 매개변수 엔터티 참조 %p;이(가) 파일에 선언되지 않은 엔터티를 가리킵니다 (2행, 17열). libxml2: ",
         "文档类型中的参数实体引用 %p; 所指的实体未在文件中声明（第 2 行，第 17 列）. libxml2: "},
        {"not_a_zip.amf", Match::Whole, "not a readable zip archive", "읽을 수 있는 zip 압축 파일이 아닙니다",
         "不是可读取的 zip 压缩包"},
        {"damaged_zip.amf", Match::Whole, "the zip archive is damaged", "zip 압축 파일이 손상되었습니다", "zip 压缩包已损坏"},
        {"empty_zip.amf", Match::Whole, "nothing was extracted from the zip archive",
         "zip 압축 파일에서 아무것도 풀리지 않았습니다", "未能从 zip 压缩包中解压出任何内容"},
        {"utf16.amf", Match::Whole,
         "the text is UTF-16LE, which is not read: AMF files are read as UTF-8 or a single-byte encoding",
         "텍스트가 UTF-16LE 인코딩이어서 읽을 수 없습니다: AMF 파일은 UTF-8 또는 단일 바이트 인코딩으로만 읽습니다",
         "文本采用 UTF-16LE 编码，无法读取：AMF 文件只能按 UTF-8 或单字节编码读取"},
    };
    // 18446744073709551616 is 2 to the 64th, one more than a 64-bit unsigned integer can hold, so
    // a wrapped value would show up as corner 0.
    testsupport::writeFile(path("corner.amf"), firstV1("<v1>18446744073709551616</v1>"));
    testsupport::writeFile(path("quotes.amf"), cube("", "", "<amf unit=mm>"));
    auto named = [](const std::string& name) {
        std::string text = cube();
        return text.insert(text.find('\n', text.find("<amf")) + 1, "<metadata type=\"name\">" + name + "</metadata>\n");
    };
    testsupport::writeFile(path("less_than.amf"), named("A<B.stl"));
    testsupport::writeFile(path("cut.amf"), "<?xml version=\"1.0\"?><amf><object>");
    testsupport::writeFile(path("mismatch.amf"), firstX("<x>1</y>"));
    testsupport::writeFile(path("wide_mismatch.amf"), firstX("<x>" + wide + "10</y>"));
    testsupport::writeFile(path("reference.amf"), named("A&#0;B"));
    testsupport::writeFile(path("wide_reference.amf"), named(wide + "&#xD800;"));
    testsupport::writeFile(path("parameter_reference.amf"), cube("", "", "<?xml version=\"1.0\"?>\n<!DOCTYPE amf [ %p; ]>\n<amf>\n"));
    // Starts with the signature of a zip's local file header but has no directory, so it looks
    // like a zip by its first bytes and cannot be opened as one.
    testsupport::writeFile(path("not_a_zip.amf"), std::string("PK\x03\x04", 4) + std::string(200, '\x11'));
    writeZip(path("damaged_zip.amf"), {{"cube.amf", cube()}});
    // The archive is written properly first and then damaged in place. The replacement has the
    // same length, so the directory's offsets stay right and the fault is met in the packed data.
    std::string zip = testsupport::readFile(path("damaged_zip.amf"));
    zip.replace(60, 40, std::string(40, '\xFF')); // inside the packed text, past its headers
    testsupport::writeFile(path("damaged_zip.amf"), zip);
    // A valid archive whose one entry holds no bytes, which is a different refusal from a damaged
    // one.
    writeZip(path("empty_zip.amf"), {{"cube.amf", ""}});
    // The length is given because the text contains zero bytes: 2 for the byte-order mark and 5
    // characters of 2 bytes make 12.
    testsupport::writeFile(path("utf16.amf"), std::string("\xFF\xFE<\0a\0m\0f\0>\0", 12));
    // The files are written once and read in each language, so the three rounds differ only in the
    // installed translator.
    for (const char* language : {"ko", "zh", "en"}) {
        SCOPED_TRACE(language);
        QTranslator translator;
        // Asserted, because without the language file the texts would stay untranslated and each
        // comparison below would fail for the wrong reason. It runs before the translator is
        // installed, so leaving here leaves nothing behind.
        ASSERT_TRUE(translator.load(QString("morvap_") + language, QCoreApplication::applicationDirPath() + "/languages"));
        QCoreApplication::installTranslator(&translator);
        for (const Said& said : refusals) {
            SCOPED_TRACE(said.file);
            const Read r = readAmf(path(said.file));
            // The first letter tells the three codes apart: k, z, and otherwise English. A further
            // language needs its own field and its own branch here.
            const std::string& expected = language[0] == 'k' ? said.ko : (language[0] == 'z' ? said.zh : said.en);
            EXPECT_FALSE(r.ok);
            // The read is expected to write nothing to standard output, so a message printed there
            // by libxml2 or the loader fails the test.
            EXPECT_EQ(r.printed, "");
            if (said.match == Match::Whole)
                EXPECT_EQ(r.reason, expected);
            else if (said.match == Match::Start)
                EXPECT_EQ(r.reason.rfind(expected, 0), 0u) << r.reason;
            else
                EXPECT_NE(r.reason.find(expected), std::string::npos) << r.reason;
            // No English words of the program's own before libxml2's.
            if (language[0] != 'e') {
                // Keeps what stands before ". libxml2: ". If there is no such part, find returns
                // npos and substr takes the whole reason, which is right for the zip and encoding
                // refusals.
                const std::string own = r.reason.substr(0, r.reason.find(". libxml2: "));
                // Looks for two lowercase words in a row, such as "end tag". Single words like
                // "zip" or names like UTF-16LE may appear in a translated sentence and do not
                // match.
                EXPECT_FALSE(std::regex_search(own, std::regex("[a-z]{2,} [a-z]{2,}"))) << own;
            }
        }
        // Removed before the next language is installed, so that no two translators are active at
        // once.
        QCoreApplication::removeTranslator(&translator);
    }
}

// What the pump mends, or leaves, where the reader's pieces of the file
// end: a raw "&", a reference in a number, a Latin-1 byte after a character
// of four bytes, each at every place around the first piece's end.
TEST_F(ModelFiles, AmfMendsWhereTheFilesPiecesEnd)
{
    // 65536 bytes, taken as the size of the pieces in which the reader takes the file. If the
    // reader's size changes, this test still passes but no longer places anything at a border, so
    // the two must be kept the same.
    const size_t piece = size_t(1) << 16;
    // Each pair holds the text as written and what it must read as. In the last one the byte FC
    // turns into the two bytes C3 BC, its UTF-8 form, and the ampersand right after it is escaped.
    const std::vector<std::pair<std::string, std::string>> mends = {
        {"<x>10</x>Nuts&Bolts", "<x>10</x>Nuts&amp;Bolts"},
        {"<x>&#49;0</x>", "<x>10</x>"},
        {"<x>10</x>\xF0\x9F\x98\x80\xFC&", "<x>10</x>\xF0\x9F\x98\x80\xC3\xBC&amp;"}};
    for (const auto& [raw, mended] : mends) {
        auto withPadding = [&](size_t n, const std::string& x) {
            // The filler is a comment in front of the element, so it moves the bytes along without
            // becoming part of the coordinate.
            return firstX("<!--" + std::string(n, 'a') + "-->" + x);
        };
        // The offset at which x starts when the filler is empty: the comment's end plus its 3
        // characters.
        const size_t before = withPadding(0, "").find("-->") + 3;
        // Runs from raw ending exactly at the border to raw starting one byte past it.
        for (size_t shift = 0; shift < raw.size() + 2; ++shift) {
            // Makes x start at piece - raw.size() + shift. For "<x>&#49;0</x>", 13 bytes long,
            // that is 65523 + shift. At shift 6 the first piece ends after 7 bytes of it, between
            // the "9" and the ";" of the reference.
            const size_t n = piece - before - raw.size() + shift;
            SCOPED_TRACE(raw + ", " + std::to_string(raw.size() - shift) + " bytes of it in the first piece");
            // The twin gets the same filler, so it is as long up to the element and differs only
            // in the mended text.
            testsupport::writeFile(path("twin.amf"), withPadding(n, mended));
            const Read twin = readAmf(path("twin.amf"));
            // expectSameRead would accept two equal refusals, so the twin has to be known to load.
            ASSERT_TRUE(twin.ok) << twin.reason;
            testsupport::writeFile(path("m.amf"), withPadding(n, raw));
            expectSameRead(readAmf(path("m.amf")), twin);
        }
    }
}

// Text of several pieces, with or without a byte-order mark: a character of
// four bytes and the root's end at every place around a piece's end, with and
// without a second root after it.
TEST_F(ModelFiles, AmfFindsTheRootEndAcrossPieces)
{
    // The same piece size as in the test above; the root's end is placed around the second border,
    // at 131072.
    const size_t piece = size_t(1) << 16;
    for (const std::string mark : {"", "\xEF\xBB\xBF"}) {
        // The size is chosen so that the root's end lies at 131052 + shift. At shift 20 it
        // coincides with the border, and other shifts split the closing tag or put it wholly on
        // one side.
        for (size_t shift = 0; shift < 40; ++shift) {
            auto withPadding = [&](size_t n) {
                // The mark is part of the returned text, so withPadding(0).size() counts its 3
                // bytes and the placement is the same with and without it.
                return mark + cube("", "<metadata>" + std::string(n, 'a') + "\xF0\x9F\x98\x80</metadata>");
            };
            // The root's end, before the last line end, runs from 20 bytes
            // before the second piece's end to 20 after it.
            const std::string text = withPadding(2 * piece - withPadding(0).size() + 1 - 20 + shift);
            SCOPED_TRACE("root end at " + std::to_string(text.size() - 1) + (mark.empty() ? "" : " after a mark"));
            testsupport::writeFile(path("twin.amf"), text);
            const Read twin = readAmf(path("twin.amf"));
            ASSERT_TRUE(twin.ok) << twin.reason;
            // Anything after the root must make no difference. The second ending has an object of
            // its own, which would change the result if the reader went on past the first root.
            for (const std::string& after : {std::string("\n"), std::string(" <amf><object/></amf>")}) {
                testsupport::writeFile(path("m.amf"), text + after);
                expectSameRead(readAmf(path("m.amf")), twin);
            }
        }
    }
}

// Text that stops being UTF-8 at every place around a piece's end, after a
// character of two bytes that the end may cut: read on as Latin-1, the same
// model as its plain twin.
TEST_F(ModelFiles, AmfTurnsLatin1AcrossPieces)
{
    const size_t piece = size_t(1) << 16;
    // The twin needs no filler here: metadata does not reach the model, so one twin serves all
    // eight shifts.
    testsupport::writeFile(path("twin.amf"), cube());
    const Read twin = readAmf(path("twin.amf"));
    ASSERT_TRUE(twin.ok) << twin.reason;
    // The valid pair C3 BC comes directly before the lone FC, so the reader has accepted a
    // two-byte character just before it must change to Latin-1.
    auto withPadding = [](size_t n) { return cube("<metadata>" + std::string(n, 'a') + "\xC3\xBC\xFC</metadata>"); };
    // The offset of the Latin-1 byte without filler, from which the filler's length is worked out.
    // The search finds it because no other FC occurs in the cube's text.
    const size_t before = withPadding(0).find("\xFC");
    for (size_t shift = 0; shift < 8; ++shift) {
        // The Latin-1 byte from 4 bytes before the first piece's end to 4 after.
        const std::string text = withPadding(piece - before - 4 + shift);
        // The byte lies at 65532 + shift. At shift 4 it opens the second piece; at shift 5 the
        // border falls between C3 and BC, so half a character has to be carried over to the next
        // piece.
        SCOPED_TRACE("Latin-1 byte at " + std::to_string(text.find("\xFC")));
        testsupport::writeFile(path("m.amf"), text);
        expectSameRead(readAmf(path("m.amf")), twin);
    }
}

// A closed UV sphere on a grid of 1/64 mm, which floats and decimal text hold
// exactly; vertices numbered in the order the triangles first use them, as the
// STL reader's welding numbers them.
struct Mesh {
    // Each position appears once, and the triangles refer to it by index. The AMF is written from
    // these indices, while the STL repeats the coordinates per corner.
    std::vector<Point> points;
    std::vector<Tri> tris;
};

// Walks the grid from the top pole down, stack by stack. sphere(48, 24) gives 23 rings of 48
// points and 2 poles, 1106 points, and 2 * 48 * 23 = 2208 triangles.
Mesh sphere(int slices, int stacks)
{
    Mesh m;
    // Maps a grid place to its vertex number, so that a corner shared by several triangles is
    // created once.
    std::map<std::pair<int, int>, int> index;
    // Returns the vertex at stack i and slice j, creating it on first use. The numbering therefore
    // follows the order of the calls below.
    auto at = [&](int i, int j) {
        if (i == 0 || i == stacks)
            j = 0; // the poles
        // Closes the seam: with 48 slices, j = 48 becomes 0, so the last column meets the first
        // and leaves no gap.
        j %= slices;
        const auto key = std::make_pair(i, j);
        auto found = index.find(key);
        if (found != index.end())
            return found->second;
        const double theta = M_PI * i / stacks, phi = 2 * M_PI * j / slices;
        // Values here stay below 64, so a multiple of 1/64 needs at most 12 binary digits, well
        // within a float's 24, and at most 6 decimals. Both files therefore carry the same number.
        auto grid = [](double v) { return std::round(v * 64.0) / 64.0; };
        // A radius of 15 around (20, -10, 15), so the lowest point lies at z = 0.
        m.points.push_back({grid(20 + 15 * std::sin(theta) * std::cos(phi)), grid(-10 + 15 * std::sin(theta) * std::sin(phi)),
                            grid(15 + 15 * std::cos(theta))});
        // Stored after the point is added, so the index is the new size less one.
        index[key] = int(m.points.size()) - 1;
        return int(m.points.size()) - 1;
    };
    for (int i = 0; i < stacks; ++i)
        for (int j = 0; j < slices; ++j) {
            // The corners are fetched in the order a, b, c, d, which is the order in which the two
            // triangles below first use them. Changing it would renumber the vertices and break
            // the match with the STL.
            const int a = at(i, j), b = at(i + 1, j), c = at(i + 1, j + 1), d = at(i, j + 1);
            // In the last stack b and c are both the bottom pole, so this triangle would have no
            // area. In the other stacks its corners run counterclockwise seen from outside.
            if (i != stacks - 1)
                m.tris.push_back({a, b, c});
            // In the first stack a and d are both the top pole, so the second triangle is left out
            // there for the same reason.
            if (i != 0)
                m.tris.push_back({a, c, d});
        }
    return m;
}

// Writes each triangle with its own three corner positions, as STL has no shared vertices. The
// reader has to weld them back, which is what makes the comparison with the indexed AMF
// worthwhile.
std::string binaryStl(const Mesh& m)
{
    std::vector<binarystl::Triangle> triangles;
    for (const Tri& t : m.tris) {
        binarystl::Triangle corners;
        // corners is indexed by corner first and by axis second. The cast to float loses nothing
        // for coordinates on the 1/64 grid.
        for (size_t c = 0; c < 3; ++c)
            for (size_t k = 0; k < 3; ++k)
                corners[c][k] = float(m.points[size_t(t[c])][k]);
        triangles.push_back(corners);
    }
    return binarystl::bytes(triangles);
}

// Puts one element on a line with deep indentation, which makes the text long enough to span
// several pieces. It names no material and gives no colour, like the STL it is compared with.
std::string amf(const Mesh& m)
{
    std::string out = "<?xml version=\"1.0\"?>\n<amf>\n  <object>\n    <mesh>\n      <vertices>\n";
    for (const Point& p : m.points)
        out += "        <vertex>\n          <coordinates>\n            <x>" + num6(p[0]) + "</x>\n            <y>"
            + num6(p[1]) + "</y>\n            <z>" + num6(p[2]) + "</z>\n          </coordinates>\n        </vertex>\n";
    out += "      </vertices>\n      <volume>\n";
    for (const Tri& t : m.tris)
        out += "        <triangle>\n          <v1>" + std::to_string(t[0]) + "</v1>\n          <v2>"
            + std::to_string(t[1]) + "</v2>\n          <v3>" + std::to_string(t[2]) + "</v3>\n        </triangle>\n";
    return out + "      </volume>\n    </mesh>\n  </object>\n</amf>\n";
}

// Loads one mesh as STL, as plain AMF and as zipped AMF through the full loader, and requires the
// same vertices, faces and links from the three.
TEST_F(ModelFiles, AmfAndItsStlTwinLoadTheSameModel)
{
    // Fine enough for a text of more than three pieces, which is asserted below so that a smaller
    // mesh cannot quietly weaken the test.
    const Mesh mesh = sphere(48, 24);
    testsupport::writeFile(path("twin.stl"), binaryStl(mesh));
    const std::string text = amf(mesh);
    ASSERT_GT(text.size(), size_t(3) << 16); // several pieces
    testsupport::writeFile(path("twin.amf"), text);
    writeZip(path("packed.amf"), {{"twin.amf", text}});
    Loaded stl = loadExisting("twin.stl");
    ASSERT_TRUE(stl.ok) << stl.out;
    ASSERT_EQ(stl.models.size(), 1u);
    // Shows that no triangle was dropped or added, so the STL is a sound reference before the AMF
    // files are measured against it.
    EXPECT_EQ(stl.models[0].faces.size(), mesh.tris.size());
    // The mesh is closed by construction, so a hole reported here would mean that welding failed.
    EXPECT_FALSE(ModelIO::hasHole(&stl.models[0]));
    for (const char* name : {"twin.amf", "packed.amf"}) {
        SCOPED_TRACE(name);
        Loaded a = loadExisting(name);
        ASSERT_TRUE(a.ok) << a.out;
        ASSERT_EQ(a.models.size(), 1u);
        // Materials are left out of the comparison; the lines below check them on their own.
        expectSameModel(a.models[0], stl.models[0], false);
        EXPECT_EQ(a.models[0].min(), stl.models[0].min());
        EXPECT_EQ(a.models[0].max(), stl.models[0].max());
        ASSERT_EQ(a.models[0].materials.size(), 1u);
        // With a single material, its range must end at the number of triangles, 2208 for this
        // mesh.
        EXPECT_EQ(a.models[0].materials[0].faceEnd, int32_t(mesh.tris.size()));
    }
}

// The packed size of a zip's first entry.
uint64_t packedSize(const QString& zip)
{
    // A failure at any step gives 0. Callers assert that the size is positive, or use it in bounds
    // that 0 cannot meet.
    unzFile z = unzOpen(zip.toUtf8().constData());
    unz_file_info info {};
    // Evaluated left to right, so a null handle stops the chain before minizip is called with it.
    const bool ok = z && unzGoToFirstFile(z) == UNZ_OK
        && unzGetCurrentFileInfo(z, &info, nullptr, 0, nullptr, 0, nullptr, 0) == UNZ_OK;
    if (z)
        unzClose(z);
    return ok ? uint64_t(info.compressed_size) : 0;
}

// Whether the zip's first entry inflates whole with a good checksum.
bool inflatesWhole(const QString& zip)
{
    // The steps depend on each other: open the archive, go to the entry, open the entry. Data can
    // be read only after the third.
    unzFile z = unzOpen(zip.toUtf8().constData());
    if (!z || unzGoToFirstFile(z) != UNZ_OK || unzOpenCurrentFile(z) != UNZ_OK)
        return false;
    std::vector<char> piece(1 << 16);
    int got;
    // unzReadCurrentFile returns the number of bytes, 0 at the end and a negative value on an
    // error, so the loop ends on either and got tells which.
    while ((got = unzReadCurrentFile(z, piece.data(), unsigned(piece.size()))) > 0) {
    }
    // minizip compares the checksum when the entry is closed, and only after a read to the end.
    // The result of the close therefore matters as much as got being 0.
    const bool ok = got == 0 && unzCloseCurrentFile(z) == UNZ_OK;
    unzClose(z);
    return ok;
}

// Proves that inflating stops at the bound and not at the end of the entry. The damage lies near
// the end, so a reader that inflated the whole entry would report the damage instead of the bound.
TEST_F(ModelFiles, AmfPackedEntryInflatingPastItsBoundIsRefusedThere)
{
    // 16 MiB of blanks pack a thousandfold; the entry's end is then damaged,
    // which only a read to the end would meet.
    const std::string text = cube(std::string(size_t(16) << 20, ' '));
    writeZip(path("bomb.amf"), {{"bomb.amf", text}});
    // Measured before the bytes are changed, so the ratio belongs to the intact archive.
    const uint64_t packed = packedSize(path("bomb.amf"));
    ASSERT_GT(packed, 0u);
    // More than 200 times the packed size is at least twice the limit of 100, so the limit is
    // crossed well before the damaged stretch.
    ASSERT_GT(text.size(), packed * 200);
    std::string bytes = testsupport::readFile(path("bomb.amf"));
    // Finds the directory record that follows the packed data. Searching from the back avoids a
    // chance match of the four bytes inside that data.
    const size_t directory = bytes.rfind(std::string("PK\x01\x02", 4));
    ASSERT_NE(directory, std::string::npos);
    // Overwrites 48 bytes, from 64 to 16 before the directory. The file keeps its length, so the
    // directory can still be found and the entry opened.
    bytes.replace(directory - 64, 48, std::string(48, '\xA5'));
    testsupport::writeFile(path("bomb.amf"), bytes);
    // Confirms that the damage took effect. Without it the test could not tell an early stop from
    // a full read.
    ASSERT_FALSE(inflatesWhole(path("bomb.amf")));

    Loaded r = loadExisting("bomb.amf");
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.models.empty());
    EXPECT_NE(r.out.find("the zipped file inflates past 100 times its packed size"), std::string::npos) << r.out;
}

// The counterpart of the test above: a text that packs well but stays under the bound must still
// load.
TEST_F(ModelFiles, AmfPackedEntryWithinItsBoundLoads)
{
    // Runs of blanks broken by letters pack some fifty times.
    std::string padding = "<metadata>";
    // A fixed start makes the text, and so its packed size, the same on each run with the same
    // packer.
    uint32_t seed = 7;
    for (int i = 0; i < 5000; ++i) {
        // Unsigned arithmetic wraps at 32 bits, which the generator relies on.
        seed = seed * 1103515245u + 12345u;
        // Takes the letter from the upper half of the seed, as the low bits of such a generator
        // repeat quickly. The first step from 7 gives 3429651764, whose upper half 52332 leaves 20
        // when divided by 26, the letter "u". The 5000 runs of 201 bytes come to 1005000 bytes.
        padding += std::string(200, ' ') + char('a' + (seed >> 16) % 26);
    }
    const std::string text = cube(padding + "</metadata>");
    writeZip(path("padded.amf"), {{"padded.amf", text}});
    const uint64_t packed = packedSize(path("padded.amf"));
    // These two bounds hold the ratio between 20 and 100: below the limit, yet high enough for the
    // test to mean something.
    ASSERT_GT(packed * 100, text.size());
    ASSERT_LT(packed * 20, text.size());
    Loaded r = loadExisting("padded.amf");
    ASSERT_TRUE(r.ok) << r.out;
    ASSERT_EQ(r.models.size(), 1u);
    // The filler is metadata, so the result has to be the plain cube.
    expectCube(r.models[0]);
}

// The text is read ahead on a thread of its own. Under a cap that leaves no
// room for that thread's stack the read ran out of memory, and says so; it
// does not end with the thread library's words, nor throw past the loader.
TEST_F(ModelFiles, AmfWithNoRoomForItsReadingThreadRunsOutOfMemory)
{
    // Written before the death test: in the threadsafe style the child runs this test again from
    // its start and needs the file as well.
    testsupport::writeFile(path("cube.amf"), cube(""));
    // Converted outside the capped block, so that this allocation does not use up the little room
    // left there.
    const QByteArray file = path("cube.amf").toUtf8();
    // In a fresh process: one that has ended threads keeps their stacks for
    // the next, and a new one then needs no room.
    ::testing::GTEST_FLAG(death_test_style) = "threadsafe";
    // The child exits with 0 only if the load failed, was marked as a memory failure and gave
    // exactly "not enough memory". An escaping exception or an abort ends it otherwise and fails
    // the test. The cap allows 1 MiB beyond what is already mapped, and its block ends before the
    // message is printed. The empty pattern accepts any output on standard error.
    EXPECT_EXIT(
        {
            ModelIO io;
            std::vector<zoltVolume> models;
            bool ok = false;
            {
                // Room for the parser, none for a thread's stack.
                const testsupport::AddressSpaceCap cap(testsupport::mappedBytes() + (rlim_t(1) << 20));
                ok = io.loadModel(file.constData(), models);
            }
            std::fprintf(stderr, "ok %d, out of memory %d, reason: %s\n", int(ok), int(io.failedForMemory()),
                         io.failureReason().c_str());
            std::_Exit(!ok && io.failedForMemory() && io.failureReason() == "not enough memory" ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

// The text in UTF-16 or UTF-32, with or without a byte-order mark.
std::string wide(const std::string& ascii, int unit, bool littleEndian, bool mark)
{
    // Pads each byte to unit bytes with zeros, which is right for ASCII only: the bytes of a
    // longer UTF-8 character would each become a character of their own.
    std::string out;
    auto put = [&](char c) {
        for (int i = 0; i < unit; ++i) {
            // Marks where the character's own byte goes: first in little-endian, last in
            // big-endian. With a unit of 4, "a" becomes 61 00 00 00 or 00 00 00 61.
            const bool low = littleEndian ? i == 0 : i == unit - 1;
            out.push_back(low ? c : '\0');
        }
    };
    // The lengths are given because the UTF-32 marks contain zero bytes. The little-endian one, FF
    // FE 00 00, begins with the UTF-16 mark FF FE, so the two must be told apart by what follows.
    if (mark) {
        if (unit == 2)
            out = littleEndian ? std::string("\xFF\xFE", 2) : std::string("\xFE\xFF", 2);
        else
            out = littleEndian ? std::string("\xFF\xFE\0\0", 4) : std::string("\0\0\xFE\xFF", 4);
    }
    for (char c : ascii)
        put(c);
    return out;
}

struct WideCase {
    const char* name;
    // Bytes per character: 2 for UTF-16, 4 for UTF-32.
    int unit;
    bool littleEndian;
    bool mark;
};

// Prints the case by its name in test output, as for TextCase.
void PrintTo(const WideCase& c, std::ostream* os) { *os << c.name; }

// The same fixture as the text cases, with an encoding as its parameter.
class AmfWide : public ModelFiles, public ::testing::WithParamInterface<WideCase> {};

// UTF-16 and UTF-32 were never read: they are refused as what they are,
// whole, damaged or cut, and never read again as Latin-1.
TEST_P(AmfWide, RefusedAsSuch)
{
    const WideCase& c = GetParam();
    // Builds the name the reason must contain from the case's unit and byte order, so a wrong
    // guess of either by the reader is caught.
    const std::string name = std::string(c.unit == 2 ? "UTF-16" : "UTF-32") + (c.littleEndian ? "LE" : "BE");
    const std::string reason
        = "the text is " + name + ", which is not read: AMF files are read as UTF-8 or a single-byte encoding";
    // ASCII throughout, as wide() requires.
    const std::string text = cube("<metadata>pi</metadata>");
    std::string damaged = text;
    // The new tag has the same length and closes the wrong element. In a readable encoding that
    // would give the end tag refusal, so it shows that the encoding is judged first.
    damaged.replace(damaged.find("</y>"), 4, "</q>");
    // The text is cut before it is widened, so the shortened form still ends on a whole character.
    for (const std::string& form : {text, damaged, text.substr(0, text.size() * 9 / 10)}) {
        testsupport::writeFile(path("m.amf"), wide(form, c.unit, c.littleEndian, c.mark));
        const Read refused = readAmf(path("m.amf"));
        EXPECT_FALSE(refused.ok);
        EXPECT_FALSE(refused.readAgain);
        EXPECT_TRUE(refused.models.empty());
        // The whole sentence is compared, so nothing about the damage or the cut may be added to
        // it.
        EXPECT_EQ(refused.reason, reason);
    }
}

// Covers both widths in both byte orders, with and without a mark for UTF-16 and one of each for
// UTF-32.
INSTANTIATE_TEST_SUITE_P(Encodings, AmfWide,
                         ::testing::Values(WideCase {"utf16le_marked", 2, true, true},
                                           WideCase {"utf16be_marked", 2, false, true},
                                           WideCase {"utf16le", 2, true, false},
                                           WideCase {"utf16be", 2, false, false},
                                           WideCase {"utf32le_marked", 4, true, true},
                                           WideCase {"utf32be", 4, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

struct CutCase {
    const char* name;
    // The text is already cut; the name says inside what kind of construct it ends.
    std::string text;
};

// Prints the case by its name, as some of these texts end in the middle of a character.
void PrintTo(const CutCase& c, std::ostream* os) { *os << c.name; }

// Gives each cut text a test of its own, so a failure names the construct at once.
class AmfCut : public ModelFiles, public ::testing::WithParamInterface<CutCase> {};

// A text that ends inside its root is refused as soon as the text ends,
// with where libxml2 found it, and is never read again.
TEST_P(AmfCut, IsRefusedWithWhereItEnds)
{
    const std::string& text = GetParam().text;
    testsupport::writeFile(path("m.amf"), text);
    const Read r = readAmf(path("m.amf"));
    EXPECT_FALSE(r.ok);
    // A second read as Latin-1 could not help a text whose end is absent, and it must not replace
    // the reason with another.
    EXPECT_FALSE(r.readAgain);
    EXPECT_TRUE(r.models.empty());
    EXPECT_EQ(r.workingColor, ModelColor());
    EXPECT_TRUE(readsCut(r)) << r.reason;
    // readsCut checks only the sentence, so the position behind it is looked for here. The line
    // itself is left open, since it differs from case to case.
    EXPECT_NE(r.reason.find(" (line "), std::string::npos) << r.reason;
}

std::vector<CutCase> cutCases()
{
    const std::string text = cube();
    // Ends just before the first triangle, with the root, object, mesh and first volume still
    // open, so each ending added to it stands inside the root.
    const std::string head = text.substr(0, text.find("<triangle>"));
    // Each row stops in a different state of the parser. Taking 3 bytes off the whole text leaves
    // "</am", an end tag without its close, and the last row ends on C3, the first byte of a
    // two-byte character.
    return {
        {"unclosed", "<?xml version=\"1.0\"?><amf><object>"},
        {"in_a_number", text.substr(0, text.find("</v2>"))},
        {"in_a_tag", head + "<trian"},
        {"in_an_end_tag", text.substr(0, text.size() - 3)},
        {"in_a_comment", head + "<!-- never closed"},
        {"in_a_cdata_section", head + "<![CDATA[1"},
        {"in_an_attribute", head + "<volume materialid=\"1"},
        {"at_ninety_percent", text.substr(0, text.size() * 9 / 10)},
        {"in_a_character", head + "<metadata>W\xC3"},
    };
}

// Uses the rows' names as test names, so they too must be unique and made of letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Texts, AmfCut, ::testing::ValuesIn(cutCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// Texts damaged at random (a fixed sequence), with and without a declaration
// and declared in another encoding: each loads, or is refused with its
// reason, an XML one with where libxml2 found it and the colour as it was.
TEST_F(ModelFiles, AmfRandomlyDamagedLoadsOrSaysWhy)
{
    // Gives the random edits more to hit: a colour, a two-byte character, a comment and a CDATA
    // section.
    const std::string inside = colour("0.5", "0.5", "0.5") + "<metadata>W\xC3\xBC</metadata><!-- c --><![CDATA[1]]>";
    const std::vector<std::string> texts = {
        cube(inside), cube(inside, "", "<amf>\n"),
        cube(inside, "", "<?xml version=\"1.0\" encoding=\"windows-1252\"?>\n<amf>\n"),
        cube(inside, "", "<?xml version=\"1.0\"?>\n<amf>\n")};
    // Pieces of markup, lone bytes that break UTF-8, a zero byte and a byte-order mark. The zero
    // byte needs the sized constructor, as a literal would end at it.
    const std::vector<std::string> junk = {"<", "&", ">", "\"", "x", "\x80", "<!--", "]]>", "-->", "\xE9", "\xC3",
                                           "\xF0", " ", "\n", "/", "?>", "<?", "<!", "'", "=", "&#", ";",
                                           std::string(1, '\0'), "</amf>", "<object>", "\xEF\xBB\xBF"};
    // With a fixed start, a failing round number names the same damage on the next run. A change
    // to the order or number of draws below changes the rounds after it.
    uint32_t seed = 7;
    auto below = [&seed](size_t n) {
        // Drops the low 8 bits, which vary least, before the remainder is taken. The first draw
        // turns 7 into 3429651764, shifted 13397077, which leaves 1 when divided by 3, so round 0
        // makes 2 edits. n must not be 0.
        seed = seed * 1103515245u + 12345u;
        return size_t(seed >> 8) % n;
    };
    int loaded = 0, refused = 0;
    for (int round = 0; round < 400; ++round) {
        // Takes the four texts in turn, 100 rounds each.
        std::string text = texts[size_t(round) % texts.size()];
        // One to three edits per round. The count is drawn once, when the loop starts.
        for (size_t edits = 1 + below(3); edits > 0; --edits) {
            // Drawn afresh for each edit, because the one before may have changed the length. It
            // stays below the size, so it is a valid place for both branches.
            const size_t at = below(text.size());
            const std::string& j = junk[below(junk.size())];
            // Half the edits overwrite one byte and half push the rest along, so both lost and
            // added characters are covered.
            if (below(2))
                text.replace(at, 1, j);
            else
                text.insert(at, j);
        }
        // About one round in four is also cut. At least 1 byte is kept, so an empty file is not
        // part of this test.
        if (below(4) == 0)
            text.resize(1 + below(text.size()));
        SCOPED_TRACE("round " + std::to_string(round));
        testsupport::writeFile(path("m.amf"), text);
        const Read r = readAmf(path("m.amf"));
        if (r.ok) {
            ++loaded;
            // A successful read must bring at least one model; success with nothing loaded would
            // be as wrong as a refusal without a reason.
            EXPECT_FALSE(r.models.empty());
            continue;
        }
        ++refused;
        // Whatever the damage did, the refusal has to say something.
        ASSERT_FALSE(r.reason.empty());
        if (r.reason.rfind("not readable XML", 0) == 0) {
            EXPECT_EQ(r.workingColor, ModelColor());
            // A text without a root element has no place to point to, so that reason carries no
            // line and is exempt.
            if (r.reason.find("holds no root element") == std::string::npos) {
                EXPECT_NE(r.reason.find(" (line "), std::string::npos) << r.reason;
            }
        }
    }
    // Both counts need a floor. If nearly every round went the same way, the checks of the other
    // branch would hardly run and the test would pass without showing much.
    EXPECT_GT(loaded, 20);
    EXPECT_GT(refused, 100);
}

} // namespace amf_streaming
