// SPDX-License-Identifier: Apache-2.0
// The PLCopen reader and the import of SFC bodies as rows: the sample
// project, the charts it makes, and what it refuses.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ZRSharedClasses.h"

namespace {

using zrbatchml::ImportedRecipe;
using zrbatchml::NodeKind;
using zrplcopen::PlcopenFile;

// Sends PLCopen XML through the reader and the import to recipe rows, and in the last test through
// the writer first, and compares the outcome as plain text. Small documents are put together from
// step(), transition(), element() and project(), while table() turns an imported recipe into
// lines. The path is always the same: a document is parsed into a PlcopenFile, and importSfc()
// picks a POU from it and fills an ImportedRecipe. The sample is read from the source tree, which
// therefore has to be present when the tests run.
std::string sample() {
    return std::string(ZR_SOURCE_DIR) + "/data/plcopen/dosing-and-cleaning.xml";
}

// A project of one program POU named "Main" with that SFC body.
std::string project(const std::string& body) {
    // The body is pasted in as markup without escaping, so names in it have to be valid XML
    // already.
    return "<?xml version=\"1.0\"?>\n"
           "<project xmlns=\"http://www.plcopen.org/xml/tc6_0201\">\n"
           "<types><pous><pou name=\"Main\" pouType=\"program\"><body><SFC>\n" +
           body + "</SFC></body></pou></pous></types></project>\n";
}

// A step, transition or other element with its localId and the localIds
// that lead into it.
std::string element(const std::string& name, int id, std::vector<int> inputs,
                    const std::string& attributes = "") {
    // The attributes follow the localId directly, so a text that is not empty must begin with a
    // space.
    std::string text = "<" + name + " localId=\"" + std::to_string(id) + "\"" + attributes + ">";
    text += "<position x=\"0\" y=\"0\"/>";
    // An element without inputs, such as the first step, gets no connectionPointIn at all.
    if (!inputs.empty()) {
        text += "<connectionPointIn>";
        for (int input : inputs) {
            text += "<connection refLocalId=\"" + std::to_string(input) + "\"/>";
        }
        text += "</connectionPointIn>";
    }
    return text + "</" + name + ">\n";
}

// Only the step with localId 1 is marked as the initial one, so a chart built from this has to
// start with that number.
std::string step(int id, std::vector<int> inputs, const std::string& name) {
    return element("step", id, std::move(inputs),
                   " name=\"" + name + "\"" + (id == 1 ? " initialStep=\"true\"" : ""));
}

// Carries no condition, so a chart built from it causes no note about conditions left out.
std::string transition(int id, std::vector<int> inputs) {
    return element("transition", id, std::move(inputs));
}

// The rows, each as "Type ID: description", and the notes after them.
std::string table(const ImportedRecipe& recipe) {
    std::string text;
    for (const zrbatchml::ImportedRow& row : recipe.rows) {
        text += row.type + " " + std::to_string(row.id) +
                (row.description.empty() ? "" : ": " + row.description) + "\n";
    }
    for (const std::string& note : recipe.notes) {
        text += "note: " + note + "\n";
    }
    return text;
}

TEST(PlcopenReader, ReadsThePousAndTheChartsOfTheirSfcBodies) {
    PlcopenFile file;
    ASSERT_TRUE(PlcopenFile::readFile(sample(), file).ok());
    ASSERT_EQ(file.pous().size(), 2U);
    EXPECT_EQ(file.pous()[0].name, "Dosing");
    EXPECT_EQ(file.pous()[0].pouType, "program");
    EXPECT_EQ(file.pous()[0].language, "SFC");
    // The field is an index into charts(); the calls of describe() and nameOf() below take the
    // same number first.
    EXPECT_EQ(file.pous()[1].chart, 1);
    const zrbatchml::ProcedureChart& dosing = file.charts()[0];
    EXPECT_EQ(dosing.id, "Dosing");
    EXPECT_EQ(dosing.level, "Procedure");
    // Written out as text, the links are checked for id, type, ends and order in one comparison. A
    // plain connection has no localId of its own, so its id is made of its two ends, as in "1-2".
    std::string links;
    for (const zrbatchml::ChartLink& link : dosing.links) {
        links += std::string(link.id) + " " + std::string(link.type) + ":";
        for (const zrbatchml::LinkEnd& end : dosing.from(link)) {
            links += " " + std::string(end.id);
        }
        links += " ->";
        for (const zrbatchml::LinkEnd& end : dosing.to(link)) {
            links += " " + std::string(end.id);
        }
        links += "\n";
    }
    // The branches of the divergence in the order they stand, left to right.
    EXPECT_EQ(links,
              "100 ParallelDivergent: 5 -> 6 7\n"
              "8 ParallelConvergent: 6 7 -> 9\n"
              "1-2 ControlLink: 1 -> 2\n"
              "2-3 ControlLink: 2 -> 3\n"
              "3-5 ControlLink: 3 -> 5\n"
              "9-10 ControlLink: 9 -> 10\n");
    // The action block's action is the step's description; the constant TRUE
    // is no condition.
    EXPECT_EQ(dosing.steps[1].description, "Open_V101");
    EXPECT_EQ(dosing.transitions[0].condition, "StartDosing");
    EXPECT_EQ(dosing.transitions[1].condition, "Level > 80.0");
    EXPECT_EQ(dosing.transitions[2].condition, "");
    EXPECT_EQ(file.describe(1, NodeKind::Step, "12"), "step 12 (Drain)");
    // Jumps and divergences are links in the chart, and describe() turns the id back into the kind
    // of element the PLCopen file has. An id with a hyphen is a plain connection.
    EXPECT_EQ(file.describe(1, NodeKind::Link, "14"), "jump 14 (to Fill)");
    EXPECT_EQ(file.describe(1, NodeKind::Link, "4"), "selection divergence 4");
    EXPECT_EQ(file.describe(1, NodeKind::Link, "12-13"), "connection 12-13");
    EXPECT_EQ(file.nameOf(1, NodeKind::Step, "3"), "Fill");
    // A transition without a name gives an empty text, not its localId.
    EXPECT_EQ(file.nameOf(1, NodeKind::Transition, "5"), "");
    // The texts stay with a copy of the file.
    const PlcopenFile copy = file;
    // Replacing the original would leave the copy's texts dangling if they pointed into storage
    // that only the original held.
    file = PlcopenFile();
    EXPECT_EQ(copy.charts()[1].steps[1].description, "Fill the vessel");
}

TEST(PlcopenReader, ImportsTheSampleAsRowsWithTheirNotes) {
    PlcopenFile file;
    ASSERT_TRUE(PlcopenFile::readFile(sample(), file).ok());
    ImportedRecipe dosing;
    // The two options are the name of the POU and whether links that lead back are dropped. This
    // chart has no such link, so false is enough.
    ASSERT_TRUE(zrplcopen::importSfc(file, {"Dosing", false}, dosing).ok());
    EXPECT_FALSE(dosing.renumbered);
    EXPECT_EQ(table(dosing),
              "Operation 101: Open_V101\n"
              "Start Parallel 100: Heat while stirring\n"
              "Series -1\n"
              "Operation 102: Heat to 60 \xC2\xB0"
              "C\n"
              "Series -1\n"
              "Operation 103: Stir\n"
              "End Parallel -1\n"
              "note: chart \"Dosing\": the rows have no place for the condition of transitions "
              "\"2\" and \"5\", which only a selection's branch carries; left out\n");
    ImportedRecipe cleaning;
    // Jump 14 leads back to step 3, so without the option set to true this chart would be refused,
    // as the loop in a later test is.
    ASSERT_TRUE(zrplcopen::importSfc(file, {"Cleaning", true}, cleaning).ok());
    EXPECT_TRUE(cleaning.renumbered);
    // In a selection, the row that opens a branch carries its condition: "Start Or" has that of
    // the first branch, Soiled, and "Series" has that of the second, NOT Soiled.
    EXPECT_EQ(table(cleaning),
              "Operation 1: Fill the vessel\n"
              "Start Or 1001: Soiled\n"
              "Operation 2\n"
              "Series 1: NOT Soiled\n"
              "Operation 3\n"
              "End Or -1\n"
              "Operation 4\n"
              "note: chart \"Cleaning\": left out the loop: link \"14\" leads back to step \"3\"\n"
              "note: chart \"Cleaning\": the rows have no place for the condition of transitions "
              "\"2\", \"9\" and \"10\", which only a selection's branch carries; left out\n");
    // Five entries fit the four operations and the selection. The fork is the second row and also
    // the second entry.
    ASSERT_EQ(cleaning.idMap.size(), 5U);
    EXPECT_EQ(cleaning.idMap[1].element, "fork \"4\"");
}

TEST(PlcopenReader, RefusesWithMessagesThatNameWhatAndWhere) {
    // A chart start without faults, an initial step and a transition; the cases built on it append
    // one fault each.
    const std::string line = step(1, {}, "Init") + transition(2, {1});
    struct Case {
        const char* what;
        std::string text;
        std::string message;
    };
    // The messages begin with the name passed to parse() and, for a fault inside a body, go on
    // with the POU. In the repeated localId case a step takes the number of transition 2: a
    // localId has to be unique across all kinds of elements in a body, not only among steps.
    const std::vector<Case> cases = {
        {"a DTD", "<?xml version=\"1.0\"?><!DOCTYPE project [<!ENTITY e \"x\">]><project/>",
         "in.xml: the document has a document type declaration (<!DOCTYPE>); DTDs and entities "
         "are not read, remove it"},
        {"another format", "<BatchInformation/>",
         "in.xml: the document is no PLCopen project: its root element is \"BatchInformation\", "
         "not \"project\""},
        {"a connection to nothing", project(line + step(3, {2, 99}, "Heat")),
         "in.xml: POU \"Main\": the connection into step 3 (Heat) names the localId 99, which no "
         "step, transition, jump, divergence or convergence of its SFC body has"},
        {"a repeated localId", project(line + step(2, {2}, "Heat")),
         "in.xml: POU \"Main\": two elements of its SFC body have the localId 2"},
        {"an element without a localId",
         project(line + "<step name=\"Heat\"><position x=\"0\" y=\"0\"/></step>"),
         "in.xml: POU \"Main\": a step of its SFC body has no localId"},
        {"a jump to no step",
         project(line + element("jumpStep", 3, {2}, " targetName=\"Nowhere\"")),
         "in.xml: POU \"Main\": jump 3 (to Nowhere) names the step \"Nowhere\", which its SFC "
         "body does not have"},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.what);
        PlcopenFile file;
        const zrplcopen::Status status = PlcopenFile::parse(each.text, "in.xml", file);
        EXPECT_FALSE(status.ok());
        EXPECT_EQ(status.message(), each.message);
        // A refused document leaves no POUs behind, so a caller cannot take a half-read file for a
        // project.
        EXPECT_TRUE(file.pous().empty());
    }
}

