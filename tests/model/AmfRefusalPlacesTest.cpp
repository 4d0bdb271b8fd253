// A refusal is placed at its fault's first character in the file as written:
// a "&" the reader mends into "&amp;" counts as the one character it is, a
// wide character as one, blanks before the text as they stand, and a fault
// far into a long line stands where it is.
#include "tests/model/ModelFiles.h"

using namespace modelfixture;

namespace amf_refusal_places {

struct PlaceCase {
    const char* name;
    std::string text;
    std::string said; // the refusal's start, up to its place
};

void PrintTo(const PlaceCase& c, std::ostream* os) { *os << c.name; }

const std::string kHead = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<amf unit=\"millimeter\">\n";
const std::string kObject = "<object id=\"1\"><mesh><vertices>\n"
                            "<vertex><coordinates><x>0</x><y>0</y><z>0</z></coordinates></vertex>\n"
                            "<vertex><coordinates><x>1</x><y>0</y><z>0</z></coordinates></vertex>\n"
                            "<vertex><coordinates><x>0</x><y>1</y><z>0</z></coordinates></vertex>\n"
                            "</vertices><volume><triangle><v1>0</v1><v2>1</v2><v3>2</v3></triangle></volume>"
                            "</mesh></object>\n</amf>\n";

// A file whose third line is `line`.
std::string third(const std::string& line, const std::string& head = kHead)
{
    return head + line + "\n" + kObject;
}

std::string times(const std::string& s, int n)
{
    std::string all;
    for (int i = 0; i < n; ++i)
        all += s;
    return all;
}

const std::string kLessThan = "a \"<\" in a name or other text is not written as &lt; ";
const std::string kWide = "\xE4\xB8\xAD"; // one character of three bytes

std::vector<PlaceCase> placeCases()
{
    const std::string name = "<metadata type=\"name\">";
    return {
        // Each bare "&" before the fault counts one character, as the file has it.
        {"ampersand_before_a_less_than", third(name + "A&B<C.stl</metadata>"), kLessThan + "(line 3, column 26)"},
        {"ampersands_far_into_a_line", third(name + times("A&B", 6000) + "<C.stl</metadata>"),
         kLessThan + "(line 3, column 18023)"},
        {"entity_name_before_a_less_than", third(name + "a&nbsp;b<C</metadata>"), kLessThan + "(line 3, column 31)"},
        {"ampersands_in_a_declared_encoding",
         third(name + "\xE9" "A&B&C<C.stl</metadata>",
               "<?xml version=\"1.0\" encoding=\"windows-1252\"?>\n<amf>\n"),
         kLessThan + "(line 3, column 29)"},
        {"ampersands_far_into_a_line_in_a_declared_encoding",
         third(name + times("\xE9&B", 6000) + "<C.stl</metadata>",
               "<?xml version=\"1.0\" encoding=\"windows-1252\"?>\n<amf>\n"),
         kLessThan + "(line 3, column 18023)"},
        // Wide characters between the fault and where libxml2 found it, far
        // into the line: counted as characters, not bytes.
        {"wide_characters_far_into_a_line", third(name + times(kWide, 300000) + "<C" + times(kWide, 7) + "<D</metadata>"),
         kLessThan + "(line 3, column 300023)"},
        // At the repeated attribute's name, not past its value.
        {"repeated_attribute", third("<metadata type=\"name\" type=\"x\">A</metadata>"),
         "not readable XML (line 3, column 23)"},
        // At the second declaration's "<?".
        {"second_declaration", third("<?xml version=\"1.0\"?>"), "not readable XML (line 3, column 1)"},
        // At the opening of a section the text never closes, long or short.
        {"unclosed_cdata", third(name + "<![CDATA[abc" + std::string(2000, 'x')),
         "the text is cut short: it ends before its root element is closed (line 3, column 23)"},
        {"unclosed_short_cdata", kHead + name + "<![CDATA[abc\n<object><mesh>\n",
         "the text is cut short: it ends before its root element is closed (line 3, column 23)"},
        // Blanks before the text, which the parser is not given, counted.
        {"blank_lines_before_the_text", "\r\n\n \t<amf>\n" + name + "A<B.stl</metadata>\n</amf>\n",
         kLessThan + "(line 4, column 24)"},
        {"blanks_before_the_text_on_its_line", "  <amf>" + name + "A<B.stl</metadata>\n</amf>\n",
         kLessThan + "(line 1, column 31)"},
        {"blank_lines_before_an_unclosed_cdata", "\n\n<?xml version=\"1.0\"?>\n<amf>" + name + "<![CDATA[abc\n",
         "the text is cut short: it ends before its root element is closed (line 4, column 28)"},
        // At its "%", and said for what it is.
        {"parameter_reference", "<?xml version=\"1.0\"?>\n<!DOCTYPE amf [ %p; ]>\n<amf>\n" + kObject,
         "the parameter entity reference %p; in the document type names no entity declared in the file "
         "(line 2, column 17)"},
    };
}

class AmfRefusalPlace : public ModelFiles, public ::testing::WithParamInterface<PlaceCase> {};

TEST_P(AmfRefusalPlace, IsWhereTheFileHasTheFault)
{
    testsupport::writeFile(path("m.amf"), GetParam().text);
    ModelIO io;
    std::vector<zoltVolume> models;
    const QByteArray p = path("m.amf").toUtf8();
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(io.loadModelAMF(p.constData(), models));
    ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(io.failureReason().rfind(GetParam().said, 0), 0u) << io.failureReason();
}

INSTANTIATE_TEST_SUITE_P(Cases, AmfRefusalPlace, ::testing::ValuesIn(placeCases()),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace amf_refusal_places
