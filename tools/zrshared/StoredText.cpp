// SPDX-License-Identifier: Apache-2.0
#include "StoredText.h"

#include <set>

#include "QuotedText.h"

namespace zrtool {

namespace {

bool rawText = false;

// Built on first use, so it doesn't depend on the order in which static objects are initialized.
// Commands are known by address: a copy of a registered command would not be found.
std::set<const CLI::App*>& rawCommands() {
    static std::set<const CLI::App*> commands;
    return commands;
}

}  // namespace

void setRawText(bool raw) {
    rawText = raw;
}

std::string shown(const std::string& text) {
    return rawText ? text : controlBytesEscaped(text);
}

void offerRaw(CLI::App& command) {
    rawCommands().insert(&command);
}

bool offersRaw(const CLI::App& command) {
    return rawCommands().count(&command) != 0;
}

}  // namespace zrtool
