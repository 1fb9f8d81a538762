// SPDX-License-Identifier: Apache-2.0
#include "chart/DiagramText.h"

#include <algorithm>

#include "chart/RowTypes.h"
#include "recipe/RowKind.h"

namespace zrchart {

// Turns row text, IDs and error findings into the strings that the pictures show. utf8Length is
// the base: it measures the character at a position, or gives 0 where no whole one starts.
// shownText steps through text by it, and the DOT helpers escape what shownText returns.
// errorMarks gathers the findings by row, and markOf looks them up for rowTooltip.
size_t utf8Length(const std::string& text, size_t at) {
    const auto byte = static_cast<unsigned char>(text[at]);
    // The lead byte's top bits give the length: 0xC3 shifted right by 5 is 6, so 2 bytes. A
    // continuation byte such as 0x80 matches no case and gives 0.
    const size_t length = byte < 0x80           ? 1
                          : (byte >> 5) == 0x6  ? 2
                          : (byte >> 4) == 0xE  ? 3
                          : (byte >> 3) == 0x1E ? 4
                                                : 0;
    if (length == 0 || at + length > text.size()) {
        return 0;
    }
    for (size_t i = 1; i < length; ++i) {
        if ((static_cast<unsigned char>(text[at + i]) >> 6) != 0x2) {
            return 0;
        }
    }
    return length;
}

std::string shownText(const std::string& text) {
    std::string out;
    // Each step writes as many bytes as it reads, so the result never outgrows this.
    out.reserve(text.size());
    for (size_t at = 0; at < text.size();) {
        const size_t length = utf8Length(text, at);
        if (length == 0) {
            out += '?';
            // Skips one byte only, so a good character right after a broken one survives: 0xE2
            // followed by "A" becomes "?A".
            ++at;
            continue;
        }
        if (length == 1 && static_cast<unsigned char>(text[at]) < 0x20) {
            out += ' ';
        } else {
            out.append(text, at, length);
        }
        at += length;
    }
    return out;
}

std::string dotEscaped(const std::string& text) {
    std::string out;
    // Working byte by byte cannot split a character, since bytes of longer UTF-8 characters are
    // 0x80 or above and never equal a quote or backslash.
    for (const char ch : shownText(text)) {
        if (ch == '"' || ch == '\\') {
            out += '\\';
        }
        out += ch;
    }
    return out;
}

std::string dotQuoted(const std::string& text) {
    return "\"" + dotEscaped(text) + "\"";
}

// Only -1 means no ID; 0 is written out, as in "Or 0".
std::string withID(const std::string& name, long id) {
    return id == -1 ? name : name + " " + std::to_string(id);
}

RowMarks errorMarks(const Array<CRowFinding>& findings) {
    RowMarks marks;
    for (int i = 0; i < findings.getSize(); ++i) {
        const CRowFinding& finding = findings[i];
        if (finding.severity != CRowFinding::Severity::Error) {
            continue;
        }
        // The first error of a row creates its mark and later ones extend it: codes A and B give
        // "A, B" and the tooltip "A: text; B: text".
        RowMark& mark = marks[finding.row];
        mark.codes += (mark.codes.empty() ? "" : ", ") + finding.code.str();
        mark.tooltip +=
            (mark.tooltip.empty() ? "" : "; ") + finding.code.str() + ": " + finding.message.str();
    }
    return marks;
}

const RowMark* markOf(const RowMarks& marks, const ChartNode& node) {
    const auto found = marks.find(node.row);
    // Nodes without a row never take a mark, even if a finding carries their row number. The
    // pointer leads into `marks` and must not outlive it.
    return node.row > 0 && found != marks.end() ? &found->second : nullptr;
}

bool isCollapsed(const std::vector<int>& collapsed, int node) {
    return std::binary_search(collapsed.begin(), collapsed.end(), node);
}

std::string boxTitle(const ChartNode& node) {
    // Items are titled by the usual name of their kind, other nodes by the type their row gives.
    return withID(isItem(node.kind) ? usualTypeOf(node.kind) : node.type, node.id);
}

std::string rowTooltip(const RowMarks& marks, const ChartNode& node, const std::string& what) {
    std::string text = withID(what, node.id);
    if (node.row > 0) {
        text += " (row " + std::to_string(node.row) + ")";
    }
    if (const RowMark* mark = markOf(marks, node)) {
        text += ": " + mark->tooltip;
    }
    return text;
}

std::string joinTooltip(const ChartNode& block) {
    const bool parallel = block.kind == NodeKind::ParallelBlock;
    std::string text =
        zrrows::typeNameOf(parallel ? zrrows::RowKind::EndParallel : zrrows::RowKind::EndOr).str();
    // An `endRow` of 0 or less means that no row closes the block.
    text += block.endRow > 0 ? " (row " + std::to_string(block.endRow) + ")"
                             : " (closed without a row of its own)";
    return text;
}

}  // namespace zrchart
