// SPDX-License-Identifier: Apache-2.0
// Commands over the catalogue: material and equipment tags, equipment state
// names, and the materials databases themselves.
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>

#include "Commands.h"
#include "JsonOutput.h"
#include "MaterialsReadCheck.h"
#include "OutputFile.h"
#include "Progress.h"
#include "QuotedText.h"
#include "StoredText.h"
#include "UsageErrors.h"
#include "ZRSharedClasses.h"
#include "dao/MaterialsSchema.h"
#include "dao/MaterialsStore.h"

namespace zrtool {

namespace {

// Both keys are text, so that empty can stand for "not given". An ID of 0 remains a key like any
// other.
struct LookupArguments {
    std::string id;
    std::string tag;
};

// Shared by the three materials subcommands; `csv` is filled by import alone.
struct DatabaseArguments {
    std::string database;
    std::string csv;
};

// A lookup's answer: the `shown` value alone on a line, or with --json a
// document of the ID and the text found for it under `textName`.
int printFound(const GlobalOptions& options, long id, const std::string& textName,
               const std::string& text, const std::string& shown) {
    // The JSON document has both the ID and the text, whichever of them was asked for. The plain
    // line has just the half the user did not give: for --tag Water found as 12 it prints 12. The
    // parameter hides the function of the same name, hence the qualified call.
    if (options.json) {
        nlohmann::json document = jsonDocument();
        document["id"] = id;
        document[textName] = text;
        printJson(std::cout, document);
    } else {
        std::cout << zrtool::shown(shown) << "\n";
    }
    return kExitSuccess;
}

// Exactly one of ID and --tag.
void requireOneKey(const LookupArguments& arguments) {
    // Equal means both empty or both given, and either is refused. An empty --tag "" counts as not
    // given.
    if (arguments.id.empty() == arguments.tag.empty()) {
        throw ToolError("give either an ID or --tag TAG");
    }
}

// Looks up in one of two directions. In both, the database is chosen first, the read check is made
// before the lookup, and its verdict is taken before the result is interpreted. An unknown key
// prints to standard error and returns kExitNegative, while a failed read throws.
int runMaterial(const GlobalOptions& options, const LookupArguments& arguments) {
    requireOneKey(arguments);
    useMaterialsFromOptions(options);
    const MaterialsReadCheck check;
    if (!arguments.tag.empty()) {
        const long id = GetMaterialIDFromTag(arguments.tag.c_str());
        // Has to come before the test for -1: otherwise a read that failed could be reported as a
        // material that does not exist.
        check.requireSoundRead(options);
        if (id == -1) {
            std::cerr << "zrshared: material: no material named " << quotedText(arguments.tag)
                      << " in " << materialsLabel(options) << "\n";
            return kExitNegative;
        }
        return printFound(options, id, "tag", arguments.tag, std::to_string(id));
    }
    const long id = parseLong(arguments.id, "ID");
    CString tag;
    const bool read = GetMaterialTag(id, tag);
    check.requireSoundRead(options);
    // Two different outcomes: false means the table could not be read and is an error, while a
    // successful read with an empty tag means that no material has this ID.
    if (!read) {
        throw ToolError("cannot read the materials table of " + materialsLabel(options));
    }
    if (tag.IsEmpty()) {
        std::cerr << "zrshared: material: no material with ID " << id << " in "
                  << materialsLabel(options) << "\n";
        return kExitNegative;
    }
    return printFound(options, id, "tag", tag.str(), tag.str());
}

// The same two directions as runMaterial, but over the model: the watch is made once the model is
// chosen and before the lookup, so that requireSoundReads can judge the reads in between.
int runEquipment(const GlobalOptions& options, const LookupArguments& arguments) {
    requireOneKey(arguments);
    const ModelChoice model = useModelFromOptions(options);
    const zrdataio::ReadFailureWatch watch;
    if (!arguments.tag.empty()) {
        const long id = GetEquipmentIDFromTag(arguments.tag.c_str());
        requireSoundReads(watch, model);
        if (id == -1) {
            std::cerr << "zrshared: equipment: no equipment tagged " << quotedText(arguments.tag)
                      << " in " << model.label << "\n";
            return kExitNegative;
        }
        return printFound(options, id, "tag", arguments.tag, std::to_string(id));
    }
    const long id = parseLong(arguments.id, "ID");
    CString tag;
    const bool found = GetEquipmentTag(id, tag);
    requireSoundReads(watch, model);
    // Here false and an empty tag both mean "no such equipment", because failed reads have already
    // been dealt with by requireSoundReads.
    if (!found || tag.IsEmpty()) {
        std::cerr << "zrshared: equipment: no equipment with ID " << id << " in " << model.label
                  << "\n";
        return kExitNegative;
    }
    return printFound(options, id, "tag", tag.str(), tag.str());
}

// The ID is parsed before a model is chosen, so a malformed one is reported without touching any
// model. There is no lookup by name, so requireOneKey is not needed.
int runEquipmentState(const GlobalOptions& options, const std::string& idText) {
    const long id = parseLong(idText, "ID");
    const ModelChoice model = useModelFromOptions(options);
    const zrdataio::ReadFailureWatch watch;
    CString name;
    const bool found = GetEquipmentStateName(id, name);
    requireSoundReads(watch, model);
    if (!found || name.IsEmpty()) {
        std::cerr << "zrshared: equipment-state: no equipment state with ID " << id << " in "
                  << model.label << "\n";
        return kExitNegative;
    }
    return printFound(options, id, "name", name.str(), name.str());
}

// Makes the library read the materials database of the options, once per
// process: a batch of lookups keeps one choice.
void useMaterialsOnce(const GlobalOptions& options) {
    // Set only after the choice succeeded: if useMaterialsFromOptions throws, the next question
    // tries again. Once set, the options of later calls no longer change the database.
    static bool chosen = false;
    if (!chosen) {
        useMaterialsFromOptions(options);
        chosen = true;
    }
}

// A lookup's answer: the field only when found.
zrask::Answer foundOrNot(bool found, const char* field, const nlohmann::json& value) {
    // "found" is there in both cases, so a reader can test it first: an ID of 12 gives found true
    // and id 12, an unknown tag gives found false and no id. `value` is ignored when nothing was
    // found, so callers may pass -1 or an empty text.
    zrask::Answer answer = {{"found", found}};
    if (found) {
        answer[field] = value;
    }
    return answer;
}

// The batch form of runMaterial's lookup by ID. A material that is not there is an ordinary answer
// with found false; only a read that failed throws.
zrask::Answer answerMaterialTag(const GlobalOptions& options, long id) {
    useMaterialsOnce(options);
    const MaterialsReadCheck check;
    CString tag;
    const bool read = GetMaterialTag(id, tag);
    check.requireSoundRead(options);
    if (!read) {
        throw ToolError("cannot read the materials table of " + materialsLabel(options));
    }
    return foundOrNot(!tag.IsEmpty(), "tag", tag.str());
}

zrask::Answer answerMaterialID(const GlobalOptions& options, const std::string& tag) {
    useMaterialsOnce(options);
    const MaterialsReadCheck check;
    const long id = GetMaterialIDFromTag(tag.c_str());
    check.requireSoundRead(options);
    return foundOrNot(id != -1, "id", id);
}

// Takes no options and chooses no model, unlike runEquipment: the library must already be set to
// the model by the time a question arrives. answerEquipmentID relies on the same.
zrask::Answer answerEquipmentTag(long id) {
    CString tag;
    const bool found = GetEquipmentTag(id, tag) && !tag.IsEmpty();
    return foundOrNot(found, "tag", tag.str());
}

zrask::Answer answerEquipmentID(const std::string& tag) {
    const long id = GetEquipmentIDFromTag(tag.c_str());
    return foundOrNot(id != -1, "id", id);
}

int runMaterialsInit(const DatabaseArguments& arguments) {
    std::string error;
    if (!zrdao::createEmptyMaterialsDatabase(arguments.database, &error)) {
        throw ToolError("cannot create the materials database " + arguments.database + ": " +
                        error);
    }
    notes() << "created the empty materials database " << arguments.database << "\n";
    return kExitSuccess;
}

// The password that a database with one needs before it is changed: the
// setting the lookups read it from. Wiped when it goes.
class CurrentPassword {
  public:
    CurrentPassword() {
        // An unset variable and an empty one both give an empty text, which is what a database
        // without a password is opened with.
        const char* setting = std::getenv("ZR_MATERIALS_DB_PASSWORD");
        m_text = setting != nullptr ? setting : "";
    }
    // The length stays the same, so the zeros go over the characters in place. Copying is deleted
    // below so that no second object holds the text.
    ~CurrentPassword() { m_text.assign(m_text.size(), '\0'); }
    CurrentPassword(const CurrentPassword&) = delete;
    CurrentPassword& operator=(const CurrentPassword&) = delete;