TEST(PlcopenReader, RefusesAFileAboveTheSizeLimitBeforeReadingIt) {
    PlcopenFile file;
    // The third argument is the limit in bytes, set far below the size of the sample.
    const zrplcopen::Status status = PlcopenFile::readFile(sample(), file, 100);
    EXPECT_FALSE(status.ok());
    // The text before " bytes" holds the real size of the sample, so only the rest is looked for
    // and the sample can change freely.
    EXPECT_NE(status.message().find(" bytes, more than the 100 bytes a PLCopen file may have"),
              std::string::npos)
        << status.message();
}

TEST(PlcopenReader, ImportRefusesWhatTheRowsCannotSay) {
    // Two simultaneous divergences whose branches join across each other.
    const std::string crossing =
        step(1, {}, "Init") + transition(2, {1}) + element("simultaneousDivergence", 3, {2}) +
        step(4, {3}, "A") + step(5, {3}, "B") + transition(6, {4}) + transition(7, {5}) +
        element("simultaneousDivergence", 8, {6}) + step(9, {8}, "C") + step(10, {8}, "D") +
        element("simultaneousConvergence", 11, {7, 9}) +
        element("simultaneousConvergence", 12, {10}) + transition(13, {11}) + transition(14, {12});
    // Step 3 leads through transition 4 to jump 5, which names step 3 again by its name, Heat.
    const std::string loop = step(1, {}, "Init") + transition(2, {1}) + step(3, {2}, "Heat") +
                             transition(4, {3}) +
                             element("jumpStep", 5, {4}, " targetName=\"Heat\"");
    struct Case {
        const char* what;
        std::string text;
        std::string pou;
        std::string message;
    };
    // In the first case fork 8 opens C and D. C joins B at 11 while D goes on to 12, so the fork
    // has no single end and cannot become one nested block. An empty POU name is enough where the
    // project has just one POU.
    const std::vector<Case> cases = {
        {"branches that cross", project(crossing), "",
         "chart \"Main\": the branches of the parallel fork at link \"8\" end at link \"11\" and "
         "at link \"12\": branches cross instead of nesting"},
        {"a jump back", project(loop), "",
         "chart \"Main\": link \"5\" leads back to step \"3\": the rows cannot say a loop (the "
         "drop-loops option leaves such links out)"},
        {"no POU of that name", project(loop), "Other", "the project has no POU \"Other\""},
        {"no SFC body",
         "<project><types><pous><pou name=\"P\"><body><ST/></body></pou></pous>"
         "</types></project>",
         "P", "POU \"P\" has no SFC body (its body is ST)"},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.what);
        PlcopenFile file;
        // Each document is accepted by the reader, so the refusal comes from importSfc() alone.
        ASSERT_TRUE(PlcopenFile::parse(each.text, "in.xml", file).ok());
        ImportedRecipe recipe;
        const zrplcopen::Status status = zrplcopen::importSfc(file, {each.pou, false}, recipe);
        EXPECT_FALSE(status.ok());
        EXPECT_EQ(status.message(), each.message);
        EXPECT_TRUE(recipe.rows.empty());
    }
}

