// SPDX-License-Identifier: Apache-2.0
#include "DiagramPart.h"

#include <cctype>
#include <climits>
#include <cstdlib>

#include "QuotedText.h"
#include "ToolContext.h"

namespace zrtool {

namespace {

// A whole number written in digits alone, at most the largest int; -1 when
// the text is none.
int wholeNumber(const std::string& text) {
    // Ten digits are as many as INT_MAX has, so the cap on the length keeps strtoll well inside
    // long long. Leading zeros count towards it: 00000000004 is refused.
    if (text.empty() || text.size() > 10) {
        return -1;
    }
    for (const char ch : text) {
        // This turns away the sign and the leading blanks that strtoll would accept. The cast
        // matters because isdigit is undefined for a negative char.
        if (std::isdigit(static_cast<unsigned char>(ch)) == 0) {
            return -1;
        }
    }
    const long long value = std::strtoll(text.c_str(), nullptr, 10);
    // Ten digits can still be too many for an int: 2147483648 passes the checks above and gives -1
    // here.
    return value <= INT_MAX ? static_cast<int>(value) : -1;
}

}  // namespace

void addDiagramPartOptions(CLI::App& command, DiagramPartArguments& arguments) {
    command
        .add_option("--depth", arguments.depth,
                    "Draw each block nested deeper than N as one box that counts the items and "
                    "blocks it holds; the top-level blocks of what is drawn are at depth 1")
        ->type_name("N");
    command
        .add_option("--rows", arguments.rows,
                    "Draw only the part of the tree that rows FIRST to LAST span (positions as "
                    "rows --numbers prints them; one position for one row): the smallest "
                    "subtree, or run of sibling subtrees, that holds them all; --depth counts "
                    "from that part")
        ->type_name("FIRST-LAST");
}

zrchart::ChartPartChoice chartPartChoice(const DiagramPartArguments& arguments) {
    zrchart::ChartPartChoice choice;
    if (!arguments.depth.empty()) {
        choice.depth = wholeNumber(arguments.depth);
        if (choice.depth < 0) {
            throw ToolError("--depth " + quotedText(arguments.depth) +
                            " is not a depth: a whole number from 0");
        }
    }
    if (arguments.rows.empty()) {
        return choice;
    }
    const std::string& text = arguments.rows;
    // "4-20" gives 4 and 20. "7" has no dash, so substr takes the whole text and the row serves as
    // both ends. "4-" and "-5" leave one side empty, and "4-5-6" leaves "5-6" as the second;
    // wholeNumber answers -1 for each of these.
    const size_t dash = text.find('-');
    const int first = wholeNumber(text.substr(0, dash));
    const int last = dash == std::string::npos ? first : wholeNumber(text.substr(dash + 1));
    // Besides the -1 of unreadable text this catches 0, since positions start at 1.
    if (first <= 0 || last <= 0) {
        throw ToolError("--rows " + quotedText(text) +
                        " is not FIRST-LAST: two row positions from 1, as rows --numbers prints "
                        "them, such as 4-20");
    }
    if (first > last) {
        throw ToolError("--rows " + text + ": the first row, " + std::to_string(first) +
                        ", comes after the last, " + std::to_string(last));
    }
    choice.firstRow = first;
    choice.lastRow = last;
    return choice;
}

}  // namespace zrtool
