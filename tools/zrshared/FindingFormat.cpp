// SPDX-License-Identifier: Apache-2.0
#include "FindingFormat.h"
#include "StoredText.h"

namespace zrtool {

namespace {

// Appends a plain "s" for every count but 1, 0 included, so `what` must be a noun with a regular
// plural: "0 errors", "1 error".
std::string counted(int count, const char* what) {
    return std::to_string(count) + " " + what + (count == 1 ? "" : "s");
}

}  // namespace

std::string findingLine(const std::string& where, const CRowFinding& finding) {
    // Uses the finding's own row; the overload below lets a caller give another position for the
    // same finding.
    return findingLine(where, finding.row, finding);
}

std::string findingLine(const std::string& where, long position, const CRowFinding& finding) {
    // For `where` "12" and position 7 the line starts with "12:7: ", then come the severity, the
    // message and the code in square brackets.
    std::string line = where + ":" + std::to_string(position) + ": " +
                       CRowFinding::severityName(finding.severity) + ": " +
                       shown(finding.message.str()) + " [" + finding.code.str() + "]";
    // The level is named just when the finding belongs to one of the two; a finding for both has
    // no suffix.
    if (finding.level != CRowFinding::Level::Both) {
        line += std::string(" (") + CRowFinding::levelName(finding.level) + " level)";
    }
    return line;
}

// Gives one line for each fix, indented by four blanks, and with diffs the lines of its diff below
// it, indented by eight. A finding without fixes gives an empty string.
std::string fixLines(const CRowFinding& finding, bool withDiffs) {
    std::string lines;
    for (const CRowFix& fix : finding.fixes) {
        lines += "    fix: " + shown(fix.summary.str()) + " (" + CRowFix::kindName(fix.kind) +
                 "): " + shown(fix.consequence.str()) + "\n";
        if (!withDiffs) {
            continue;
        }
        const std::string diff = fix.diff.str();
        // Goes through the diff line by line so that each gets its indentation and passes through
        // shown without its line break. "a\nb\n" gives two lines and no empty third, since `start`
        // then equals the size. A last line without a break also ends the loop, as `start` goes
        // one past the size.
        for (size_t start = 0; start < diff.size();) {
            const size_t end = diff.find('\n', start);
            const size_t stop = end == std::string::npos ? diff.size() : end;
            lines += "        " + shown(diff.substr(start, stop - start)) + "\n";
            start = stop + 1;
        }
    }
    return lines;
}

namespace {

// The texts go in unchanged, without the call to shown that the printed lines use.
nlohmann::json texts(const Array<CString>& values) {
    nlohmann::json list = nlohmann::json::array();
    for (const CString& value : values) {
        list.push_back(value.str());
    }
    return list;
}

}  // namespace

nlohmann::json fixJson(const CRowFix& fix) {
    nlohmann::json changes = nlohmann::json::array();
    for (const CRowChange& change : fix.changes) {
        // Any operation other than Remove is written as "add".
        changes.push_back({{"op", change.op == CRowChange::Op::Remove ? "remove" : "add"},
                           {"row", change.row},
                           {"type", change.type.str()},
                           {"id", change.id},
                           {"hidden", change.hidden}});
    }
    return nlohmann::json{{"summary", fix.summary.str()},
                          {"kind", CRowFix::kindName(fix.kind)},
                          {"consequence", fix.consequence.str()},
                          {"diff", fix.diff.str()},
                          {"changes", changes},
                          {"chartChanges", texts(fix.chartChanges)},
                          {"chartChangeCount", fix.chartChangeCount},
                          {"listsGain", texts(fix.listsGain)},
                          {"listsLose", texts(fix.listsLose)}};
}

nlohmann::json findingJson(const CRowFinding& finding) {
    // The array is written even when there are no fixes, so the key is present in every finding.
    nlohmann::json fixes = nlohmann::json::array();
    for (const CRowFix& fix : finding.fixes) {
        fixes.push_back(fixJson(fix));
    }
    return nlohmann::json{{"row", finding.row},
                          {"endRow", finding.endRow},
                          {"type", finding.type.str()},
                          {"id", finding.id},
                          {"code", finding.code.str()},
                          {"severity", CRowFinding::severityName(finding.severity)},
                          {"level", CRowFinding::levelName(finding.level)},
                          {"message", finding.message.str()},
                          {"hint", finding.hint.str()},
                          {"fixes", fixes}};
}

void FindingCounts::add(const CRowFinding& finding) {
    switch (finding.severity) {
        case CRowFinding::Severity::Error:
            ++errors;
            break;
        case CRowFinding::Severity::Warning:
            ++warnings;
            break;
        // Every severity other than error and warning counts as a note, so the three counters
        // together give the number of findings added.
        default:
            ++notes;
            break;
    }
}

// Adds to what is already counted, so one object can sum up the findings of several lists.
void FindingCounts::add(const Array<CRowFinding>& findings) {
    for (int i = 0; i < findings.getSize(); ++i) {
        add(findings[i]);
    }
}

// All three counts appear, zeros too: "0 errors, 1 warning, 2 notes".
std::string FindingCounts::text() const {
    return counted(errors, "error") + ", " + counted(warnings, "warning") + ", " +
           counted(notes, "note");
}

std::string importLintSummary(const FindingCounts& counts, const std::string& listing) {
    // The hint at the listing is left out when all counts are 0, as there would be nothing to
    // list.
    const bool found = counts.errors + counts.warnings + counts.notes > 0;
    return "lint: " + counts.text() + (found ? " (" + listing + " lists them)" : "");
}

// Gives a command line fit for the `listing` of importLintSummary: model a.db and step 12 give
// "zrshared --model a.db lint 12".
std::string storedStepListing(const std::string& model, long stepID) {
    return "zrshared --model " + model + " lint " + std::to_string(stepID);
}

}  // namespace zrtool
