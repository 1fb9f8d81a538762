// Commands that create, fill and list model stores and show a step's rows.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "BatchmlCommands.h"
#include "Commands.h"
#include "FindingFormat.h"
#include "JsonOutput.h"
#include "LineReader.h"
#include "Progress.h"
#include "RecipeNotation.h"
#include "StoredText.h"
#include "UsageErrors.h"
#include "ZRSharedClasses.h"
#include "dataio/ModelStore.h"

namespace zrtool {

namespace {

struct ImportArguments {
    std::string model;
    std::string step;
    std::string file;
    bool allowEmpty = false;
    std::string batchml;  // --batchml FILE
    std::string chart;
    bool dropLoops = false;
};

// "1 row", "2 rows".
std::string rowCount(std::size_t count) {
    return std::to_string(count) + (count == 1 ? " row" : " rows");
}

// Reads every row of a recipe written one row a line; throws on the first
// line that is not a row, or is longer than kLongestLine, before anything is
// written.
std::vector<zrdataio::StoredRow> readRecipe(std::streambuf& input, const std::string& source) {
    std::vector<zrdataio::StoredRow> rows;
    Progress progress("import");
    LineReader lines(input);
    std::string line;
    for (LineReader::Got got = lines.next(line); got != LineReader::Got::kEnd;
         got = lines.next(line)) {
        const std::string where = source + ":" + std::to_string(lines.lineNumber()) + ": ";
        if (got == LineReader::Got::kTooLong) {
            throw ToolError(where + "the line is " + tooLongText() + "; nothing was written");
        }
        progress.lines(lines.lineNumber());
        const RecipeLine parsed = parseRecipeLine(line);
        if (parsed.kind == RecipeLine::kBad) {
            throw ToolError(where + parsed.reason + "; nothing was written");
        }
        if (parsed.kind == RecipeLine::kRow) {
            rows.push_back(parsed.row);
        }
    }
    return rows;
}

// The rows of the recipe of the import: the file named, else standard input.
std::vector<zrdataio::StoredRow> readRecipeRows(const ImportArguments& arguments,
                                                std::string& source) {
    if (arguments.file.empty() || arguments.file == "-") {
        source = "standard input";
        DescriptorInput input(STDIN_FILENO, source);
        return readRecipe(input, source);
    }
    source = arguments.file;
    const int fd = ::open(arguments.file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        throw ToolError("cannot open " + arguments.file + ": " + std::strerror(errno));
    }
    try {
        DescriptorInput input(fd, source);
        std::vector<zrdataio::StoredRow> rows = readRecipe(input, source);
        ::close(fd);
        return rows;
    } catch (...) {
        ::close(fd);
        throw;
    }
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
        return runBatchmlImport({arguments.model, stepID, arguments.batchml, arguments.chart,
                                 arguments.dropLoops, arguments.allowEmpty});
    }
    if (!arguments.chart.empty() || arguments.dropLoops) {
        throw ToolError("--chart and --drop-loops go with --batchml FILE");
    }
    std::string source;
    const std::vector<zrdataio::StoredRow> rows = readRecipeRows(arguments, source);
    if (rows.empty() && !arguments.allowEmpty) {
        throw ToolError(source +
                        " holds no row; nothing was written (--allow-empty empties the step)");
    }
    Progress progress("import");
    progress.note("writing " + rowCount(rows.size()));
    std::string error;
    if (!zrdataio::replaceStepRows(arguments.model, stepID, rows, &error)) {
        throw ToolError("cannot write step " + arguments.step + " of the model store " +
                        arguments.model + ": " + error);
    }
    progress.clear();
    notes() << "step " << stepID << ": " << rowCount(rows.size()) << " written to "
            << arguments.model << "\n";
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

// ": Charge water" for a row with that description; empty for none.
std::string describedAs(const CDataExchangeTextRecipe& row) {
    const std::string description = row.getDescription().str();
    return description.empty() ? "" : ": " + description;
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
    RowMarks(int rowCount, const Array<CRowFinding>& findings, bool lint)
        : m_width(std::to_string(rowCount).size()),
          m_lint(lint),
          m_marks(static_cast<std::size_t>(rowCount)) {
        for (int i = 0; i < findings.getSize(); ++i) {
            const CRowFinding& finding = findings[i];
            if (finding.row >= 1 && finding.row <= rowCount) {
                mark(m_marks[static_cast<std::size_t>(finding.row - 1)], finding);
            }
        }
    }

    std::string before(int index) const {
        const std::string number = std::to_string(index + 1);
        std::string column = std::string(m_width - number.size(), ' ') + number + " ";
        if (m_lint) {
            static const char kLetters[] = {'E', 'W', 'N'};
            const int severity = m_marks[static_cast<std::size_t>(index)].severity;
            column += severity < 3 ? kLetters[severity] : ' ';
            column += " ";
        }
        return column;
    }

    std::string after(int index) const {
        std::string text;
        for (const std::string& code : m_marks[static_cast<std::size_t>(index)].codes) {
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
        row.severity = std::min(row.severity, static_cast<int>(finding.severity));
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
            std::cout << std::string(column.size(), ' ') << note << "\n";
        }
        const std::string shownRow = formatRow(row.getType().str(), row.getID(), row.isHidden()) +
                                     (arguments.descriptions ? describedAs(row) : "");
        std::cout << column << RowIndentation::spaces(depth) << shown(shownRow) << marks.after(i)
                  << "\n";
    }
}

int runRows(const GlobalOptions& options, const RowsArguments& arguments) {
    const long stepID = parseLong(arguments.step, "STEP");
    const ModelChoice model = useModelFromOptions(options);
    requireStep(model, stepID);
    const zrdataio::ReadFailureWatch watch;
    Array<CDataExchangeTextRecipe> rows;
    CSharedTextRecipeFunctions::readTextRecipeData(stepID, -1, "all", rows);
    Array<CRowFinding> findings;
    const bool linted =
        !arguments.lint || CStepAdvice::findInStep(stepID, CRowFinding::Level::Both, findings);
    requireSoundReads(watch, model);
    if (!linted) {
        throw ToolError("cannot read the rows of step " + arguments.step);
    }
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
    printRowLines(rows, findings, arguments);
    return kExitSuccess;
}

}  // namespace

void addModelCommands(CLI::App& app, const GlobalOptions& options, CommandAction& action) {
    auto model = std::make_shared<std::string>();
    CLI::App* init = app.add_subcommand("init", "Create an empty model store with the full schema");
    init->add_option("MODEL", *model, "Path of the new model store; an existing file is refused")
        ->required()
        ->check(storeFilePath());
    init->callback([&action, model] { action = [model] { return runInit(*model); }; });

    auto import = std::make_shared<ImportArguments>();
    CLI::App* importCommand = app.add_subcommand(
        "import",
        "Replace the rows of a step with a recipe written one row a line, such as\n"
        "\"Start Parallel 100\", \"Series\", \"Operation 2 (hidden)\", \"End Parallel\"");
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
    offerRaw(*importCommand);
    importCommand->callback(
        [&action, import] { action = [import] { return runImport(*import); }; });

    CLI::App* steps = app.add_subcommand("steps", "List the steps of the model and their rows");
    offerJson(*steps);
    offerRaw(*steps);
    steps->callback([&action, &options] { action = [&options] { return runSteps(options); }; });

    auto step = std::make_shared<RowsArguments>();
    CLI::App* rows = app.add_subcommand(
        "rows", "Show the rows of a step in text order, indented by parallel nesting");
    rows->add_option("STEP", step->step, "Step ID")->required();
    rows->add_flag("--descriptions", step->descriptions,
                   "Each row's description after it, as \"Operation 1: Charge water\"");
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