TEST(PlcopenReader, OpensAMacroStepInPlace) {
    // The inner body numbers its elements from 1 again, repeating localIds of the outer body. They
    // stay apart because the macro step's own number is put in front: inner step 3 becomes "3.3".
    const std::string macro =
        "<macroStep localId=\"3\" name=\"Charge\"><position x=\"0\" y=\"0\"/>"
        "<connectionPointIn><connection refLocalId=\"2\"/></connectionPointIn>"
        "<body><SFC>" +
        step(1, {}, "Operation_11") + transition(2, {1}) + step(3, {2}, "Operation_12") +
        "</SFC></body></macroStep>\n";
    const std::string text =
        project(step(1, {}, "Init") + transition(2, {1}) + macro + transition(4, {3}) +
                step(5, {4}, "Operation_13") + transition(6, {5}) + step(7, {6}, "Done"));
    PlcopenFile file;
    ASSERT_TRUE(PlcopenFile::parse(text, "in.xml", file).ok());
    EXPECT_EQ(file.describe(0, NodeKind::Step, "3.3"), "step 3.3 (Operation_12)");
    ImportedRecipe recipe;
    ASSERT_TRUE(zrplcopen::importSfc(file, {}, recipe).ok());
    // The inner steps stand where the macro step was, before Operation 13. Init and Done give no
    // rows. A name such as Operation_11 is read as a type and an ID, which leaves no description.
    EXPECT_EQ(table(recipe), "Operation 11\nOperation 12\nOperation 13\n");
}

