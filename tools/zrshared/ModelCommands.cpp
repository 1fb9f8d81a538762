// SPDX-License-Identifier: Apache-2.0
// Commands that create, fill and list model stores and show a step's rows.

#include <algorithm>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "BatchmlCommands.h"
#include "Commands.h"
#include "FindingFormat.h"
#include "JsonOutput.h"
#include "RecipeFile.h"
#include "RecipeImport.h"
#include "RecipeNotation.h"
#include "StoredText.h"
#include "UsageErrors.h"
#include "ZRSharedClasses.h"
#include "dataio/ModelStore.h"

namespace zrtool {

namespace {

// Puts the init, import, steps and rows commands on the command line and runs them.
// addModelCommands ties the options to shared argument objects; parsing a subcommand only stores a
// closure in the caller's action, and the work is done when that action runs. Import checks the
// option combinations, reads and lints the recipe, then reports on it or replaces the step's rows;
// rows reads a step back and prints it as text or JSON. Failures leave as ToolError, other
// outcomes as an exit status. The struct here holds import's options as typed, with STEP still
// unparsed text.
struct ImportArguments {
    std::string model;
    std::string step;
    std::string file;
    bool allowEmpty = false;
    std::string batchml;  // --batchml FILE
    std::string chart;
    bool dropLoops = false;
    std::string name;  // --name
    // Tells an empty --name, which takes the step's name away, from no --name at all; testing the
    // name for emptiness would confuse the two.
    bool named = false;
    bool dryRun = false;  // --dry-run: lint only, write nothing
    bool strict = false;  // --strict: write nothing when lint finds an error
};

// "1 row", "2 rows".
std::string rowCount(std::size_t count) {
    return std::to_string(count) + (count == 1 ? " row" : " rows");
}

struct RowsArguments {
    std::string step;
    bool descriptions = false;  // --descriptions
    bool numbers = false;       // each row after its position
    bool lint = false;          // and the findings that name it
};

int runInit(const std::string& model) {
    std::string error;
    if (!zrdataio::createEmptyModel(model, &error)) {
        throw ToolError("cannot create the model store " + model + ": " + error);
    }
    notes() << "created the empty model store " << model << "\n";
    return kExitSuccess;
}

// Writes the recipe's rows to the step, with the name that it or --name
// gives.
void writeRecipe(const ImportArguments& arguments, long stepID, const RecipeText& recipe) {
    // --name wins over the name line of the recipe. A null pointer means that neither gave a name,
    // which is not the same as a pointer to an empty name.
    const bool named = arguments.named || recipe.named;
    const std::string& name = arguments.named ? arguments.name : recipe.name;
    writeRecipeToStep(arguments.model, arguments.model, stepID, arguments.step, recipe,
                      named ? &name : nullptr);
}

// The command that lists what lint finds in the recipe read from `source`.
std::string recipeListing(const ImportArguments& arguments) {
    // Without FILE the recipe came from standard input, so the command reads "zrshared lint -".
    return "zrshared lint " + (arguments.file.empty() ? std::string("-") : arguments.file);
}

// lint's exit status for these counts: 1 on an error or a warning.
int lintStatus(const FindingCounts& counts) {
    // Notes do not count: 0 errors and 1 warning give kExitNegative, notes alone give
    // kExitSuccess.
    return counts.errors + counts.warnings > 0 ? kExitNegative : kExitSuccess;
}

// The refusals made here all come before writeRecipe, so a bad option, an empty recipe or a strict
// refusal leaves the step as it was. The BatchML branch returns early and hands the whole import
// to runBatchmlImport.
int runImport(const ImportArguments& arguments) {
    const long stepID = parseLong(arguments.step, "STEP");
    if (arguments.model.empty()) {
        // The data library would take an empty path for the model in use.
        throw ToolError("MODEL must name a model store file");
    }
    if (!arguments.batchml.empty()) {
        if (!arguments.file.empty()) {
            throw ToolError("give either FILE or --batchml FILE, not both");
        }
        // None of these three is passed on to runBatchmlImport, so without this refusal they would
        // be ignored without a word. Testing named instead of the name catches an empty --name
        // too.
        if (arguments.named || arguments.dryRun || arguments.strict) {
            throw ToolError("--name, --dry-run and --strict go with a text recipe");
        }
        // The values are matched by position. The last two are both bool, so swapping them would
        // still compile and change what the import does.
        return runBatchmlImport({arguments.model, stepID, arguments.batchml, arguments.chart,
                                 arguments.dropLoops, arguments.allowEmpty});
    }
    if (!arguments.chart.empty() || arguments.dropLoops) {
        throw ToolError("--chart and --drop-loops go with --batchml FILE");
    }
    std::string source;
    const RecipeText recipe =
        readRecipeFile(arguments.file, "import", "; nothing was written", source);
    refuseEmptyRecipe(recipe, source, arguments.allowEmpty);
    FindingCounts counts;
    // The rows are linted from memory before anything is written, so the dry run, the strict
    // refusal and the summary after a write share the same counts.
    for (const CRowFinding& finding : zradvice::findInRows(recipe.rows, CRowFinding::Level::Both)) {
        counts.add(finding);
    }
    // Decided before --strict, so with both options the summary is printed and the status is
    // lint's: a single warning already gives kExitNegative.
    if (arguments.dryRun) {
        std::string error;
        // A dry run never reaches the write that would fail on an unreadable store, so the store
        // is checked here.
        if (!zrdataio::checkModelStore(arguments.model, &error)) {
            throw ToolError("cannot read the model store " + arguments.model + ": " + error);
        }
        notes() << "step " << stepID << ": " << rowCount(recipe.rows.size()) << " of " << source
                << " would be written to " << arguments.model << " (dry run: nothing written)\n"
                << importLintSummary(counts, recipeListing(arguments)) << "\n";
        return lintStatus(counts);
    }
    // Only errors stop the write. With 0 errors and 3 warnings the recipe is written and the
    // command returns kExitSuccess.
    if (arguments.strict && counts.errors > 0) {
        throw ToolError("lint finds " + counts.text() + " in " + source +
                            "; nothing was written (--strict; " + recipeListing(arguments) +
                            " lists them)",
                        lintStatus(counts));
    }
    writeRecipe(arguments, stepID, recipe);
    notes() << "step " << stepID << ": " << rowCount(recipe.rows.size()) << " written to "
            << arguments.model << "\n"
            << importLintSummary(counts, storedStepListing(arguments.model, stepID)) << "\n";
    return kExitSuccess;
}

int runSteps(const GlobalOptions& options) {
    const ModelChoice model = useModelFromOptions(options);
    const std::vector<zrdataio::StepSummary> steps = stepSummaries(model);
    if (options.json) {
        nlohmann::json document = jsonDocument();
        document["steps"] = nlohmann::json::array();
        for (const zrdataio::StepSummary& step : steps) {
            nlohmann::json entry = {{"step", step.stepID}, {"rows", step.rowCount}};
            // The key is left out for an unnamed step, so readers of the JSON must treat it as
            // optional.
            if (!step.name.empty()) {
                entry["name"] = step.name;
            }
            document["steps"].push_back(entry);
        }
        printJson(std::cout, document);
        return kExitSuccess;
    }
    for (const zrdataio::StepSummary& step : steps) {
        std::cout << "step " << step.stepID << ": "
                  << rowCount(static_cast<std::size_t>(step.rowCount))
                  << (step.name.empty() ? "" : ", named \"" + shown(step.name) + "\"") << "\n";
    }
    return kExitSuccess;
}

// The rows of a step with the depth that `rows` indents each by, and with
// `descriptions` the description of each.
nlohmann::json rowsJson(long stepID, const Array<CDataExchangeTextRecipe>& rows,
                        bool descriptions) {
    nlohmann::json document = jsonDocument();
    document["step"] = stepID;
    document["rows"] = nlohmann::json::array();
    const RowIndenter indenter(rows);
    for (int i = 0; i < rows.getSize(); ++i) {
        const CDataExchangeTextRecipe& row = rows[i];
        const std::string type = row.getType().str();
        const long id = row.getID();
        document["rows"].push_back({{"type", type},
                                    {"id", id},
                                    {"hidden", row.isHidden()},
                                    {"depth", indenter.depthAt(i)}});
        // back() is the entry pushed just above, so this has to stay in the same pass, after the
        // push.
        if (descriptions) {
            document["rows"].back()["description"] = row.getDescription().str();
        }
    }
    return document;
}

// The column before a row: its position, with --lint the mark of the most
// severe finding that names it ("E", "W", "N") and the codes after the row.
class RowMarks {
  public:
    // The width is the digit count of the last position: 120 rows give 3. Each row starts with a
    // default Mark, so a row that no finding names keeps severity 3 and no codes. Inside the
    // constructor the parameter hides the rowCount function.
    RowMarks(int rowCount, const Array<CRowFinding>& findings, bool lint)
        : m_width(std::to_string(rowCount).size()),
          m_lint(lint),
          m_marks(static_cast<std::size_t>(rowCount)) {
        for (int i = 0; i < findings.getSize(); ++i) {
            const CRowFinding& finding = findings[i];
            // Findings count rows from 1 and m_marks from 0, so row 1 goes to entry 0. A finding
            // outside 1 to rowCount belongs to no single row shown and is passed over; using it as
            // an index would leave the vector.
            if (finding.row >= 1 && finding.row <= rowCount) {
                mark(m_marks[static_cast<std::size_t>(finding.row - 1)], finding);
            }
        }
    }

