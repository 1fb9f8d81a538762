// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <cstddef>
#include <string>

// A check of the DOT text the diagram writer gives, as far as it is cheap:
// the writer puts one statement on each line, so each line is parsed on its
// own. Every string must be closed, hold no control byte and only the
// escapes \" \\ and \n, and be well-formed UTF-8; every HTML-like label must
// close its angle brackets; outside them only the writer's own names and
// punctuation may stand. Text that escaped its string would show as a line
// that does not parse.
namespace zrfuzz {

class DotLine {
  public:
    explicit DotLine(const std::string& line) : m_line(line) {}

    // `digraph "title" {`
    bool isHeader() { return word("digraph ") && string() && word(" {") && atEnd(); }

    // `    graph [...];`, `    n1 [...];`, `    n1 -> n2_fork;` (or with
    // attributes), and a cluster's `    subgraph cluster_1 {` and `    }`,
    // what a cluster holds indented further.
    bool isStatement() {
        if (!word("    ")) {
            return false;
        }
        while (word("    ")) {
        }
        if (word("}")) {
            return atEnd();
        }
        if (word("subgraph ")) {
            return name() && word(" {") && atEnd();
        }
        if (!name()) {
            return false;
        }
        if (word(" -> ")) {
            return name() && (word(";") || (word(" [") && attributes() && word("];"))) && atEnd();
        }
        return word(" [") && attributes() && word("];") && atEnd();
    }

  private:
    bool atEnd() const { return m_at == m_line.size(); }
    char peek() const { return m_at < m_line.size() ? m_line[m_at] : '\0'; }

    bool word(const char* text) {
        const std::string expected(text);
        if (m_line.compare(m_at, expected.size(), expected) != 0) {
            return false;
        }
        m_at += expected.size();
        return true;
    }

    static bool isNameChar(char ch) {
        return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') ||
               ch == '_' || ch == '.';
    }

    bool name() {
        const size_t start = m_at;
        while (isNameChar(peek())) {
            ++m_at;
        }
        return m_at > start;
    }

    // The length of the UTF-8 sequence at the position, or 0.
    size_t utf8Length() const {
        const auto byte = static_cast<unsigned char>(m_line[m_at]);
        const size_t length = byte < 0x80           ? 1
                              : (byte >> 5) == 0x6  ? 2
                              : (byte >> 4) == 0xE  ? 3
                              : (byte >> 3) == 0x1E ? 4
                                                    : 0;
        if (length == 0 || m_at + length > m_line.size()) {
            return 0;
        }
        for (size_t i = 1; i < length; ++i) {
            if ((static_cast<unsigned char>(m_line[m_at + i]) >> 6) != 0x2) {
                return 0;
            }
        }
        return length;
    }

    bool string() {
        if (!word("\"")) {
            return false;
        }
        while (m_at < m_line.size() && peek() != '"') {
            const char ch = peek();
            if (ch == '\\') {
                const char next = m_at + 1 < m_line.size() ? m_line[m_at + 1] : '\0';
                if (next != '"' && next != '\\' && next != 'n') {
                    return false;
                }
                m_at += 2;
                continue;
            }
            const size_t length = utf8Length();
            if (length == 0 || (length == 1 && static_cast<unsigned char>(ch) < 0x20)) {
                return false;
            }
            m_at += length;
        }
        return word("\"");
    }

    // <...> with its angle brackets balanced; no quote marks of DOT inside.
    bool htmlLabel() {
        int depth = 0;
        do {
            const char ch = peek();
            if (ch == '\0' || static_cast<unsigned char>(ch) < 0x20) {
                return false;
            }
            depth += ch == '<' ? 1 : ch == '>' ? -1 : 0;
            ++m_at;
        } while (depth > 0);
        return true;
    }

    bool value() {
        switch (peek()) {
            case '"':
                return string();
            case '<':
                return htmlLabel();
            default:
                return name();
        }
    }

    bool attributes() {
        do {
            if (!name() || !word("=") || !value()) {
                return false;
            }
        } while (word(", "));
        return true;
    }

    const std::string& m_line;
    size_t m_at = 0;
};

// Whether the whole text is a graph of lines as DotLine reads them; `bad`
// is the first line that is not.
inline bool wellFormedDot(const std::string& dot, std::string& bad) {
    if (dot.size() < 2 || dot.compare(dot.size() - 2, 2, "}\n") != 0) {
        bad = "(the end)";
        return false;
    }
    size_t start = 0;
    bool first = true;
    while (start < dot.size() - 2) {
        const size_t end = dot.find('\n', start);
        const std::string line = dot.substr(start, end - start);
        start = end + 1;
        DotLine reader(line);
        if (!(first ? reader.isHeader() : reader.isStatement())) {
            bad = line;
            return false;
        }
        first = false;
    }
    return !first;
}

}  // namespace zrfuzz
