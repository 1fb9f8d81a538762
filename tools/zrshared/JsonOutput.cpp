#include "JsonOutput.h"

#include <set>

namespace zrtool {

namespace {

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

void offerJson(CLI::App& command) {
    jsonCommands().insert(&command);
}

bool offersJson(const CLI::App& command) {
    return jsonCommands().count(&command) != 0;
}

}  // namespace zrtool