    std::string before(int index) const {
        const std::string number = std::to_string(index + 1);
        // Aligns numbers to the right: with 12 rows, index 4 gives " 5 " and index 11 gives "12 ".
        // The index must be below the row count, as a number wider than m_width would make the
        // unsigned subtraction wrap.
        std::string column = std::string(m_width - number.size(), ' ') + number + " ";
        if (m_lint) {
            static const char kLetters[] = {'E', 'W', 'N'};
            const int severity = m_marks[static_cast<std::size_t>(index)].severity;
            // The default 3 lies past the end of the table and becomes a blank, which keeps the
            // column equally wide for rows with and without a finding.
            column += severity < 3 ? kLetters[severity] : ' ';
            column += " ";
        }
        return column;
    }

    std::string after(int index) const {
        std::string text;
        for (const std::string& code : m_marks[static_cast<std::size_t>(index)].codes) {
            // The first code opens the bracket and later ones follow a comma: codes A and B give "
            // [A, B]". Without codes the text stays empty and no bracket is added.
            text += (text.empty() ? "  [" : ", ") + code;
        }
        return text.empty() ? text : text + "]";
    }

  private:
    struct Mark {
        int severity = 3;  // none
        std::vector<std::string> codes;
    };

    static void mark(Mark& row, const CRowFinding& finding) {
        // The smaller number is the more severe, so a note (2) followed by an error (0) leaves 0.
        // This relies on the severity values running in the order of kLetters.
        row.severity = std::min(row.severity, static_cast<int>(finding.severity));
        // A code that several findings give the same row is listed once, at the place where it
        // first came up.
        if (std::find(row.codes.begin(), row.codes.end(), finding.code.str()) == row.codes.end()) {
            row.codes.push_back(finding.code.str());
        }
    }

