// The bytes on their way to the XML parser: what each text goes on as,
// whole and cut into two pieces at every place, and byte by byte.
#include "model/amf/AmfTextPump.h"

#include <gtest/gtest.h>
#include <string>

namespace {

using amftext::Pump;

struct PumpCase {
    const char* name;
    std::string in;
    std::string out;
    bool asLatin1 = false;
    Pump::Bytes bytes = Pump::Bytes::Utf8;
};

void PrintTo(const PumpCase& c, std::ostream* os) { *os << c.name; }

const std::string kDecl = "<?xml version=\"1.0\"?>\n";

std::string declared(const char* encoding)
{
    return std::string("<?xml version=\"1.0\" encoding=\"") + encoding + "\"?>\n";
}

std::vector<PumpCase> pumpCases()
{
    const std::string longName(70, 'n');
    return {
        {"plain", kDecl + "<amf><a x=\"1\">2</a></amf>", kDecl + "<amf><a x=\"1\">2</a></amf>"},
        {"raw_ampersand", kDecl + "<m>Nuts&Bolts.stl</m>", kDecl + "<m>Nuts&amp;Bolts.stl</m>"},
        {"ampersand_in_attribute", "<m type=\"A&B\"/>", "<m type=\"A&amp;B\"/>"},
        {"references_kept", "<m>&amp;&lt;&gt;&quot;&apos;&#38;&#x26;</m>", "<m>&amp;&lt;&gt;&quot;&apos;&#38;&#x26;</m>"},
        // No entity is expanded: any other name is text, as Slic3r 1.3 wrote "A&B;C.stl".
        {"other_names_are_text", "<m>A&B;C.stl &x_1.-:; &\xC3\xA9; &nbsp; &ampx; &AMP; &quo</m>",
         "<m>A&amp;B;C.stl &amp;x_1.-:; &amp;\xC3\xA9; &amp;nbsp; &amp;ampx; &amp;AMP; &amp;quo</m>"},
        {"ampersands_that_begin_none", "<m>& &; &#; &#x; &#xZ; &#1a; &1; &lt &-a; &</m>",
         "<m>&amp; &amp;; &amp;#; &amp;#x; &amp;#xZ; &amp;#1a; &amp;1; &amp;lt &amp;-a; &amp;</m>"},
        {"ampersand_at_the_end", "<m/>&", "<m/>&amp;"},
        {"name_past_the_bound", "<m>&" + longName + ";</m>", "<m>&amp;" + longName + ";</m>"},
        {"number_within_the_bound", "<m>&#" + std::string(57, '0') + "38;</m>", "<m>&#" + std::string(57, '0') + "38;</m>"},
        {"number_past_the_bound", "<m>&#" + std::string(70, '0') + "38;</m>", "<m>&amp;#" + std::string(70, '0') + "38;</m>"},
        {"sections_kept_as_written", "<!-- a&b --><![CDATA[c&d]]><?pi e&f?>&",
         "<!-- a&b --><![CDATA[c&d]]><?pi e&f?>&amp;"},
        {"section_ends_found", "<!-- -- > -->&<![CDATA[ ]] ]]>&", "<!-- -- > -->&amp;<![CDATA[ ]] ]]>&amp;"},
        {"utf8_as_it_is", "<m>W\xC3\xBC""rfel \xF0\x9F\x98\x80 \xE4\xB8\xAD</m>",
         "<m>W\xC3\xBC""rfel \xF0\x9F\x98\x80 \xE4\xB8\xAD</m>"},
        // From the first byte that is not UTF-8 on, every byte is Latin-1.
        {"latin1_from_the_first_stray_byte", "<m>\xC3\xBC \xFC \xC3\xBC</m>",
         "<m>\xC3\xBC \xC3\xBC \xC3\x83\xC2\xBC</m>"},
        {"us_ascii_with_a_high_byte", declared("US-ASCII") + "<m>W\xFC""rfel&Co</m>",
         declared("US-ASCII") + "<m>W\xC3\xBC""rfel&amp;Co</m>"},
        {"ascii_with_a_high_byte", declared("ascii") + "<m>\xE9</m>", declared("ascii") + "<m>\xC3\xA9</m>"},
        // Another encoding is the parser's to decode; the ampersand is mended all the same.
        {"declared_encoding_left_alone", declared("windows-1252") + "<m>\x80&\x81</m>",
         declared("windows-1252") + "<m>\x80&amp;\x81</m>", false, Pump::Bytes::Declared},
        {"read_as_latin1", declared("Shift_JIS") + "<m>\x83\x4C&\xFF</m>",
         declared("Shift_JIS") + "<m>\xC2\x83L&amp;\xC3\xBF</m>", true, Pump::Bytes::Latin1},
        {"no_declaration", "<amf>\xFC</amf>", "<amf>\xC3\xBC</amf>"},
        {"declaration_never_closed", "<?xml version=\"1.0\" <amf/>", "<?xml version=\"1.0\" <amf/>"},
    };
}

std::string pumpWhole(const PumpCase& c, Pump& pump)
{
    std::string out;
    pump.push(c.in.data(), c.in.size(), false, out);
    pump.push(nullptr, 0, true, out);
    return out;
}

class PumpText : public ::testing::TestWithParam<PumpCase> {};

TEST_P(PumpText, GoesOnTheSameWhereverThePiecesEnd)
{
    const PumpCase& c = GetParam();
    {
        Pump pump(c.asLatin1);
        EXPECT_EQ(pumpWhole(c, pump), c.out);
        EXPECT_EQ(pump.bytes(), c.bytes);
    }
    // Two pieces, cut at every place: through a reference, a character, a
    // section's opening or end, the declaration.
    for (size_t at = 0; at <= c.in.size(); ++at) {
        Pump pump(c.asLatin1);
        std::string out;
        pump.push(c.in.data(), at, false, out);
        pump.push(c.in.data() + at, c.in.size() - at, false, out);
        pump.push(nullptr, 0, true, out);
        EXPECT_EQ(out, c.out) << "cut at " << at;
        EXPECT_EQ(pump.bytes(), c.bytes) << "cut at " << at;
    }
    Pump pump(c.asLatin1);
    std::string out;
    for (char b : c.in)
        pump.push(&b, 1, false, out);
    pump.push(nullptr, 0, true, out);
    EXPECT_EQ(out, c.out) << "byte by byte";
}

INSTANTIATE_TEST_SUITE_P(Cases, PumpText, ::testing::ValuesIn(pumpCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// The declaration is held until it is whole, so the parser is made knowing
// how the bytes go on; nothing but what cannot be decided yet is held.
TEST(PumpText, HoldsOnlyWhatItCannotDecideYet)
{
    Pump pump(false);
    std::string out;
    const std::string head = declared("windows-1252");
    pump.push(head.data(), head.size() - 2, false, out);
    EXPECT_EQ(pump.bytes(), Pump::Bytes::Undecided);
    EXPECT_TRUE(out.empty());
    pump.push(head.data() + head.size() - 2, 2, false, out);
    EXPECT_EQ(pump.bytes(), Pump::Bytes::Declared);
    EXPECT_EQ(pump.declaredEncoding(), "windows-1252");
    EXPECT_EQ(out, head);
    out.clear();
    pump.push("<m>a&", 5, false, out);
    EXPECT_EQ(out, "<m>a");
    pump.push("q", 1, false, out);
    EXPECT_EQ(out, "<m>a"); // "&q" may still become "&quot;"
    pump.push("<", 1, false, out);
    EXPECT_EQ(out, "<m>a&amp;q"); // "<" may still open a comment
    EXPECT_EQ(pump.ampersandsEscaped(), 1);
}

TEST(PumpText, TellsTheLineWhereLatin1Begins)
{
    Pump pump(false);
    std::string out;
    const std::string text = kDecl + "<amf>\n<m>\xC3\xBC</m>\n<m>\xFC</m>\n</amf>";
    pump.push(text.data(), text.size(), true, out);
    EXPECT_EQ(pump.latin1FromLine(), 4);
}

} // namespace