// Rows written as a project with writePlcopen and imported back, each as
// "Type ID".
std::string readBack(const std::vector<std::pair<const char*, long>>& rows,
                     std::vector<std::string>& notes) {
    Array<CDataExchangeTextRecipe> records;
    for (const auto& row : rows) {
        // Only type and ID come from the test; the other values are the same for each record, so
        // they cannot explain a difference between two rows.
        records.add(
            CDataExchangeTextRecipe(row.second, row.first, 1, false, -1, "", -1, -1, 0, "", "all"));
    }
    std::string xml;
    // EXPECT is used because the ASSERT macros return without a value, which a function returning
    // a string does not allow. After a failure the remaining calls still run.
    EXPECT_TRUE(
        zrplcopen::writePlcopen({{7, zrchart::RecipeTree::fromRows(records)}}, xml, notes).ok());
    PlcopenFile file;
    EXPECT_TRUE(PlcopenFile::parse(xml, "written", file).ok());
    ImportedRecipe recipe;
    const zrplcopen::Status status = zrplcopen::importSfc(file, {}, recipe);
    EXPECT_TRUE(status.ok()) << status.message();
    // Notes of the import would appear in this text as "note:" lines and fail the comparison;
    // those of the writer go into the notes argument instead.
    return table(recipe);
}

TEST(PlcopenWriter, WrittenRowsReadBackAsThemselves) {
    struct Case {
        const char* what;
        std::vector<std::pair<const char*, long>> rows;
        std::string back;  // empty: the rows themselves
        // Counts the writer's notes; their wording is not compared.
        size_t notes;
    };
    // An ID of -1 stands for none. In the third case the selection loses its ID 4 because the
    // parallel block has it already, while Unit Procedure 4 keeps its own: a block and a step may
    // share a number. Two operations numbered 1 come back as 1 and 2.
    const std::vector<Case> cases = {
        {"an empty branch and a block without one",
         {{"Operation", 1},
          {"Start Parallel", 5},
          {"Series", -1},
          {"Series", -1},
          {"Operation", 2},
          {"End Parallel", -1},
          {"Start Parallel", 6},
          {"End Parallel", -1}},
         "",
         0},
        {"a selection without an ID",
         {{"Start Or", -1}, {"Operation", 1}, {"Series", -1}, {"Operation", 2}, {"End Or", -1}},
         "",
         0},
        {"a block ID twice: the second has none, with a note",
         {{"Start Parallel", 4},
          {"Series", -1},
          {"Unit Procedure", 4},
          {"End Parallel", -1},
          {"Start Or", 4},
          {"Operation", 3},
          {"End Or", -1}},
         "Start Parallel 4\nSeries -1\nUnit Procedure 4\nEnd Parallel -1\nStart Or -1\n"
         "Operation 3\nEnd Or -1\n",
         1},
        {"an ID twice: numbered anew, with a note",
         {{"Operation", 1}, {"Operation", 1}},
         "Operation 1\nOperation 2\n",
         1},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.what);
        std::string rows;
        for (const auto& row : each.rows) {
            // This is the form table() gives a row without a description, so the input itself can
            // serve as the expected text.
            rows += std::string(row.first) + " " + std::to_string(row.second) + "\n";
        }
        std::vector<std::string> notes;
        EXPECT_EQ(readBack(each.rows, notes), each.back.empty() ? rows : each.back);
        EXPECT_EQ(notes.size(), each.notes);
    }
}

}  // namespace