    const std::string& text() const { return m_text; }

  private:
    std::string m_text;
};

// The database is changed by the one importMaterialsCsv call; everything around it is naming and
// reporting. `source` is the name for messages and `csv` the path that is opened, and they differ
// only for standard input.
int runMaterialsImport(const DatabaseArguments& arguments) {
    // The data library reads a CSV by its path: standard input has one.
    const bool fromStandardInput = namesStandardStream(arguments.csv);
    const std::string csv = fromStandardInput ? "/dev/stdin" : arguments.csv;
    const std::string source = fromStandardInput ? "standard input" : arguments.csv;
    Progress progress("materials import");
    progress.note("importing " + source + " into " + arguments.database);
    std::string error;
    const CurrentPassword current;
    if (!zrdao::importMaterialsCsv(arguments.database, csv, current.text(), &error)) {
        throw ToolError("cannot import " + source + " into " + arguments.database + ": " + error +
                        "; nothing was written");
    }
    // The progress line is taken away before the closing note is written.
    progress.clear();
    notes() << "imported " << source << " into " << arguments.database << "\n";
    return kExitSuccess;
}

// Reads one line from standard input without echo when it is a terminal.
std::string readPassword() {
    // Prompt and echo matter only when someone is typing. With a pipe or a file the line is read
    // silently and the terminal settings are left alone.
    const bool terminal = isatty(STDIN_FILENO);
    termios saved{};
    if (terminal) {
        // The prompt goes to standard error and is flushed, so it is visible before the read
        // blocks and stays out of standard output.
        std::cerr << "new password: " << std::flush;
        tcgetattr(STDIN_FILENO, &saved);
        // Changes a copy with only the echo bit cleared, so that `saved` can put back the exact
        // settings found.
        termios quiet = saved;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
    }
    std::string password;
    std::getline(std::cin, password);
    if (terminal) {
        tcsetattr(STDIN_FILENO, TCSANOW, &saved);
        // The user's Enter was not echoed, so the line is ended here.
        std::cerr << "\n";
    }
    // getline drops the \n but leaves the \r of a line ended by \r\n; kept, it would become part
    // of the password. End of input gives an empty text, which the caller refuses.
    if (!password.empty() && password.back() == '\r') {
        password.pop_back();
    }
    return password;
}

// Works with two passwords: the new one from standard input and the current one from the
// environment. An empty new one stops the command before the database is touched.
int runMaterialsSetPassword(const DatabaseArguments& arguments) {
    std::string password = readPassword();
    if (password.empty()) {
        throw ToolError("no password on standard input; the password is left as it was");
    }
    std::string error;
    const CurrentPassword current;
    const bool set =
        zrdao::setMaterialsPassword(arguments.database, password, current.text(), &error);
    // Wiped before the result is looked at, so that both the success and the failure that follow
    // run without the new password in this string.
    password.assign(password.size(), '\0');
    if (!set) {
        throw ToolError("cannot set the password of " + arguments.database + ": " + error);
    }
    notes() << "set the password of " << arguments.database << "\n";
    return kExitSuccess;
}

const char* columnKindName(zrdao::detail::ColumnKind kind) {
    switch (kind) {
        case zrdao::detail::ColumnKind::Real:
            return "number";
        case zrdao::detail::ColumnKind::Integer:
            return "whole number";
        case zrdao::detail::ColumnKind::Text:
            // Leaves the switch for the return below, which also gives the compiler a value for
            // every path. Without a default label, a compiler that warns about unhandled
            // enumerators can point out a new kind.
            break;
    }
    return "text";
}

// The columns of the Materials table with their kinds, a few to a line.
std::string materialsColumnList() {
    // Counts the indent too: each line starts as one space, and each entry brings a space of its
    // own, which makes the two-space margin.
    constexpr std::size_t kWidth = 78;
    std::string list;
    std::string line = " ";
    for (std::size_t i = 0; i < zrdao::detail::kMaterialsColumnCount; ++i) {
        const zrdao::detail::MaterialsColumn& column = zrdao::detail::kMaterialsColumns[i];
        const std::string entry = std::string(" ") + column.name + " (" +
                                  columnKindName(column.kind) +
                                  (i + 1 < zrdao::detail::kMaterialsColumnCount ? ")," : ")");
        // The line is closed before an entry that would pass the width: 70 characters and an entry
        // of 8 make 78 and stay together, an entry of 9 goes to the next line. An entry is never
        // split.
        if (line.size() + entry.size() > kWidth) {
            list += line + "\n";
            line = " ";
        }
        line += entry;
    }
    // The last line is still unflushed here and is added without a line end; materialsCsvHelp
    // supplies it.
    return list + line;
}

// What materials import --help says of the CSV file.
std::string materialsCsvHelp() {
    // The column count and list are taken from the table's own definition, so the help follows
    // when a column is added. The rules on quoting, NULL and number ranges are plain text and have
    // to be changed by hand.
    return "The CSV file: its first line names the columns, any of the Materials table's " +
           std::to_string(zrdao::detail::kMaterialsColumnCount) +
           ",\nin any order, each once, with or without brackets, without regard to case:\n" +
           materialsColumnList() +
           "\nEvery later line is one material, with a field for each column named; they are\n"
           "appended after the materials already there, all or none. Fields are separated\n"
           "by commas; a field with a comma, a double quote or a line end is written in\n"
           "double quotes, its quotes doubled. An empty field is no value (NULL), a quoted\n"
           "empty field (\"\") an empty text. Numbers have a point for decimals; whole\n"
           "numbers fit in 32 bits. Text is stored as written, UTF-8 beyond ASCII (a\n"
           "leading byte order mark is skipped); a material's MaterialName is its tag.\n"
           "data/sample-materials.csv in the sources is a sample.";
}

}  // namespace

// The same four questions are spelled out here, in isCatalogueQuestion, in catalogueAnswerShape
// and in answerCatalogueQuestion; a new question has to be added to each of them.
const std::vector<std::string>& catalogueQuestionUsages() {
    static const std::vector<std::string> usages = {"material.tag ID", "material.id TAG",
                                                    "equipment.tag ID", "equipment.id TAG"};
    return usages;
}

bool isCatalogueQuestion(const std::string& question) {
    return question == "material.tag" || question == "material.id" || question == "equipment.tag" ||
           question == "equipment.id";
}

// The shapes are named after the key of the question, not its answer: asked by tag, the answer has
// an ID, and the other way round. They have to match the fields that foundOrNot is given. Being
// static, they can be returned by reference.
const zrask::AnswerShape& catalogueAnswerShape(const std::string& question) {
    static const zrask::AnswerShape byTag = {true, {{"id", zrask::FieldKind::ID}}};
    static const zrask::AnswerShape byID = {true, {{"tag", zrask::FieldKind::Text}}};
    return question == "material.id" || question == "equipment.id" ? byTag : byID;
}

// Expects a question that isCatalogueQuestion accepts. Any other text is not refused: with a
// numeric key it would end up as an equipment.tag question, the last case of the final line.
zrask::Answer answerCatalogueQuestion(const GlobalOptions& options, const std::string& question,
                                      const std::string& key) {
    const bool byTag = question == "material.id" || question == "equipment.id";
    if (key.empty()) {
        throw ToolError("the question is " + question + (byTag ? " TAG" : " ID"));
    }
    if (question == "material.id") {
        return answerMaterialID(options, key);
    }
    if (question == "equipment.id") {
        return answerEquipmentID(key);
    }
    // Only the two questions by ID get this far, so a tag that does not look like a number is
    // never parsed.
    const long id = parseLong(key, "ID");
    return question == "material.tag" ? answerMaterialTag(options, id) : answerEquipmentTag(id);
}

// As with the BatchML commands, parsing only stores the action to run. The argument structs are
// shared with the lambdas because they are filled during the parse and read after this function
// has returned.
void addCatalogueCommands(CLI::App& app, const GlobalOptions& options, CommandAction& action) {
    auto material = std::make_shared<LookupArguments>();
    CLI::App* materialCommand =
        app.add_subcommand("material", "The tag of a material, or with --tag the material's ID");
    // Neither the ID nor --tag is marked required, since either will do; requireOneKey checks the
    // pair when the command runs.
    materialCommand->add_option("ID", material->id, "Material ID");
    materialCommand->add_option("--tag", material->tag, "Material tag (its name)");
    offerJson(*materialCommand);
    offerRaw(*materialCommand);
    materialCommand->callback([&action, &options, material] {
        action = [&options, material] { return runMaterial(options, *material); };
    });

    auto equipment = std::make_shared<LookupArguments>();
    CLI::App* equipmentCommand =
        app.add_subcommand("equipment", "The tag of a piece of equipment, or with --tag its ID");
    equipmentCommand->add_option("ID", equipment->id, "Equipment ID");
    equipmentCommand->add_option("--tag", equipment->tag, "Equipment tag");
    offerJson(*equipmentCommand);
    offerRaw(*equipmentCommand);
    equipmentCommand->callback([&action, &options, equipment] {
        action = [&options, equipment] { return runEquipment(options, *equipment); };
    });

    auto state = std::make_shared<std::string>();
    CLI::App* stateCommand =
        app.add_subcommand("equipment-state", "The name of an equipment state");
    stateCommand->add_option("ID", *state, "Equipment state ID")->required();
    offerJson(*stateCommand);
    offerRaw(*stateCommand);
    stateCommand->callback([&action, &options, state] {
        action = [&options, state] { return runEquipmentState(options, *state); };
    });

    CLI::App* materials = app.add_subcommand("materials", "Make and fill materials databases");
    materials->require_subcommand(1);
    // One struct can serve init, import and set-password because exactly one of them is accepted
    // per run. Their actions take no global options: the database is the DB argument.
    auto database = std::make_shared<DatabaseArguments>();
    CLI::App* init =
        materials->add_subcommand("init", "Create an empty materials database with its queries");
    init->add_option("DB", database->database, "Path of the new materials database")
        ->required()
        ->check(storeFilePath());
    init->callback(
        [&action, database] { action = [database] { return runMaterialsInit(*database); }; });

    CLI::App* importCommand = materials->add_subcommand(
        "import", "Append the materials of a CSV file (a header line names the columns)");
    importCommand->footer(
        "A database with a password takes an import only with its current password\n"
        "in ZR_MATERIALS_DB_PASSWORD.");
    importCommand->add_option("DB", database->database, "Path of the materials database")
        ->required()
        ->check(storeFilePath());
    importCommand->add_option("CSV", database->csv, "CSV file of materials; - for standard input")
        ->required();
    importCommand->footer(materialsCsvHelp());
    importCommand->callback(
        [&action, database] { action = [database] { return runMaterialsImport(*database); }; });

    CLI::App* password = materials->add_subcommand(
        "set-password",
        "Set the database's password, read from standard input (never from the command line)");
    password->footer(
        "The first password needs no other. Once the database has one, a new one is\n"
        "set only with the current one in ZR_MATERIALS_DB_PASSWORD; neither is ever\n"
        "shown.");
    password->add_option("DB", database->database, "Path of the materials database")
        ->required()
        ->check(storeFilePath());
    password->callback([&action, database] {
        action = [database] { return runMaterialsSetPassword(*database); };
    });
}

}  // namespace zrtool