    std::size_t m_width;
    bool m_lint;
    std::vector<Mark> m_marks;
};

// The rows as text, one a line, indented by depth, with the columns and marks
// that the arguments ask for.
void printRowLines(const Array<CDataExchangeTextRecipe>& rows, const Array<CRowFinding>& findings,
                   const RowsArguments& arguments) {
    // --lint brings the numbers with it. The codes after a row need no such test, because runRows
    // leaves the findings empty without --lint.
    const bool numbered = arguments.numbers || arguments.lint;
    const RowMarks marks(rows.getSize(), findings, arguments.lint);
    const RowIndenter indenter(rows);
    RowIndentation indentation;
    for (int i = 0; i < rows.getSize(); ++i) {
        const CDataExchangeTextRecipe& row = rows[i];
        const int depth = indenter.depthAt(i);
        const std::string column = numbered ? marks.before(i) : std::string();
        const std::string note = indentation.noteBefore(depth);
        if (!note.empty()) {
            // The note belongs to no row, so blanks stand in for the number column and keep it
            // lined up with the row text.
            std::cout << std::string(column.size(), ' ') << note << "\n";
        }
        const std::string shownRow =
            arguments.descriptions ? describedRow(row)
                                   : formatRow(row.getType().str(), row.getID(), row.isHidden());
        std::cout << column << RowIndentation::spaces(depth) << shown(shownRow) << marks.after(i)
                  << "\n";
    }
}

// The line "# step NAME" that import reads the step's name from, for a step
// with a name.
void printNameLine(const ModelChoice& model, long stepID) {
    zrdataio::StepSummary step;
    bool found = false;
    std::string error;
    if (!zrdataio::findStep(model.path, stepID, step, found, &error)) {
        throw ToolError("cannot read the model store " + model.label + ": " + error);
    }
    // A step that is unnamed or not found prints nothing and is no error here; only a failed
    // lookup throws.
    if (found && !step.name.empty()) {
        std::cout << shown(stepNameLine(step.name)) << "\n";
    }
}

int runRows(const GlobalOptions& options, const RowsArguments& arguments) {
    const long stepID = parseLong(arguments.step, "STEP");
    const ModelChoice model = useModelFromOptions(options);
    requireStep(model, stepID);
    // Has to exist before the first read below, and is asked only after the rows and the findings
    // have both been read.
    const zrdataio::ReadFailureWatch watch;
    Array<CDataExchangeTextRecipe> rows;
    CSharedTextRecipeFunctions::readTextRecipeData(stepID, -1, "all", rows);
    Array<CRowFinding> findings;
    // Without --lint the left side is already true, so findInStep is not called and the findings
    // stay empty.
    const bool linted =
        !arguments.lint || CStepAdvice::findInStep(stepID, CRowFinding::Level::Both, findings);
    // Comes before the test of linted, so that a failure the watch has seen is reported from there
    // and the plainer error below is left for other cases.
    requireSoundReads(watch, model);
    if (!linted) {
        throw ToolError("cannot read the rows of step " + arguments.step);
    }
    // JSON lists the findings beside the rows instead of marking each row. --numbers has no effect
    // on it, and the step's name is not included.
    if (options.json) {
        nlohmann::json document = rowsJson(stepID, rows, arguments.descriptions);
        if (arguments.lint) {
            document["findings"] = nlohmann::json::array();
            for (int i = 0; i < findings.getSize(); ++i) {
                document["findings"].push_back(findingJson(findings[i]));
            }
        }
        printJson(std::cout, document);
        return kExitSuccess;
    }
    if (arguments.descriptions) {
        printNameLine(model, stepID);
    }
    printRowLines(rows, findings, arguments);
    // Findings do not change the status: unlike import --dry-run, this command succeeds even when
    // lint names errors.
    return kExitSuccess;
}

}  // namespace

void addModelCommands(CLI::App& app, const GlobalOptions& options, CommandAction& action) {
    // Shared ownership keeps the value alive after this function returns: CLI11 fills it while
    // parsing, and the stored action reads it later.
    auto model = std::make_shared<std::string>();
    CLI::App* init = app.add_subcommand("init", "Create an empty model store with the full schema");
    init->add_option("MODEL", *model, "Path of the new model store; an existing file is refused")
        ->required()
        ->check(storeFilePath());
    // The outer lambda runs on parsing and only stores the inner one. It holds action by
    // reference, so the caller's object must still exist when the command line is parsed.
    init->callback([&action, model] { action = [model] { return runInit(*model); }; });

    auto import = std::make_shared<ImportArguments>();
    CLI::App* importCommand = app.add_subcommand(
        "import",
        "Replace the rows of a step with a recipe written one row a line, such as\n"
        "\"Start Parallel 100\", \"Series\", \"Operation 2 (hidden)\", \"End Parallel\";\n"
        "a row may end with a description (\"Operation 105: Heat to reflux\"; a recipe with\n"
        "any replaces the step's) and a first line \"# step NAME\" names the step, as\n"
        "rows --descriptions prints them. Lint's summary of the rows follows what was written");
    importCommand->add_option("MODEL", import->model, "Path of the model store")
        ->required()
        ->check(storeFilePath());
    importCommand->add_option("STEP", import->step, "Step ID")->required();
    importCommand->add_option("FILE", import->file, "Recipe file; standard input when missing");
    importCommand->add_flag("--allow-empty", import->allowEmpty,
                            "Accept a recipe without any row, which empties the step");
    importCommand->add_option("--batchml", import->batchml,
                              "Read the rows from a chart of this BatchML (B2MML) file; - for "
                              "standard input");
    importCommand->add_option("--chart", import->chart,
                              "With --batchml: the ID of the recipe or recipe element whose chart "
                              "is read; default: the master recipe's procedure");
    importCommand->add_flag("--drop-loops", import->dropLoops,
                            "With --batchml: leave out links back to earlier nodes, naming each");
    importCommand
        ->add_option("--name", import->name,
                     "Name the step so, in place of a first line \"# step NAME\" of the recipe; "
                     "an empty NAME takes the step's name away")
        ->each([import](const std::string&) { import->named = true; });
    importCommand->add_flag("--dry-run", import->dryRun,
                            "Read and lint the recipe and write nothing; exit status as lint's");
    importCommand->add_flag("--strict", import->strict,
                            "Write nothing when lint finds an error in the recipe (exit status 1)");
    offerRaw(*importCommand);
    importCommand->callback(
        [&action, import] { action = [import] { return runImport(*import); }; });

    CLI::App* steps = app.add_subcommand("steps", "List the steps of the model and their rows");
    offerJson(*steps);
    offerRaw(*steps);
    // The options are captured by reference, so the action sees their values as they stand when it
    // runs, not as they were when the command was added; they must live that long.
    steps->callback([&action, &options] { action = [&options] { return runSteps(options); }; });

    auto step = std::make_shared<RowsArguments>();
    CLI::App* rows = app.add_subcommand(
        "rows", "Show the rows of a step in text order, indented by parallel nesting");
    rows->add_option("STEP", step->step, "Step ID")->required();
    rows->add_flag("--descriptions", step->descriptions,
                   "Each row's description after it, as \"Operation 1: Charge water\", and a\n"
                   "first line \"# step NAME\" for a named step: what import reads back (with\n"
                   "--raw byte for byte, but for a line break in a description or name)");
    rows->add_flag("--numbers", step->numbers, "Put each row's position first, as lint names rows");
    rows->add_flag("--lint", step->lint,
                   "Numbers, and a mark (E error, W warning, N note) and the codes of the lint\n"
                   "findings on each row that one names");
    offerJson(*rows);
    offerRaw(*rows);
    rows->callback([&action, &options, step] {
        action = [&options, step] { return runRows(options, *step); };
    });
}

}  // namespace zrtool
