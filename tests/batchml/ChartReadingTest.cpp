// SPDX-License-Identifier: Apache-2.0
// Charts read as rows: each mapping, each refusal with its exact message,
// and the notes on defects that change nothing of the structure.
#include <gtest/gtest.h>

#include "BatchmlTestSupport.h"
#include "batchml/ChartStructure.h"
#include "batchml/RecipeImport.h"

namespace {

using zrtest::link;
using zrtest::masterRecipe;
using zrtest::step;
using zrtest::transition;

// Declares the three elements that test charts call. Since step() names "Op" unless told
// otherwise, a plain step("5") resolves to an operation and reads as "Operation 5", while steps
// that call "B" or "E" test that Begin and End leave no row.
const std::string kElements = zrtest::element("Op", "Operation") + zrtest::element("B", "Begin") +
                              zrtest::element("E", "End");

// The outcome of one import flattened to text, so that a test compares a whole result with a
// single string and a failure shows it in full.
struct Imported {
    std::string rows;  // the rows, or "error: " and the message
    // The notes in the order the importer gave them, joined by " | "; empty when the import
    // failed, so a test of notes has to look at rows as well to tell success from refusal.
    std::string notes;
};

// Wraps the logic in a master recipe, parses it and imports it. A refusal from either stage comes
// back the same way in rows, so a table of cases needs no separate path for errors. The wrapper
// names the recipe "MR", which is why the expected messages speak of chart "MR"; an empty chartID
// leaves the choice of chart to the importer.
Imported importLogic(const std::string& logic, const std::string& elements = kElements,
                     bool dropLoops = false, const std::string& chartID = "") {
    zrbatchml::BatchmlFile file;
    zrbatchml::Status status = zrbatchml::BatchmlFile::parse(masterRecipe(logic, elements), "test.xml", file);
    if (!status.ok()) {
        return {"error: " + status.message(), ""};
    }
    zrbatchml::ImportOptions options;
    options.dropLoops = dropLoops;
    options.chartID = chartID;
    zrbatchml::ImportedRecipe recipe;
    status = zrbatchml::importRecipe(file, options, recipe);
    if (!status.ok()) {
        // A refused chart must leave no rows behind, not even those of the part before the defect.
        // Checking it here covers each refusal that passes through this helper.
        EXPECT_TRUE(recipe.rows.empty());
        return {"error: " + status.message(), ""};
    }
    std::string notes;
    // Joining in order makes the comparison cover the number and the order of the notes as well as
    // their wording.
    for (const std::string& note : recipe.notes) {
        notes += (notes.empty() ? "" : " | ") + note;
    }
    return {zrtest::rowsText(recipe.rows), notes};
}

// Block IDs show where a number comes from. A single link numbered 100 that leads from T1 to steps
// 2 and 3 gives "Start Parallel 100". With one typed link for each branch no single link stands
// for the fork, so transition 40 gives its ID instead. A selection spread over links "L1" and "L2"
// has no numeric ID to take and shows a bare "Start Or".
TEST(ChartReading, MapsEachStructureToRows) {
    // In a selection the first branch has no Series row, so its condition sits on the Start Or row
    // and later ones sit on their Series rows: Ta and Tb give "Start Or [x < 1]" and "Series 1 [x
    // >= 1]". A Series directly before End Or is a branch with no step, as when Tb goes straight
    // to the join. In the case of the repeated ID, link "7" and transition "7" both exist, so the
    // links there are written out with ToType and FromType to say which one is meant.
    const struct {
        const char* name;
        std::string logic;
        const char* rows;
    } cases[] = {
        {"a sequence", step("1") + step("2") + transition("T1") + link("L1", "1", "T1") + link("L2", "T1", "2"),
         "Operation 1, Operation 2"},
        {"Begin and End are left out",
         step("B0", "B") + step("1") + step("E9", "E") + transition("T0") + transition("T1") +
             link("L1", "B0", "T0") + link("L2", "T0", "1") + link("L3", "1", "T1") + link("L4", "T1", "E9"),
         "Operation 1"},
        {"one step and no links", step("5"), "Operation 5"},
        {"a transition leading to several steps forks, several steps leading to one joins",
         step("1") + step("2") + step("3") + step("4") + transition("T1") + transition("T2") +
             transition("T3") + link("L1", "1", "T1") + link("100", "T1", "2 3") +
             link("L3", "2 3", "T2") + link("L4", "T2", "4"),
         "Operation 1, Start Parallel 100, Series, Operation 2, Series, Operation 3, End Parallel, "
         "Operation 4"},
        {"typed links fork and join, one link a branch; the fork takes the transition's ID",
         step("1") + step("2") + step("3") + transition("40") + transition("T2") +
             link("L1", "1", "40") + link("L2", "40", "2", "ParallelDivergent") +
             link("L3", "40", "3", "ParallelDivergent") + link("L4", "2", "T2", "ParallelConvergent") +
             link("L5", "3", "T2", "ParallelConvergent"),
         "Operation 1, Start Parallel 40, Series, Operation 2, Series, Operation 3, End Parallel"},
        {"a step leading to several transitions selects; conditions go to the branch rows",
         step("1") + step("2") + step("3") + step("4") + transition("Ta", "x &lt; 1") +
             transition("Tb", "x &gt;= 1") + transition("Tc") + transition("Td") +
             link("L1", "1", "Ta") + link("L2", "1", "Tb") + link("L3", "Ta", "2") +
             link("L4", "Tb", "3") + link("L5", "2", "Tc") + link("L6", "3", "Td") +
             link("L7", "Tc Td", "4"),
         "Operation 1, Start Or [x < 1], Operation 2, Series 1 [x >= 1], Operation 3, End Or, "
         "Operation 4"},
        {"a selection's branch with no step",
         step("1") + step("2") + step("4") + transition("Ta") + transition("Tb") + transition("Tc") +
             link("L1", "1", "Ta Tb") + link("L3", "Ta", "2") + link("L5", "2", "Tc") +
             link("L7", "Tc Tb", "4"),
         "Operation 1, Start Or, Operation 2, Series, End Or, Operation 4"},
        {"a selection inside a parallel branch, by typed links",
         step("1") + step("2") + step("3") + step("4") + step("5") + step("6") + transition("T1") +
             transition("Ta") + transition("Tb") + transition("Tc") + transition("T9") +
             link("L1", "1", "T1") + link("7", "T1", "2 3") + link("8", "2", "Ta Tb", "SerialDivergent") +
             link("L4", "Ta", "4") + link("L5", "4", "Tc") + link("9", "Tb Tc", "5", "SerialConvergent") +
             link("L6", "5 3", "T9") + link("L7", "T9", "6"),
         "Operation 1, Start Parallel 7, Series, Operation 2, Start Or 8, Operation 4, Series, End Or, "
         "Operation 5, Series, Operation 3, End Parallel, Operation 6"},
        {"a block whose fork has the ID of an earlier block's fork has none of its own",
         step("1") + step("2") + step("3") + step("4") + step("5") + step("6") + step("8") +
             transition("7") + transition("T2") + transition("Ta") + transition("Tb") + transition("Tc") +
             transition("Td") +
             "<Link><ID>L1</ID><FromID><FromIDValue>1</FromIDValue></FromID><ToID><ToIDValue>7</ToIDValue>"
             "<ToType>Transition</ToType></ToID></Link>"
             "<Link><ID>L2</ID><FromID><FromIDValue>7</FromIDValue><FromType>Transition</FromType></FromID>"
             "<ToID><ToIDValue>2</ToIDValue></ToID></Link>"
             "<Link><ID>L2b</ID><FromID><FromIDValue>7</FromIDValue><FromType>Transition</FromType></FromID>"
             "<ToID><ToIDValue>3</ToIDValue></ToID></Link>" +
             link("L3", "2 3", "T2") + link("L4", "T2", "4") + link("7", "4", "Ta Tb", "SerialDivergent") +
             link("L5", "Ta", "5") + link("L6", "Tb", "6") + link("L7", "5", "Tc") + link("L8", "6", "Td") +
             link("L9", "Tc Td", "8"),
         "Operation 1, Start Parallel 7, Series, Operation 2, Series, Operation 3, End Parallel, Operation 4, "
         "Start Or, Operation 5, Series, Operation 6, End Or, Operation 8"},
        {"a one-branch selection of typed links stays a block",
         step("1") + step("2") + step("3") + transition("Ta") + transition("Tb") +
             link("6", "1", "Ta", "SerialDivergent") + link("L2", "Ta", "2") + link("L3", "2", "Tb") +
             link("L4", "Tb", "3", "SerialConvergent"),
         "Operation 1, Start Or 6, Operation 2, End Or, Operation 3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Compares the rows alone, so a case here also passes if the importer added notes; the
        // notes have tests of their own below.
        EXPECT_EQ(importLogic(c.logic).rows, c.rows);
    }
}

}  // namespace

namespace {

// A refusal has to name the elements involved, so the whole message is compared and any change of
// its wording in the importer must be repeated here. Loops are refused in this table because
// importLogic leaves dropLoops false by default.
TEST(ChartReading, RefusesWhatRowsCannotSayNamingTheElements) {
    // Step 1 leads into T1, but nothing leaves T1 yet: each case that uses this adds its own link
    // "L2" to steps 2 and 3 and then spoils what follows.
    const std::string fork = step("1") + step("2") + step("3") + transition("T1") + link("L1", "1", "T1");
    // In the crossing case, L2 forks to steps 2 and 3, and L4 forks again behind step 2 to steps 4
    // and 5. Step 4 then joins step 3 at L5, while step 5 joins only later at L7, so the inner
    // fork has no single join and is the one named. Two steps without links are refused because
    // their order is unknown, whereas the mapping test accepts a single step without links.
    const struct {
        const char* name;
        std::string logic;
        const char* error;
    } cases[] = {
        {"a loop", step("1") + step("2") + transition("T1") + transition("T2") + link("L1", "1", "T1") +
                       link("L2", "T1", "2") + link("L3", "2", "T2") + link("L4", "T2", "1"),
         "chart \"MR\": link \"L4\" leads back to step \"1\": the rows cannot say a loop (the "
         "drop-loops option leaves such links out)"},
        {"a fork without its join", fork + transition("T2") + step("4") + link("L2", "T1", "2 3") +
                                        link("L3", "2", "T2") + link("L4", "T2", "4"),
         "chart \"MR\": the parallel fork at link \"L2\" has no join: its branch from step \"2\" ends "
         "at step \"4\""},
        {"branches that cross",
         fork + step("4") + step("5") + step("6") + step("7") + transition("T2") + transition("T3") +
             transition("T4") + link("L2", "T1", "2 3") + link("L3", "2", "T2") + link("L4", "T2", "4 5") +
             link("L5", "3 4", "T3") + link("L6", "T3", "6") + link("L7", "5 6", "T4") + link("L8", "T4", "7"),
         "chart \"MR\": the branches of the parallel fork at link \"L4\" end at link \"L5\" and at link "
         "\"L7\": branches cross instead of nesting"},
        {"steps and no links", step("1") + step("2"), "chart \"MR\": the chart has 2 steps and no links between them"},
        {"a step leading straight to several steps", step("1") + step("2") + step("3") + link("L1", "1", "2 3"),
         "chart \"MR\": step \"1\" leads straight to step \"2\" and step \"3\": a parallel fork cannot "
         "be told from a selection (a parallel fork leaves a transition; a selection has a transition "
         "at the head of each branch)"},
        {"duplicate step IDs", step("1") + step("1"), "chart \"MR\": two steps have the ID \"1\""},
        {"a link to a node that does not exist", step("1") + link("L1", "1", "9"),
         "chart \"MR\": link \"L1\" leads to \"9\", which names nothing in the chart"},
        {"two starts", step("1") + step("2") + step("3") + transition("T1") + link("L1", "1", "T1") +
                           link("L2", "2", "T1") + link("L3", "T1", "3"),
         "chart \"MR\": the chart has more than one start: step \"1\" and step \"2\""},
        {"a step linked to nothing", step("1") + step("2") + step("3") + transition("T1") +
                                         link("L1", "1", "T1") + link("L2", "T1", "2"),
         "chart \"MR\": step \"3\" is linked to nothing"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(importLogic(c.logic).rows, std::string("error: ") + c.error);
    }
}

TEST(ChartReading, DropsLoopsOnRequestAndNotesDefectsThatChangeNothing) {
    // Step 2 leads to two transitions: "Again" goes back to step 2 and "Warm" goes on to step 3.
    // That looks like a selection until the loop is taken out.
    const std::string loop = step("1") + step("2") + step("3") + transition("T1") + transition("Again", "t &lt; 80") +
                             transition("Warm", "t &gt;= 80") + link("L1", "1", "T1") + link("L2", "T1", "2") +
                             link("L3", "2", "Again Warm") + link("L4", "Again", "2") + link("L5", "Warm", "3");
    // Without L4 the transition "Again" leads nowhere, and "Warm" is the one way on. No selection
    // remains, so the rows are a plain sequence and the condition "t >= 80" has no branch row to
    // sit on, which earns the second note. A one-branch selection made of typed links, in
    // contrast, stays a block in the mapping test.
    const Imported dropped = importLogic(loop, kElements, true);
    EXPECT_EQ(dropped.rows, "Operation 1, Operation 2, Operation 3");
    EXPECT_EQ(dropped.notes,
              "chart \"MR\": left out the loop: link \"L4\" leads back to step \"2\" | chart \"MR\": the "
              "rows have no place for the condition of transition \"Warm\", which only a selection's "
              "branch carries; left out");

    // Three harmless defects in one chart: link() writes no ToID for an empty target, "Spare" has
    // no links, and step 3 calls an element nobody declares. An unlinked transition is only noted,
    // while an unlinked step is refused, because dropping the step would lose work from the
    // recipe. L4 also names T2 before T2 is declared, so links must be resolved after the whole
    // chart is read.
    const Imported notes = importLogic(step("1") + step("2") + transition("T1") + transition("Spare") +
                                       link("L1", "1", "T1") + link("L2", "T1", "2") + link("L3", "2", "") +
                                       step("3", "Missing") + link("L4", "2", "T2") + transition("T2") +
                                       link("L5", "T2", "3"));
    EXPECT_EQ(notes.rows, "Operation 1, Operation 2, Operation 3");
    EXPECT_EQ(notes.notes,
              "chart \"MR\": link \"L3\" has no ToID; left out | chart \"MR\": transition \"Spare\" is "
              "linked to nothing; left out | chart \"MR\": the recipe declares no recipe element "
              "\"Missing\"; steps that call one are read as operations");
}

// Opening a unit procedure puts the rows of its own chart right after its Unit Procedure row, so
// IDs from several charts meet in one list and have to be unique there.
TEST(ChartReading, OpensUnitProceduresInPlaceAndNumbersIDsThatAreNotNumbers) {
    // Both unit procedures share this logic on purpose: their steps are all called "1" and "2",
    // and UPA is called twice, so keeping the charts' own IDs would repeat them.
    const std::string upLogic = step("1") + step("2") + transition("T1") + link("L1", "1", "T1") + link("L2", "T1", "2");
    const std::string elements = kElements + zrtest::element("UPA", "UnitProcedure", upLogic) +
                                 zrtest::element("UPB", "UnitProcedure", upLogic);
    // Steps A, B and C have no numeric IDs. A and B run in parallel from L0 to L1, and C follows.
    const std::string procedure = step("A", "UPA") + step("B", "UPB") + transition("T1") + transition("T2") +
                                  transition("T3") + step("C", "UPA") + link("L0", "T1", "A B") +
                                  link("L1", "A B", "T2") + link("L2", "T2", "C");
    // Link L9 puts T3 in front of T1, so the chart begins with transitions and its first row is a
    // fork. Steps and the operations inside them share one count in row order: A is 1 with
    // operations 2 and 3, B is 4 with 5 and 6, and C is 7 with 8 and 9. The fork is numbered apart
    // from them, as 1001.
    const Imported view = importLogic(procedure + link("L9", "T3", "T1"), elements);
    EXPECT_EQ(view.rows,
              "Start Parallel 1001, Series, Unit Procedure 1, Operation 2, Operation 3, Series, Unit "
              "Procedure 4, Operation 5, Operation 6, End Parallel, Unit Procedure 7, Operation 8, "
              "Operation 9");
    // One chart alone: its steps keep their numeric IDs.
    EXPECT_EQ(importLogic(procedure + link("L9", "T3", "T1"), elements, false, "UPB").rows,
              "Operation 1, Operation 2");
    // The chosen ID matches neither the recipe nor an element, so the import fails instead of
    // falling back to the master recipe. The message has no chart prefix, since no chart was found
    // to blame.
    EXPECT_EQ(importLogic(procedure, elements, false, "UPX").rows,
              "error: the file holds no chart with the ID \"UPX\"");
}

}  // namespace

namespace {

// Like importLogic, but takes the whole document, for cases that need several recipes, a control
// recipe or no recipe at all. Notes are not returned.
std::string importDocument(const std::string& document, const std::string& chartID = "") {
    zrbatchml::BatchmlFile file;
    zrbatchml::Status status = zrbatchml::BatchmlFile::parse(document, "test.xml", file);
    zrbatchml::ImportedRecipe recipe;
    // A failed parse skips the import and keeps its status, so the return below reports whichever
    // stage failed first.
    if (status.ok()) {
        zrbatchml::ImportOptions options;
        options.chartID = chartID;
        status = zrbatchml::importRecipe(file, options, recipe);
    }
    return status.ok() ? zrtest::rowsText(recipe.rows) : "error: " + status.message();
}

TEST(ChartReading, RefusesJoinsEndsAndChoicesItCannotRead) {
    // A complete fork from T1 to steps 2 and 3. Step 4 is declared but still unlinked, so each
    // case decides how the branches reach it.
    const std::string fork = step("1") + step("2") + step("3") + step("4") + transition("T1") +
                             link("L1", "1", "T1") + link("L2", "T1", "2 3");
    // A whole ProcedureLogic element with one step, for recipes that masterRecipe() cannot build.
    const std::string chartX = "<ProcedureLogic>" + step("1") + "</ProcedureLogic>";
    // How branches meet decides what they close: L5 leads from transitions Ta and Tb to step 4,
    // which ends a selection and cannot close the parallel fork at L2. Step 3 in its own loop has
    // an incoming link, so it does not count as a second start but as unreachable. The unknown
    // FromType is reported with the file name given to parse in front. An element's own chart is
    // not picked by default, hence the refusal of the file that holds only an operation.
    const struct {
        const char* name;
        std::string document;
        std::string chartID;
        const char* error;
    } cases[] = {
        {"a parallel fork closed by the end of a selection",
         masterRecipe(fork + transition("Ta") + transition("Tb") + link("L3", "2", "Ta") +
                          link("L4", "3", "Tb") + link("L5", "Ta Tb", "4"),
                      kElements),
         "", "chart \"MR\": the parallel fork at link \"L2\" is closed by a selection join at link \"L5\""},
        {"steps leading straight to a step",
         masterRecipe(fork + link("L3", "2 3", "4"), kElements), "",
         "chart \"MR\": step \"2\" and step \"3\" lead straight to step \"4\": a parallel join cannot be "
         "told from the end of a selection"},
        {"a step only a loop of its own reaches",
         masterRecipe(step("1") + step("2") + step("3") + transition("T1") + transition("T3") +
                          link("L1", "1", "T1") + link("L2", "T1", "2") + link("L3", "3", "T3") +
                          link("L4", "T3", "3"),
                      kElements),
         "", "chart \"MR\": step \"3\" cannot be reached from the start of the chart, step \"1\""},
        {"an ID of two kinds", masterRecipe(step("1") + step("5") + transition("5") + link("L1", "1", "5"), kElements),
         "", "chart \"MR\": link \"L1\" leads to \"5\", which names more than one kind of node; give its ToType"},
        {"a link to itself", masterRecipe(step("1") + link("L1", "L1", "1"), kElements), "",
         "chart \"MR\": link \"L1\" leads to itself"},
        {"an end of an unknown type",
         masterRecipe(step("1") + step("2") +
                          "<Link><ID>L1</ID><FromID><FromIDValue>1</FromIDValue><FromType>Node</FromType></FromID>"
                          "<ToID><ToIDValue>2</ToIDValue></ToID></Link>"),
         "", "test.xml: chart \"MR\": link \"L1\" has the FromType \"Node\"; it must be Step, Transition or Link"},
        {"two master recipes",
         "<b><MasterRecipe><ID>A</ID>" + chartX + "</MasterRecipe><MasterRecipe><ID>B</ID>" + chartX +
             "</MasterRecipe></b>",
         "", "the file holds 2 MasterRecipe charts (\"A\", \"B\"); name the one to read"},
        {"no recipe", "<b>" + zrtest::element("X", "Operation", step("1")) + "</b>", "",
         "the file holds no master or control recipe with a procedure chart"},
        {"two charts with the chosen ID",
         "<b><MasterRecipe><ID>X</ID>" + chartX + zrtest::element("X2", "UnitProcedure", step("1")) +
             "</MasterRecipe><ControlRecipe><ID>X</ID>" + chartX + "</ControlRecipe></b>",
         "X", "the file holds 2 charts with the ID \"X\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(importDocument(c.document, c.chartID), std::string("error: ") + c.error);
    }
    // A control recipe is read when the file has no master recipe.
    EXPECT_EQ(importDocument("<b><ControlRecipe><ID>C</ID>" + chartX + "</ControlRecipe></b>"), "Operation 1");
}

}  // namespace
