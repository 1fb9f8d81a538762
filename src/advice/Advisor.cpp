#include "advice/Advisor.h"

#include <algorithm>
#include <string>
#include <tuple>

#include "advice/Candidates.h"
#include "parallel/RowsLint.h"

namespace zradvice {

namespace {

// A finding as an edit cannot move it: its code, level and row index.
using FindingKey = std::tuple<std::string, int, int>;

bool levelsMeet(CRowFinding::Level a, CRowFinding::Level b) {
    return (static_cast<int>(a) & static_cast<int>(b)) != 0;
}

// The row index before the edit of a finding read after it, or -1 for a
// row the edit added.
int originOf(const CRowFinding& finding, const EditedRange& edited) {
    const int index = finding.row - 1;
    return index >= 0 && index < static_cast<int>(edited.origin.size())
               ? edited.origin[static_cast<size_t>(index)]
               : -1;
}

bool stillThere(const CRowFinding& finding, int index, const StepReading& after,
                const EditedRange& edited) {
    return std::any_of(after.findings.begin(), after.findings.end(), [&](const CRowFinding& now) {
        return now.code == finding.code && levelsMeet(now.level, finding.level) &&
               originOf(now, edited) == index;
    });
}

bool matters(const CRowFinding& finding) {
    return finding.severity == CRowFinding::Severity::Error ||
           finding.severity == CRowFinding::Severity::Warning;
}

// Whether the rows after the edit have an error or a warning that the rows
// before it did not: a fix trades no finding for another.
bool addsFinding(const StepReading& before, const StepReading& after, const EditedRange& edited) {
    std::vector<FindingKey> found;
    for (const CRowFinding& was : before.findings) {
        if (matters(was)) {
            found.emplace_back(was.code.str(), static_cast<int>(was.level), was.row - 1);
        }
    }
    std::sort(found.begin(), found.end());
    for (const CRowFinding& now : after.findings) {
        if (!matters(now)) {
            continue;
        }
        const FindingKey key{now.code.str(), static_cast<int>(now.level), originOf(now, edited)};
        const auto match = std::lower_bound(found.begin(), found.end(), key);
        if (std::get<2>(key) < 0 || match == found.end() || *match != key) {
            return true;
        }
        found.erase(match);
    }
    return false;
}

// Rows that the chart ignores, which an edit must not add: a fix that the
// chart reads past is no fix.
int ignoredByChart(const StepReading& reading) {
    int count = 0;
    for (const CRowFinding& departure : reading.tree.departures()) {
        count += departure.severity == CRowFinding::Severity::Warning ? 1 : 0;
    }
    return count;
}

std::string listed(const std::vector<std::string>& labels) {
    std::string text;
    for (size_t i = 0; i < labels.size(); ++i) {
        text += (i == 0 ? "" : i + 1 == labels.size() ? " and " : ", ") + labels[i];
    }
    return text;
}

std::string consequenceOf(const ProcessChange& change) {
    std::string text;
    if (change.keepsChart) {
        text = "keeps the chart";
    } else {
        text = "changes the chart: " + change.named.front();
        if (change.count > 1) {
            text += " (and " + std::to_string(change.count - 1) + " more)";
        }
    }
    if (!change.listsGain.empty()) {
        text += "; the block lists gain " + listed(change.listsGain);
    }
    if (!change.listsLose.empty()) {
        text += "; the block lists lose " + listed(change.listsLose);
    }
    if (change.listsGain.empty() && change.listsLose.empty()) {
        text += "; the block lists stay as they are";
    }
    return text;
}

void fillChange(const ProcessChange& change, CRowFix& fix) {
    fix.kind = change.keepsChart ? CRowFix::Kind::KeepsChart : CRowFix::Kind::ChangesChart;
    for (const std::string& one : change.named) {
        fix.chartChanges.add(CString(one));
    }
    fix.chartChangeCount = change.count;
    for (const std::string& one : change.listsGain) {
        fix.listsGain.add(CString(one));
    }
    for (const std::string& one : change.listsLose) {
        fix.listsLose.add(CString(one));
    }
    fix.consequence = consequenceOf(change);
}

int rowsChanged(const CRowFix& fix) { return fix.changes.getSize(); }

bool namesLostItem(const CRowFinding& finding) {
    return finding.code == "item-outside-series" || finding.code == "item-lost-with-series";
}

// The last sentence of a finding that no fix clears while keeping the chart.
std::string withoutFixSentence(const CRowFinding& finding, bool anyFix) {
    std::string text = anyFix ? "Every edit near it that clears it changes the chart"
                              : "No edit of one or two rows near it clears it";
    if (namesLostItem(finding)) {
        const bool unitProcedure = finding.type.CompareNoCase("Unit Procedure") == 0;
        text += ": the block lists leave " +
                itemLabel(unitProcedure ? zrchart::NodeKind::UnitProcedure : zrchart::NodeKind::Operation,
                          finding.id) +
                " out, and chart.* questions answer as the chart reads it";
    }
    return text;
}

}  // namespace

Advisor::Advisor(std::vector<StoredRow> rows, CRowFinding::Level level)
    : m_rows(std::move(rows)), m_level(level), m_whole(readBothWays(m_rows, level, true)) {}

std::vector<CRowFinding> Advisor::findings() const { return zrparallel::inRowOrder(m_whole.findings); }

bool Advisor::isBoundary(int index) const {
    const char state = m_whole.cleanBefore[static_cast<size_t>(index)];
    return state == kClean || (state == kSeriesLeftOpen && staleUnusedFrom(index));
}

bool Advisor::staleUnusedFrom(int index) const {
    return staleSeriesUnused([this, index](size_t i) -> const StoredRow* {
        const size_t at = static_cast<size_t>(index) + i;
        return at < m_rows.size() ? &m_rows[at] : nullptr;
    });
}

int Advisor::cleanAtOrBefore(int index) const {
    index = std::max(std::min(index, static_cast<int>(m_rows.size())), 0);
    while (index > 0 && !isBoundary(index)) {
        --index;
    }
    return index;
}

int Advisor::cleanAtOrAfter(int index) const {
    const int rowCount = static_cast<int>(m_rows.size());
    index = std::max(std::min(index, rowCount), 0);
    while (index < rowCount && !isBoundary(index)) {
        ++index;
    }
    return index;
}

bool Advisor::editedStartHolds(int begin, int end, const EditedRange& edited) const {
    if (m_whole.cleanBefore[static_cast<size_t>(begin)] == kClean) {
        return true;
    }
    return staleSeriesUnused([&](size_t i) -> const StoredRow* {
        if (i < edited.rows.size()) {
            return &edited.rows[i];
        }
        const size_t at = static_cast<size_t>(end) + (i - edited.rows.size());
        return at < m_rows.size() ? &m_rows[at] : nullptr;
    });
}

bool Advisor::editedEndHolds(int end, const StepReading& after) const {
    const char state = after.cleanBefore.back();
    return end == static_cast<int>(m_rows.size()) || state == kClean ||
           (state == kSeriesLeftOpen && staleUnusedFrom(end));
}

const Advisor::Window& Advisor::windowOf(int begin, int end) {
    std::unique_ptr<Window>& window = m_windows[{begin, end}];
    if (!window) {
        const std::vector<StoredRow> part(m_rows.begin() + begin, m_rows.begin() + end);
        window = std::make_unique<Window>(readBothWays(part, m_level, false));
    }
    return *window;
}

bool Advisor::verify(const CRowFinding& finding, const RowEdit& edit, CRowFix& fix) {
    int begin = cleanAtOrBefore(std::min(edit.firstTouched(), finding.row - 1));
    int end = cleanAtOrAfter(std::max(edit.endTouched(), finding.endRow));
    for (;;) {
        const EditedRange edited = applyEdit(m_rows, begin, end, edit);
        // The part read again must start and end where the rest of the rows
        // read as they did: else take in more rows, up to the next point
        // where every reader stands afresh.
        if (!editedStartHolds(begin, end, edited)) {
            begin = cleanAtOrBefore(begin - 1);
            continue;
        }
        const StepReading after = readBothWays(edited.rows, m_level, false);
        if (!editedEndHolds(end, after)) {
            end = cleanAtOrAfter(end + 1);
            continue;
        }
        const Window& before = windowOf(begin, end);
        if (stillThere(finding, finding.row - 1 - begin, after, edited) ||
            addsFinding(before.reading, after, edited) ||
            ignoredByChart(after) > ignoredByChart(before.reading)) {
            return false;
        }
        fix.summary = edit.summary;
        describeEdit(m_rows, edit, fix);
        fillChange(compareProcesses(before.view, ProcessView(after)), fix);
        return true;
    }
}

void Advisor::addFixes(CRowFinding& finding) {
    std::vector<CRowFix> fixes;
    for (const RowEdit& edit : candidateEdits(m_rows, m_whole.tree, finding)) {
        CRowFix fix;
        if (verify(finding, edit, fix)) {
            fixes.push_back(std::move(fix));
        }
    }
    // Those that keep the chart first, then those that change fewer rows;
    // otherwise in the order they were tried.
    std::stable_sort(fixes.begin(), fixes.end(), [](const CRowFix& a, const CRowFix& b) {
        return std::make_tuple(a.kind != CRowFix::Kind::KeepsChart, rowsChanged(a)) <
               std::make_tuple(b.kind != CRowFix::Kind::KeepsChart, rowsChanged(b));
    });
    if (fixes.size() > kMostFixes) {
        fixes.resize(kMostFixes);
    }
    const bool keeps = !fixes.empty() && fixes.front().kind == CRowFix::Kind::KeepsChart;
    if (!keeps) {
        finding.message = finding.message.str() + ". " + withoutFixSentence(finding, !fixes.empty());
    }
    finding.hint = fixes.empty() ? CString() : fixes.front().summary;
    for (CRowFix& fix : fixes) {
        finding.fixes.add(std::move(fix));
    }
}

}  // namespace zradvice
