// SPDX-License-Identifier: Apache-2.0
// The step extension: a step's name and hidden rows, which a chart has no
// place for, written beside the chart and read back by the import.
#include <gtest/gtest.h>

#include "BatchmlTestSupport.h"
#include "batchml/BatchmlWriter.h"
#include "batchml/RecipeImport.h"
#include "chart/RecipeTree.h"
#include "support/WellFormedXml.h"

namespace {

// The rows as "Operation 1, Operation 2 (hidden) [text], ...".
std::string rowsWithHidden(const std::vector<zrbatchml::ImportedRow>& rows) {
    std::string text;
    for (const zrbatchml::ImportedRow& row : rows) {
        // An id of -1 prints no number, so a Series row reads just "Series", and an empty
        // description prints no brackets.
        text += (text.empty() ? "" : ", ") + row.type +
                (row.id == -1 ? "" : " " + std::to_string(row.id)) +
                (row.hidden ? " (hidden)" : "") +
                (row.description.empty() ? "" : " [" + row.description + "]");
    }
    return text;
}

// A document that fails to parse returns that status at once; the import does not run and the
// recipe keeps what it held before the call.
zrbatchml::Status importText(const std::string& xml, zrbatchml::ImportedRecipe& recipe) {
    zrbatchml::BatchmlFile file;
    zrbatchml::Status status = zrbatchml::BatchmlFile::parse(xml, "in.xml", file);
    return status.ok() ? zrbatchml::importRecipe(file, {}, recipe) : status;
}

// Writes the step with these rows (hidden ones among them) and name, and
// reads the document back.
zrbatchml::ImportedRecipe writtenAndRead(const std::vector<zrdataio::StoredRow>& rows,
                                         const std::string& name, std::string& xml,
                                         std::vector<std::string>& notes) {
    zrbatchml::StepTree step;
    step.stepID = 5;
    // The tree is built from the full list, hidden rows included, and the places below are counted
    // over that same list.
    step.tree = zrchart::RecipeTree::fromRows(rows);
    step.name = name;
    for (size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].hidden) {
            // Places count from 1, not 0: hidden rows at indexes 0, 4 and 8 are written as places
            // 1, 5 and 9.
            step.hiddenRows.push_back(
                {static_cast<long>(i + 1), rows[i].type, rows[i].id, "old\nstep"});
        }
    }
    // ASSERT macros need a function that returns void, so a failure here is only recorded and the
    // caller still gets whatever recipe was read.
    EXPECT_TRUE(zrbatchml::writeBatchml({step}, xml, notes).ok());
    EXPECT_EQ(zrtest::xmlFaults(xml), "");
    zrbatchml::ImportedRecipe recipe;
    const zrbatchml::Status status = importText(xml, recipe);
    EXPECT_TRUE(status.ok()) << status.message();
    return recipe;
}

TEST(StepExtension, KeepsTheNameAndHiddenRowsInTheirPlaces) {
    // The hidden rows stand at the very start, inside a parallel branch and after End Parallel, so
    // a place that is off by one or tied to the wrong branch changes the expected text.
    const std::vector<zrdataio::StoredRow> rows = {
        {"Operation", 7, true},  {"Start Parallel", 100, false}, {"Series", -1, false},
        {"Operation", 1, false}, {"Operation", 2, true},         {"Series", -1, false},
        {"Operation", 3, false}, {"End Parallel", -1, false},    {"Operation", 9, true},
    };
    std::string xml;
    std::vector<std::string> notes;
    const zrbatchml::ImportedRecipe recipe =
        writtenAndRead(rows, " Reaction <1> & \"two\" ", xml, notes);
    // The name has outer spaces, angle brackets, an ampersand and quotes: it comes back equal only
    // if the markup is escaped and the spaces are not trimmed.
    EXPECT_TRUE(recipe.named);
    EXPECT_EQ(recipe.stepName, " Reaction <1> & \"two\" ");
    // The line break inside each description has to survive the round trip as well.
    EXPECT_EQ(rowsWithHidden(recipe.rows),
              "Operation 7 (hidden) [old\nstep], Start Parallel 100, Series, Operation 1, "
              "Operation 2 (hidden) [old\nstep], Series, Operation 3, End Parallel, "
              "Operation 9 (hidden) [old\nstep]");
    EXPECT_EQ(notes, std::vector<std::string>());
    // The namespace is spelled out here instead of taken from the constant, so a change to the
    // constant that would alter written documents fails this test.
    EXPECT_NE(xml.find("<zrx:StepExtension xmlns:zrx=\"urn:zrshared:batchml:step:1\">"),
              std::string::npos)
        << xml;
}

