// SPDX-License-Identifier: Apache-2.0
#include "dao/CsvReader.h"

namespace zrdao::detail {

namespace {

// Reads the text in one forward pass: parse collects records, parseRecord collects fields, and
// both rely on the shared m_pos and m_line. A field reader stops on a comma, a line end or the end
// of the text, and parseRecord steps over it. The position is never reset, so a Parser serves one
// parse, and the text must outlive it.
class Parser {
  public:
    explicit Parser(const std::string& text) : m_text(text) {
        if (m_text.compare(0, 3, "\xEF\xBB\xBF") == 0) {
            m_pos = 3;
        }
    }

    bool parse(std::vector<CsvRecord>& records, std::string* error) {
        while (m_pos < m_text.size()) {
            CsvRecord record;
            record.line = m_line;
            // Records read before the failing one stay in the caller's vector.
            if (!parseRecord(record, error)) {
                return false;
            }
            // A line holding just "" is kept, since its one field is quoted.
            const bool blank = record.fields.size() == 1 && !record.fields[0].quoted &&
                               record.fields[0].text.empty();
            if (!blank) {
                records.push_back(std::move(record));
            }
        }
        return true;
    }

  private:
    bool atLineEnd() const {
        // A lone '\r' is field text. Callers check m_pos against the size first.
        return m_text[m_pos] == '\n' ||
               (m_text[m_pos] == '\r' && m_pos + 1 < m_text.size() && m_text[m_pos + 1] == '\n');
    }

    void skipLineEnd() {
        m_pos += m_text[m_pos] == '\r' ? 2 : 1;
        ++m_line;
    }

    bool parseRecord(CsvRecord& record, std::string* error) {
        for (;;) {
            CsvField field;
            if (!parseField(field, error)) {
                return false;
            }
            record.fields.push_back(std::move(field));
            // Tested before the comma is skipped, so "a," at the end of the text still yields a
            // second, empty field.
            if (m_pos >= m_text.size()) {
                return true;
            }
            if (atLineEnd()) {
                skipLineEnd();
                return true;
            }
            ++m_pos;  // the comma
        }
    }

    bool parseField(CsvField& field, std::string* error) {
        if (m_pos < m_text.size() && m_text[m_pos] == '"') {
            return parseQuotedField(field, error);
        }
        // A quote after the first character is plain text: a"b stays a"b.
        while (m_pos < m_text.size() && m_text[m_pos] != ',' && !atLineEnd()) {
            field.text += m_text[m_pos++];
        }
        return true;
    }

    bool parseQuotedField(CsvField& field, std::string* error) {
        // m_line moves on inside the field, so the error names the line of the opening quote.
        const long startLine = m_line;
        field.quoted = true;
        ++m_pos;
        for (;;) {
            if (m_pos >= m_text.size()) {
                return fail(error, startLine, "a quoted field is not closed");
            }
            const char ch = m_text[m_pos++];
            if (ch == '"') {
                // "a""b" gives a"b; a single quote ends the field.
                if (m_pos < m_text.size() && m_text[m_pos] == '"') {
                    field.text += '"';
                    ++m_pos;
                    continue;
                }
                break;
            }
            // CRLF counts once here, and its '\r' stays in the text.
            if (ch == '\n') {
                ++m_line;
            }
            field.text += ch;
        }
        if (m_pos < m_text.size() && m_text[m_pos] != ',' && !atLineEnd()) {
            return fail(error, m_line, "text follows a closing quote");
        }
        return true;
    }

    static bool fail(std::string* error, long line, const char* reason) {
        if (error != nullptr) {
            *error = "line " + std::to_string(line) + ": " + reason;
        }
        return false;
    }

    const std::string& m_text;
    std::size_t m_pos = 0;
    long m_line = 1;
};

}  // namespace

bool parseCsv(const std::string& text, std::vector<CsvRecord>& records, std::string* error) {
    return Parser(text).parse(records, error);
}

}  // namespace zrdao::detail
