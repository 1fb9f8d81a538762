// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <string>
#include <vector>

// Reads comma-separated values: fields separated by commas, records by line
// ends (LF or CRLF); a field in double quotes may hold commas, line ends and
// doubled quotes. Internal to the DAO stand-in.
namespace zrdao::detail {

struct CsvField {
    std::string text;
    // Whether the field was written in quotes: "" is an empty text, while an
    // empty unquoted field is no value.
    bool quoted = false;
};

struct CsvRecord {
    std::vector<CsvField> fields;
    // The line the record starts on, from 1.
    long line = 0;
};

// Splits `text` into records; blank lines are skipped and a leading UTF-8
// byte order mark is ignored. False with a reason naming the line when a
// quoted field is not closed or text follows a closing quote.
bool parseCsv(const std::string& text, std::vector<CsvRecord>& records, std::string* error);

}  // namespace zrdao::detail