TEST(StepExtension, AStepWithNeitherWritesNoExtension) {
    std::string xml;
    std::vector<std::string> notes;
    const zrbatchml::ImportedRecipe recipe =
        writtenAndRead({{"Operation", 1, false}}, "", xml, notes);
    // The search leaves out the prefix, so an extension element under another prefix would be
    // found too.
    EXPECT_EQ(xml.find("StepExtension"), std::string::npos) << xml;
    EXPECT_FALSE(recipe.named);
    EXPECT_EQ(rowsWithHidden(recipe.rows), "Operation 1");
}

TEST(StepExtension, TextsTheDocumentCannotHoldAreNamedInNotes) {
    std::string xml;
    std::vector<std::string> notes;
    // The literal is split because a hex escape takes in all hex digits that follow: joined, the
    // "ac" of "action" would become part of it.
    const zrbatchml::ImportedRecipe recipe = writtenAndRead({{"Operation", 1, false}},
                                                            "Re\x01"
                                                            "action\xff",
                                                            xml, notes);
    // The control character 0x01 is dropped, while the byte 0xFF, which cannot occur in UTF-8,
    // becomes the replacement character U+FFFD.
    EXPECT_EQ(recipe.stepName, "Reaction\xEF\xBF\xBD");
    // Two bad bytes in one name give a single note. The assertion stops the test before an empty
    // list is indexed.
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].rfind("step 5: its name holds ", 0), 0u) << notes[0];
}

// Two steps joined through one transition, both of element Op, which import as "Operation 1,
// Operation 2".
const std::string kChart = zrtest::step("1", "Op") + zrtest::step("2", "Op") +
                           zrtest::transition("T1") + zrtest::link("L1", "1", "T1") +
                           zrtest::link("L2", "T1", "2");
const std::string kElements = zrtest::element("Op", "Operation");

// Puts the extension just before the closing MasterRecipe tag. The prefix is x where the writer
// uses zrx, so the import has to go by the namespace. Were the tag absent, insert would throw
// std::out_of_range.
std::string withExtension(const std::string& ns, const std::string& content) {
    const std::string recipe = zrtest::masterRecipe(kChart, kElements);
    const std::string extension =
        "<x:StepExtension xmlns:x=\"" + ns + "\">" + content + "</x:StepExtension>";
    std::string text = recipe;
    text.insert(text.find("</MasterRecipe>"), extension);
    return text;
}

TEST(StepExtension, TheImportReadsOnlyItsOwnNamespaceAndSaysWhatItMoves) {
    const std::string hidden =
        "<x:HiddenRow Position=\"9\" ID=\"4\"><x:Type>Operation</x:Type></x:HiddenRow>"
        "<x:Name>N</x:Name>";
    zrbatchml::ImportedRecipe recipe;
    // An extension of another namespace is no error: the import succeeds and takes neither the
    // name nor the hidden row from it.
    ASSERT_TRUE(importText(withExtension("urn:another:vendor", hidden), recipe).ok());
    EXPECT_FALSE(recipe.named);
    EXPECT_EQ(rowsWithHidden(recipe.rows), "Operation 1, Operation 2");

    ASSERT_TRUE(importText(withExtension(zrbatchml::kStepExtensionNamespace, hidden), recipe).ok());
    EXPECT_EQ(recipe.stepName, "N");
    // The chart gives two rows, so place 9 does not exist; the hidden row becomes the third, and
    // the note tells of the move.
    EXPECT_EQ(rowsWithHidden(recipe.rows), "Operation 1, Operation 2, Operation 4 (hidden)");
    EXPECT_EQ(recipe.notes,
              std::vector<std::string>{"the hidden row Operation 4 of place 9 goes after the last "
                                       "row: the chart gives fewer rows"});
}

TEST(StepExtension, AHiddenRowWithoutItsPlaceOrIDIsRefused) {
    // In order: no Position, a Position below 1, an ID that is no number, an ID of 2^32, which is
    // one more than 32 bits can hold, and no ID.
    for (const char* attributes : {"ID=\"4\"", "Position=\"0\" ID=\"4\"", "Position=\"1\" ID=\"x\"",
                                   "Position=\"1\" ID=\"4294967296\"", "Position=\"1\""}) {
        SCOPED_TRACE(attributes);
        zrbatchml::ImportedRecipe recipe;
        const zrbatchml::Status status =
            importText(withExtension(zrbatchml::kStepExtensionNamespace,
                                     std::string("<x:HiddenRow ") + attributes +
                                         "><x:Type>Operation</x:Type></x:HiddenRow>"),
                       recipe);
        // One message serves all five cases; it starts with the file name that importText gave to
        // the parser.
        EXPECT_EQ(status.message(),
                  "in.xml: MasterRecipe \"MR\": a HiddenRow of its step extension needs a "
                  "Position from 1 and an ID, whole numbers within 32 bits");
    }
}

}  // namespace
