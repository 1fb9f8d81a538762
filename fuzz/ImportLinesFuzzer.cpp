// SPDX-License-Identifier: Apache-2.0
// Feeds arbitrary text to the line reader of import, one row a line, and
// checks the round trip of every row it accepts: the row's type is exactly
// one of the seven row types (no byte beyond it), its line as the tool
// prints it reads back as the same row, and a recipe of accepted lines,
// written to a model store and read back through the data library, prints
// line for line as it was read. Nothing may crash or trip a sanitizer.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "InMemoryModel.h"
#include "RecipeNotation.h"
#include "dataio/DataIOInterfaces.h"
#include "dataio/ModelStore.h"

namespace {

constexpr long kStep = 1;
constexpr size_t kMaxStoredRows = 64;

[[noreturn]] void fail(const char* what, const std::string& text) {
    std::fprintf(stderr, "%s: \"%s\" (%zu bytes)\n", what, text.c_str(), text.size());
    std::abort();
}

bool sameRow(const zrdataio::StoredRow& a, const zrdataio::StoredRow& b) {
    return a.type == b.type && a.id == b.id && a.hidden == b.hidden;
}

std::string printed(const zrdataio::StoredRow& row) {
    return zrtool::formatRow(row.type, row.id, row.hidden);
}

bool isOneRowType(const std::string& type) {
    for (const std::string& name : zrtool::rowTypeNames()) {
        if (zrtool::isRowType(type, name.c_str())) {
            return true;
        }
    }
    return false;
}

// Checks one accepted row: its type and its printed line's read-back.
void checkRow(const zrdataio::StoredRow& row, const std::string& line) {
    if (!isOneRowType(row.type)) {
        fail("accepted a type that is not a row type", line);
    }
    const std::string text = printed(row);
    const zrtool::RecipeLine again = zrtool::parseRecipeLine(text);
    if (again.kind != zrtool::RecipeLine::kRow || !sameRow(again.row, row)) {
        fail("a printed row does not read back as itself", text);
    }
}

// Writes the rows as the step's recipe and reads them back.
void checkStored(const std::vector<zrdataio::StoredRow>& rows) {
    std::string error;
    if (!zrdataio::replaceStepRows("", kStep, rows, &error)) {
        fail("the store refused rows that import accepted", error);
    }
    Array<CDataExchangeTextRecipe> stored;
    if (!CInterfaceTextRecipe().getAllRecipeData(kStep, -1, "all", stored) ||
        stored.getSize() != static_cast<int>(rows.size())) {
        fail("the stored recipe does not read back whole", printed(rows.front()));
    }
    for (size_t i = 0; i < rows.size(); ++i) {
        const CDataExchangeTextRecipe& row = stored[static_cast<int>(i)];
        const std::string back =
            zrtool::formatRow(row.getType().str(), row.getID(), row.isHidden());
        if (back != printed(rows[i])) {
            fail("a stored row prints otherwise than it was read", back);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    zrfuzz::useEmptyModelInMemory();

    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<zrdataio::StoredRow> rows;
    bool everyLineRead = true;
    size_t start = 0;
    while (start <= text.size()) {
        const size_t end = std::min(text.find('\n', start), text.size());
        const std::string line = text.substr(start, end - start);
        start = end + 1;
        const zrtool::RecipeLine parsed = zrtool::parseRecipeLine(line);
        if (parsed.kind == zrtool::RecipeLine::kBad) {
            everyLineRead = false;
            if (parsed.reason.empty()) {
                fail("a refused line has no reason", line);
            }
        } else if (parsed.kind == zrtool::RecipeLine::kRow) {
            checkRow(parsed.row, line);
            rows.push_back(parsed.row);
        }
    }
    if (everyLineRead && !rows.empty() && rows.size() <= kMaxStoredRows) {
        checkStored(rows);
    }
    return 0;
}
