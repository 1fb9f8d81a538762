// SPDX-License-Identifier: Apache-2.0
// Rows with hostile text through the BatchML writer, and what it wrote back
// through the reader and the import. The writer either refuses, saying why,
// or writes a document that reads and imports; and when it names nothing
// it changed (no note), the rows imported are the rows written: the same
// types and IDs in order (Series IDs aside), each with its description
// (the end rows of blocks aside, which the chart does not carry).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "HostileRows.h"
#include "batchml/BatchmlWriter.h"
#include "batchml/RecipeImport.h"
#include "chart/RecipeTree.h"
#include "recipe/RowKind.h"

namespace {

constexpr size_t kMaxRows = 48;
constexpr long kStep = 1;

[[noreturn]] void fail(const std::string& what, const std::string& xml) {
    std::fprintf(stderr, "%s\n%s\n", what.c_str(), xml.c_str());
    std::abort();
}

// A row as the round trip must keep it: its type's usual name, its ID
// unless it is a Series row, and its description. A block's end is a join
// of the chart, which carries neither an ID nor a description.
std::string rowText(const std::string& type, long id, const std::string& description) {
    const zrrows::RowKind kind = zrrows::kindOfType(CString(type.c_str()));
    std::string text = kind == zrrows::RowKind::Other ? type : zrrows::typeNameOf(kind).str();
    if (kind == zrrows::RowKind::EndParallel || kind == zrrows::RowKind::EndOr) {
        return text + "\n";
    }
    if (kind != zrrows::RowKind::Series) {
        text += " " + std::to_string(id);
    }
    return text + " [" + description + "]\n";
}

std::string writtenText(const std::vector<zrfuzz::HostileRow>& rows) {
    std::string text;
    for (const zrfuzz::HostileRow& row : rows) {
        if (!row.row.hidden) {
            text += rowText(row.row.type, row.row.id, row.description);
        }
    }
    return text;
}

std::string importedText(const std::vector<zrbatchml::ImportedRow>& rows) {
    std::string text;
    for (const zrbatchml::ImportedRow& row : rows) {
        text += rowText(row.type, row.id, row.description);
    }
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    zrfuzz::ByteReader input(data, size);
    const std::vector<zrfuzz::HostileRow> rows = zrfuzz::hostileRows(input, kMaxRows);
    const zrchart::RecipeTree tree = zrchart::RecipeTree::fromRows(zrfuzz::records(rows));
    std::string xml;
    std::vector<std::string> notes;
    zrbatchml::Status status = zrbatchml::writeBatchml({{kStep, tree}}, xml, notes);
    if (!status.ok()) {
        if (status.message().empty()) {
            fail("the writer refused without a reason", xml);
        }
        return 0;
    }
    zrbatchml::BatchmlFile file;
    status = zrbatchml::BatchmlFile::parse(xml, "written", file);
    zrbatchml::ImportedRecipe back;
    if (status.ok()) {
        status = zrbatchml::importRecipe(file, {}, back);
    }
    if (!status.ok()) {
        fail("what the writer wrote does not import: " + status.message(), xml);
    }
    if (notes.empty() && importedText(back.rows) != writtenText(rows)) {
        fail("rows written without a note import otherwise:\n" + writtenText(rows) + "--\n" +
                 importedText(back.rows),
             xml);
    }
    return 0;
}
