// SPDX-License-Identifier: Apache-2.0
#include "JsonOutput.h"

#include <set>

namespace zrtool {

namespace {

// Builds and writes the tool's JSON documents and keeps track of the commands that offer them.
// offerJson puts a command's address in one set shared by the process, and offersJson looks it up
// there, so the CLI::App object must stay where it is.
std::set<const CLI::App*>& jsonCommands() {
    static std::set<const CLI::App*> commands;
    return commands;
}

}  // namespace

nlohmann::json jsonDocument(int schema) {
    return nlohmann::json{{"schema", schema}};
}

void printJson(std::ostream& out, const nlohmann::json& document) {
    out << document.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n'
        << std::flush;
}

std::string jsonSection(const CLI::App& command) {
    std::string section = command.get_name();
    // The tool itself has no parent, which stops the loop before its name is added: "import" under
    // "materials" gives "materials-import".
    for (const CLI::App* parent = command.get_parent();
         parent != nullptr && parent->get_parent() != nullptr; parent = parent->get_parent()) {
        section.insert(0, parent->get_name() + "-");
    }
    return section;
}

void offerJson(CLI::App& command) {
    jsonCommands().insert(&command);
    const std::string footer = command.get_footer();
    command.footer(footer + (footer.empty() ? "" : "\n\n") + "JSON: see docs/json.md#" +
                   jsonSection(command));
}

bool offersJson(const CLI::App& command) {
    return jsonCommands().count(&command) != 0;
}

}  // namespace zrtool
