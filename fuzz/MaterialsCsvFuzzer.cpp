// SPDX-License-Identifier: Apache-2.0
// Feeds arbitrary text to the CSV reader of materials import and checks the
// round trip of what it accepts: the records written back as CSV (quoted
// fields in quotes with their quotes doubled, the others as they are, every
// record ended by CRLF) read back as the same fields, quoted or not, and the
// records' line numbers never go back. Nothing may crash or trip a sanitizer.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "dao/CsvReader.h"

namespace {

using zrdao::detail::CsvField;
using zrdao::detail::CsvRecord;

[[noreturn]] void fail(const char* what, const std::string& text) {
    std::fprintf(stderr, "%s: \"%s\"\n", what, text.c_str());
    std::abort();
}

std::string quoted(const std::string& text) {
    std::string out = "\"";
    for (const char ch : text) {
        out += ch;
        if (ch == '"') {
            out += '"';
        }
    }
    return out + "\"";
}

// The records as CSV. It starts with a byte order mark, which the reader
// skips, so that a first field that begins with one keeps it.
std::string written(const std::vector<CsvRecord>& records) {
    std::string text = "\xEF\xBB\xBF";
    for (const CsvRecord& record : records) {
        for (size_t i = 0; i < record.fields.size(); ++i) {
            const CsvField& field = record.fields[i];
            text += (i > 0 ? "," : "") + (field.quoted ? quoted(field.text) : field.text);
        }
        text += "\r\n";
    }
    return text;
}

bool sameFields(const std::vector<CsvRecord>& a, const std::vector<CsvRecord>& b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t r = 0; r < a.size(); ++r) {
        if (a[r].fields.size() != b[r].fields.size()) {
            return false;
        }
        for (size_t f = 0; f < a[r].fields.size(); ++f) {
            const CsvField& x = a[r].fields[f];
            const CsvField& y = b[r].fields[f];
            if (x.text != y.text || x.quoted != y.quoted) {
                return false;
            }
        }
    }
    return true;
}

void checkLines(const std::vector<CsvRecord>& records, const std::string& text) {
    long previous = 1;
    for (const CsvRecord& record : records) {
        if (record.line < previous) {
            fail("record lines go back", text);
        }
        previous = record.line;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<CsvRecord> records;
    std::string error;
    if (!zrdao::detail::parseCsv(text, records, &error)) {
        if (error.empty()) {
            fail("a refusal without a reason", text);
        }
        return 0;
    }
    checkLines(records, text);
    const std::string again = written(records);
    std::vector<CsvRecord> reread;
    if (!zrdao::detail::parseCsv(again, reread, &error) || !sameFields(records, reread)) {
        fail("records written back do not read back the same", again);
    }
    return 0;
}
