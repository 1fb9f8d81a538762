// SPDX-License-Identifier: Apache-2.0
// Reading BatchML documents: names by local name, refusals of DTDs and
// entities without expanding them, the size limit, and XML that is not
// well formed.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <fstream>
#include <memory>
#include <vector>

#include "BatchmlTestSupport.h"
#include "batchml/ProcedureChart.h"
#include "support/TempDir.h"

namespace {

// Expects no charts whatever the outcome: a refused document must leave none behind, and the one
// text below that reads has a recipe without ProcedureLogic.
std::string parseError(const std::string& text) {
    zrbatchml::BatchmlFile file;
    const zrbatchml::Status status = zrbatchml::BatchmlFile::parse(text, "in.xml", file);
    EXPECT_TRUE(file.charts().empty());
    return status.ok() ? "ok" : status.message();
}

// The ToType "Node" is the fault the message must name, together with the link's ID "L1".
const std::string kBadLink =
    "<Link><ID>L1</ID><FromID><FromIDValue>1</FromIDValue></FromID>"
    "<ToID><ToIDValue>2</ToIDValue><ToType>Node</ToType></ToID></Link>";

TEST(BatchmlFile, RefusesDocumentTypesEntitiesAndBrokenXml) {
    // Each entity repeats the one before it ten times, so expanding "&lol9;" would give 10 * 10 *
    // 10 = 1000 times "lol". The expected answer is the refusal of the document type, with nothing
    // expanded.
    const std::string laughs =
        "<?xml version=\"1.0\"?>\n<!DOCTYPE lolz [\n <!ENTITY lol \"lol\">\n"
        " <!ENTITY lol2 \"&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;\">\n"
        " <!ENTITY lol3 \"&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;\">\n"
        " <!ENTITY lol9 \"&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;\">\n]>\n"
        "<BatchInformation><MasterRecipe><ID>&lol9;</ID></MasterRecipe></BatchInformation>";
    // If the entity were resolved, the content of a local file would become the recipe's ID.
    const std::string external =
        "<?xml version=\"1.0\"?><!DOCTYPE b [<!ENTITY secret SYSTEM \"file:///etc/passwd\">]>"
        "<BatchInformation><MasterRecipe><ID>&secret;</ID><ProcedureLogic/></MasterRecipe></BatchInformation>";
    // One message for all document types, whether they declare entities inside or point to a DTD
    // elsewhere.
    const std::string doctypeRefused =
        "in.xml: the document has a document type declaration (<!DOCTYPE>); DTDs and entities are "
        "not read, remove it";
    const struct {
        const char* name;
        std::string text;
        std::string error;
    } cases[] = {
        {"billion laughs", laughs, doctypeRefused},
        {"an external entity", external, doctypeRefused},
        {"a public DTD", "<!DOCTYPE b PUBLIC \"-//x//y\" \"http://example.invalid/b.dtd\"><b/>",
         doctypeRefused},
        {"an entity without a DTD stays text", "<b><MasterRecipe><ID>&x;</ID></MasterRecipe></b>",
         "ok"},
        {"an unclosed element", "<b>\n  <MasterRecipe>\n</b>",
         "in.xml: not well-formed XML at line 3, column 3: Start-end tags mismatch"},
        {"no element", "<?xml version=\"1.0\"?>",
         "in.xml: not well-formed XML at line 1, column 22: No document element found"},
        {"two elements with one ID",
         zrtest::masterRecipe("",
                              zrtest::element("A", "Operation") + zrtest::element("A", "Phase")),
         "in.xml: MasterRecipe \"MR\" declares two recipe elements with the ID \"A\""},
        // Of two faults, the one that comes first in the document is named.
        {"a repeated ID before a chart with a bad link",
         zrtest::masterRecipe("", zrtest::element("A", "Operation") +
                                      zrtest::element("A", "Phase") +
                                      zrtest::element("U", "UnitProcedure", kBadLink)),
         "in.xml: MasterRecipe \"MR\" declares two recipe elements with the ID \"A\""},
        {"a chart with a bad link before a repeated ID",
         zrtest::masterRecipe("", zrtest::element("U", "UnitProcedure", kBadLink) +
                                      zrtest::element("A", "Operation") +
                                      zrtest::element("A", "Phase")),
         "in.xml: chart \"U\": link \"L1\" has the ToType \"Node\"; it must be Step, Transition or "
         "Link"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(parseError(c.text), c.error);
    }
}

// The same text in UTF-16LE or UTF-32LE with its byte order mark; ASCII
// only, but for `raw`, code units of that encoding put where the text has
// "@".
std::string utf16(const std::string& ascii, const std::string& raw = "") {
    // The byte order mark of UTF-16LE. Each ASCII character then becomes its own byte followed by
    // a zero byte.
    std::string text = "\xFF\xFE";
    for (char ch : ascii) {
        // The braces build a string of exactly two bytes, the zero included. An "@" is always
        // replaced by `raw`, so with the default `raw` it disappears from the text.
        text += ch == '@' ? raw : std::string{ch, '\0'};
    }
    return text;
}

std::string utf32(const std::string& ascii, const std::string& raw = "") {
    // The length is given because the mark itself contains zero bytes; without it the string would
    // end after the first two.
    std::string text("\xFF\xFE\0\0", 4);
    for (char ch : ascii) {
        text += ch == '@' ? raw : std::string{ch, '\0', '\0', '\0'};
    }
    return text;
}

// A document whose element "Op" has the description `text`.
std::string describedAs(const std::string& text, const std::string& declaration = "") {
    return declaration +
           zrtest::masterRecipe(zrtest::step("1"),
                                "<RecipeElement><ID>Op</ID><RecipeElementType>Operation"
                                "</RecipeElementType>\n<Description>" +
                                    text + "</Description></RecipeElement>");
}

// What pugixml lets through and XML does not: more than one root element,
// and characters that are not UTF-8 or that XML does not allow, written as
// they are or as character references. Each is refused at its place; a
// document that reads holds only UTF-8.
TEST(BatchmlFile, RefusesWhatIsNotOneWellFormedDocument) {
    // Declares the encoding for the cases whose bytes are wrong only when read as UTF-8.
    const std::string utf8 = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
    const std::string refused = "in.xml: not well-formed XML at line 2, column ";
    // Columns follow from describedAs(): in "Charge&#0; water" six characters precede the
    // reference, so it is at 14 + 6 = 20, and in "caf\xE9" the bad byte is at 14 + 3 = 17. The
    // bytes ED A0 80 would spell the surrogate U+D800, C0 BC is "<" in two bytes instead of one,
    // and E2 82 lacks the third byte its first one announces. Raw units that contain zero bytes
    // are given with their length, or they would be cut at the zero.
    const struct {
        const char* name;
        std::string text;
        std::string error;
    } cases[] = {
        {"two root elements", zrtest::masterRecipe("") + "\n<BatchInformation/>",
         refused + "1: a second root element \"BatchInformation\"; a document has one"},
        {"a reference to U+0000", describedAs("Charge&#0; water"),
         refused + "20: the character reference \"&#0;\" names U+0000, which XML does not allow"},
        {"a reference to a surrogate", describedAs("&#xD800;"),
         refused +
             "14: the character reference \"&#xD800;\" names U+D800, which XML does not allow"},
        {"a reference past Unicode", describedAs("&#x110000;"),
         refused + "14: the character reference \"&#x110000;\" names a value past U+10FFFF, which "
                   "XML does "
                   "not allow"},
        {"a reference to a control character", describedAs("a&#1;"),
         refused + "15: the character reference \"&#1;\" names U+0001, which XML does not allow"},
        {"a byte that is not UTF-8", describedAs("caf\xE9", utf8),
         refused + "17: the byte 0xE9 is not UTF-8"},
        {"a surrogate written as UTF-8", describedAs("\xED\xA0\x80", utf8),
         refused + "14: the byte 0xED is not UTF-8"},
        {"an overlong form", describedAs("\xC0\xBC"), refused + "14: the byte 0xC0 is not UTF-8"},
        {"a sequence cut short", describedAs("\xE2\x82"),
         refused + "14: the byte 0xE2 is not UTF-8"},
        {"a control character", describedAs("a\x01"),
         refused + "15: the character U+0001 is not allowed in XML"},
        // In UTF-16 and UTF-32, lines and columns count characters.
        {"two root elements in UTF-16", utf16(zrtest::masterRecipe("") + "\n <b/>"),
         refused + "2: a second root element \"b\"; a document has one"},
        {"a reference to U+0000 in UTF-16", utf16(describedAs("&#0;")),
         refused + "14: the character reference \"&#0;\" names U+0000, which XML does not allow"},
        {"a control character in UTF-16", utf16(describedAs("a\x01")),
         refused + "15: the character U+0001 is not allowed in XML"},
        {"a lone surrogate in UTF-16", utf16(describedAs("ab@"), std::string("\x00\xD8", 2)),
         refused + "16: a code unit that is no character of UTF-16"},
        {"U+FFFF in UTF-16", utf16(describedAs("@"), "\xFF\xFF"),
         refused + "14: the character U+FFFF is not allowed in XML"},
        {"a value past Unicode in UTF-32", utf32(describedAs("@"), std::string("\0\0\x11\0", 4)),
         refused + "14: a code unit that is no character of UTF-32"},
        {"a control character in ISO-8859-1",
         describedAs("\xE9\x1F", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>"),
         refused + "15: the character U+001F is not allowed in XML"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Comparing the whole message checks the place and the reason together, and that the
        // document was refused at all.
        EXPECT_EQ(parseError(c.text), c.error);
    }
}

// Never text that is not UTF-8 from a document that reads: ISO-8859-1 is
// converted, references are written as UTF-8. References in comments,
// CDATA sections and processing instructions are text, and read.
TEST(BatchmlFile, ReadsOnlyUtf8Texts) {
    // The byte E9 of ISO-8859-1 and the reference "&#233;" both become C3 A9, and "&#x1F600;"
    // becomes the four bytes F0 9F 98 80. "&#65" has no semicolon and stays as written. In the
    // last case the comment and the processing instruction add nothing to the description, and the
    // references in them, which would be refused in plain text, do not matter.
    const struct {
        std::string text;
        const char* description;
    } cases[] = {
        {describedAs("caf\xE9", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>"), "caf\xC3\xA9"},
        {describedAs("caf&#233; &#x1F600;"), "caf\xC3\xA9 \xF0\x9F\x98\x80"},
        {describedAs("<![CDATA[&#0;]]>"), "&#0;"},
        {utf16(describedAs("caf@ &#x1F600;"), std::string("\xE9\x00", 2)),
         "caf\xC3\xA9 \xF0\x9F\x98\x80"},
        {describedAs("&#233;&#x9;&#65<!-- &#0; --><?note &#2;?>"), "\xC3\xA9\t&#65"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.description);
        zrbatchml::BatchmlFile file;
        const zrbatchml::Status status = zrbatchml::BatchmlFile::parse(c.text, "in.xml", file);
        ASSERT_TRUE(status.ok()) << status.message();
        // Stops here if the element was not found, since the next line reads through the pointer.
        ASSERT_NE(file.element(0, "Op"), nullptr);
        EXPECT_EQ(file.element(0, "Op")->description, c.description);
    }
}

TEST(BatchmlFile, MatchesElementsByLocalNameWithAnyPrefix) {
    const std::string plain = zrtest::masterRecipe(zrtest::step("1"), zrtest::element("Op", "Operation"));
    // The same recipe with a prefix on every element. Its step ID is written with blanks around
    // it, " 1 ", and has to come out as "1".
    const std::string prefixed =
        "<b2:BatchInformation xmlns:b2=\"http://www.mesa.org/xml/B2MML\"><b2:MasterRecipe><b2:ID>MR</b2:ID>"
        "<b2:ProcedureLogic><b2:Step><b2:ID> 1 </b2:ID><b2:RecipeElementID>Op</b2:RecipeElementID></b2:Step>"
        "</b2:ProcedureLogic><b2:RecipeElement><b2:ID>Op</b2:ID><b2:RecipeElementType>Operation"
        "</b2:RecipeElementType></b2:RecipeElement></b2:MasterRecipe></b2:BatchInformation>";
    // Both texts must give the same result: one chart, taken from the ProcedureLogic of the
    // MasterRecipe itself and therefore of the level "Procedure". The element "Op" has no logic of
    // its own and adds no chart.
    for (const std::string& text : {plain, prefixed}) {
        zrbatchml::BatchmlFile file;
        ASSERT_TRUE(zrbatchml::BatchmlFile::parse(text, "in.xml", file).ok());
        ASSERT_EQ(file.charts().size(), 1u);
        EXPECT_EQ(file.charts()[0].id, "MR");
        EXPECT_EQ(file.charts()[0].level, "Procedure");
        ASSERT_EQ(file.charts()[0].steps.size(), 1u);
        EXPECT_EQ(file.charts()[0].steps[0].id, "1");
        ASSERT_NE(file.element(0, "Op"), nullptr);
        EXPECT_EQ(file.element(0, "Op")->type, "Operation");
    }
}

// The charts view the texts of the document the file read: a copy of the
// file keeps them after the file and the text it was read from are gone,
// whether the text was parsed where it lay (UTF-8) or converted (UTF-16).
TEST(BatchmlFile, ACopyKeepsTheTextsAfterTheFileAndItsTextAreGone) {
    const std::string plain = zrtest::masterRecipe(zrtest::step("S1"), zrtest::element("Op", "Operation"));
    for (const std::string& encoded : {plain, utf16(plain)}) {
        // The size tells the two runs apart in a failure: the UTF-16 text has two bytes for each
        // character and two for its byte order mark.
        SCOPED_TRACE(encoded.size());
        // Text and file are held by pointers so that both can be destroyed in the middle of the
        // test, while the copy lives on.
        auto text = std::make_unique<std::string>(encoded);
        auto file = std::make_unique<zrbatchml::BatchmlFile>();
        ASSERT_TRUE(zrbatchml::BatchmlFile::parse(*text, "in.xml", *file).ok());
        // The copy has to be made while the file and its text still exist. From the two resets on,
        // everything is read from the copy alone, and a view into memory that only the original
        // kept would be dangling.
        const zrbatchml::BatchmlFile copy = *file;
        file.reset();
        text.reset();
        ASSERT_EQ(copy.charts().size(), 1u);
        EXPECT_EQ(copy.charts()[0].id, "MR");
        EXPECT_EQ(copy.charts()[0].owner, "MasterRecipe");
        ASSERT_EQ(copy.charts()[0].steps.size(), 1u);
        EXPECT_EQ(copy.charts()[0].steps[0].id, "S1");
        ASSERT_NE(copy.element(0, "Op"), nullptr);
        EXPECT_EQ(copy.element(0, "Op")->type, "Operation");
        // One element for the chart's single step. Comparing the pointers, not just the texts,
        // shows that the result refers to the copy's own elements.
        const std::vector<const zrbatchml::RecipeElementInfo*> called = copy.stepElements(0);
        ASSERT_EQ(called.size(), 1u);
        EXPECT_EQ(called[0], copy.element(0, "Op"));
        // There is only one chart, so index 1 is past the end; the answer is an empty list.
        EXPECT_TRUE(copy.stepElements(1).empty());
        // The import goes through the copy's charts and elements once more, and the step that
        // calls "Op" becomes the row "Operation 1".
        zrbatchml::ImportedRecipe recipe;
        ASSERT_TRUE(zrbatchml::importRecipe(copy, {}, recipe).ok());
        EXPECT_EQ(zrtest::rowsText(recipe.rows), "Operation 1");
    }
}

TEST(BatchmlFile, RefusesAFileOverTheLimitBeforeReadingIt) {
    zrtest::TempDir folder;
    const std::string path = folder.file("big.xml");
    // The stream is a temporary that is closed at the end of this statement, so the document is
    // completely on disk before it is read.
    std::ofstream(path) << zrtest::masterRecipe(zrtest::step("1"));
    zrbatchml::BatchmlFile file;
    // Without a limit given, the default applies, and this small document is within it.
    EXPECT_TRUE(zrbatchml::BatchmlFile::readFile(path, file).ok());
    // The same path and the same `file` object, now with a limit of 10 bytes, which the document
    // exceeds.
    const zrbatchml::Status small = zrbatchml::BatchmlFile::readFile(path, file, 10);
    EXPECT_FALSE(small.ok());
    // The message gives the actual size in front of " bytes"; the search leaves that number out,
    // so it does not depend on the exact length of the sample document.
    EXPECT_NE(small.message().find(" bytes, more than the 10 bytes a BatchML file may have"), std::string::npos)
        << small.message();
    // The object was used for the successful read above, so this also checks that a refused read
    // does not leave the earlier charts in place.
    EXPECT_TRUE(file.charts().empty());
    // A file that cannot be opened is reported with its path and the system's own reason.
    const zrbatchml::Status missing = zrbatchml::BatchmlFile::readFile(folder.file("none.xml"), file);
    EXPECT_EQ(missing.message(), "cannot open " + folder.file("none.xml") + ": No such file or directory");
}

}  // namespace
