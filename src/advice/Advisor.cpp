// SPDX-License-Identifier: Apache-2.0
#include "advice/Advisor.h"

#include <algorithm>
#include <string>
#include <tuple>
#include <unordered_map>

#include "advice/Candidates.h"
#include "parallel/LintWording.h"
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

// Whether the rows after the edit have a row that the chart reads past
// (a warning among its departures) that the rows before it did not: a fix
// that the chart reads past is no fix.
bool addsIgnoredRow(const StepReading& before, const StepReading& after,
                    const EditedRange& edited) {
    std::vector<FindingKey> ignored;
    for (const CRowFinding& was : before.tree.departures()) {
        if (was.severity == CRowFinding::Severity::Warning) {
            ignored.emplace_back(was.code.str(), 0, was.row - 1);
        }
    }
    std::sort(ignored.begin(), ignored.end());
    for (const CRowFinding& now : after.tree.departures()) {
        if (now.severity != CRowFinding::Severity::Warning) {
            continue;
        }
        const FindingKey key{now.code.str(), 0, originOf(now, edited)};
        const auto match = std::lower_bound(ignored.begin(), ignored.end(), key);
        if (std::get<2>(key) < 0 || match == ignored.end() || *match != key) {
            return true;
        }
        ignored.erase(match);
    }
    return false;
}

std::string listed(const std::vector<std::string>& labels) {
    std::string text;
    for (size_t i = 0; i < labels.size(); ++i) {
        text += (i == 0 ? "" : i + 1 == labels.size() ? " and " : ", ") + labels[i];
    }
    return text;
}

std::vector<std::string> labels(const std::vector<std::pair<zrchart::NodeKind, long>>& items) {
    std::vector<std::string> texts;
    texts.reserve(items.size());
    for (const auto& item : items) {
        texts.push_back(itemLabel(item.first, item.second));
    }
    return texts;
}

std::string consequenceOf(const ProcessChange& change, const std::string& firstNote) {
    std::string text;
    if (change.keepsChart) {
        text = "keeps the chart";
    } else {
        text = "changes the chart: " + firstNote;
        if (change.count > 1) {
            text += " (and " + std::to_string(change.count - 1) + " more)";
        }
    }
    if (!change.listsGain.empty()) {
        text += "; the block lists gain " + listed(labels(change.listsGain));
    }
    if (!change.listsLose.empty()) {
        text += "; the block lists lose " + listed(labels(change.listsLose));
    }
    if (change.listsGain.empty() && change.listsLose.empty()) {
        text += "; the block lists stay as they are";
    }
    return text;
}

// The fix's kind and consequences; the rows its notes name are moved on by
// `rowOffset`, the start of the rows read.
// Texts of the change's entries, in an array with room for just them: the
// array grows by a fixed step otherwise, which a fix's few entries never fill.
Array<CString> textArray(std::vector<std::string> texts) {
    Array<CString> array(static_cast<int>(texts.size()));
    for (std::string& text : texts) {
        array.add(CString());
        array[array.getSize() - 1] = CString(std::move(text));
    }
    return array;
}

void fillChange(const ProcessChange& change, int rowOffset, CRowFix& fix) {
    fix.kind = change.keepsChart ? CRowFix::Kind::KeepsChart : CRowFix::Kind::ChangesChart;
    std::vector<std::string> named;
    named.reserve(change.named.size());
    for (const ChangeNote& one : change.named) {
        named.push_back(noteText(one, rowOffset));
    }
    fix.consequence = consequenceOf(change, named.empty() ? std::string() : named.front());
    fix.chartChanges = textArray(std::move(named));
    fix.chartChangeCount = change.count;
    fix.listsGain = textArray(labels(change.listsGain));
    fix.listsLose = textArray(labels(change.listsLose));
}

// The change with every ID it names passed through `map`.
template <class Map>
ProcessChange withIDs(ProcessChange change, const Map& map) {
    for (ChangeNote& one : change.named) {
        one.first.id = map(one.first.id);
        one.second.id = map(one.second.id);
    }
    for (auto* items : {&change.listsGain, &change.listsLose}) {
        for (auto& item : *items) {
            item.second = map(item.second);
        }
    }
    return change;
}

// The edit with its rows moved on by `shift` and the ID of each row it adds
// passed through `map`.
template <class Map>
RowEdit withIDs(RowEdit edit, int shift, const Map& map) {
    for (Hunk& hunk : edit.hunks) {
        hunk.at += shift;
        if (hunk.addedFrom >= 0) {
            hunk.addedFrom += shift;
        }
        if (hunk.adds && hunk.added.id != -1) {
            hunk.added.id = map(hunk.added.id);
        }
    }
    return edit;
}

int rowsChanged(const RowEdit& edit) {
    int count = 0;
    for (const Hunk& hunk : edit.hunks) {
        count += hunk.removeCount + hunk.addedCount();
    }
    return count;
}

bool namesLostItem(const CRowFinding& finding) {
    return finding.code == "item-outside-series" || finding.code == "item-lost-with-series";
}

// The last sentence of a finding in a part of the rows too large to check.
const char* const kTooLargeSentence =
    "No fix was checked: the block around it holds too many rows to check an edit in place";

// The last sentence of a finding that no fix clears while keeping the chart.
std::string withoutFixSentence(const CRowFinding& finding, bool anyFix) {
    std::string text = anyFix ? "Every edit near it that clears it changes the chart"
                              : "No edit of one or two rows near it clears it";
    if (namesLostItem(finding)) {
        const bool unitProcedure = finding.type.CompareNoCase("Unit Procedure") == 0;
        text += ": the block lists leave " +
                itemLabel(
                    unitProcedure ? zrchart::NodeKind::UnitProcedure : zrchart::NodeKind::Operation,
                    finding.id) +
                " out, and chart.* questions answer as the chart reads it";
    }
    return text;
}

}  // namespace

Advisor::Advisor(std::vector<StoredRow> rows, CRowFinding::Level level)
    : m_rows(std::move(rows)), m_level(level), m_whole(readBothWays(m_rows, true)) {
    noteIDsUsedTwice();
    m_namedKinds.reserve(m_rows.size());
    m_kinds.reserve(m_rows.size());
    // The kinds of the rules' read, which classified every row already; a
    // hidden row's type is named by its own classification.
    for (size_t i = 0; i < m_rows.size(); ++i) {
        const StoredRow& row = m_rows[i];
        const zrparallel::RowKind kind = row.hidden ? zrparallel::kindOfType(CString(row.type))
                                                    : m_whole.rows->kindAt(static_cast<int>(i));
        const bool named =
            kind != zrparallel::RowKind::Other && row.type == zrparallel::rowTypeName(kind);
        m_namedKinds.push_back(named ? static_cast<char>(kind) : '\0');
        m_kinds.push_back(row.hidden ? zrparallel::RowKind::Hidden : kind);
    }
    m_boundaries.assign(m_rows.size() + 1, kUnknown);
}

void Advisor::noteIDsUsedTwice() {
    // Lint names visible items of one level that share an ID, but for items
    // without ID, which share -1 and which the block lists hold as -1.
    const bool anyUsedTwice =
        std::any_of(m_whole.findings.begin(), m_whole.findings.end(),
                    [](const CRowFinding& finding) { return finding.code == "duplicate-id"; });
    int withoutID[2] = {0, 0};
    for (int at = 0; at < m_whole.tree.size(); ++at) {
        const zrchart::ChartNode& node = m_whole.tree.node(at);
        if (zrchart::isItem(node.kind) && node.id == -1) {
            ++withoutID[node.kind == zrchart::NodeKind::Operation ? 0 : 1];
        }
    }
    if (!anyUsedTwice && withoutID[0] < 2 && withoutID[1] < 2) {
        return;
    }
    // The visible items, as the chart holds them, by kind and ID: the first
    // and last row index of each.
    struct KindAndID {
        size_t operator()(const std::pair<zrchart::NodeKind, long>& key) const {
            return std::hash<long>()(key.second) * 2 +
                   (key.first == zrchart::NodeKind::Operation ? 1 : 0);
        }
    };
    std::unordered_map<std::pair<zrchart::NodeKind, long>, std::pair<int, int>, KindAndID> spans;
    const zrchart::RecipeTree& tree = m_whole.tree;
    for (int at = 0; at < tree.size(); ++at) {
        const zrchart::ChartNode& node = tree.node(at);
        if (zrchart::isItem(node.kind)) {
            const auto found = spans.emplace(std::make_pair(node.kind, node.id),
                                             std::make_pair(node.row - 1, node.row - 1));
            found.first->second.second = node.row - 1;
        }
    }
    for (int at = 0; at < tree.size(); ++at) {
        const zrchart::ChartNode& node = tree.node(at);
        if (!zrchart::isItem(node.kind)) {
            continue;
        }
        const std::pair<int, int>& span = spans[{node.kind, node.id}];
        if (span.first != span.second) {
            m_idSpans.emplace(static_cast<size_t>(node.row - 1), span);
        }
    }
}

std::vector<CRowFinding> Advisor::findings() const {
    std::vector<CRowFinding> asked;
    for (const CRowFinding& finding : m_whole.findings) {
        if (levelsMeet(finding.level, m_level)) {
            asked.push_back(finding);
        }
    }
    return zrparallel::inRowOrder(std::move(asked));
}

std::vector<CRowFinding> Advisor::takeFindings() {
    std::vector<CRowFinding> asked;
    asked.reserve(m_whole.findings.size());
    for (CRowFinding& finding : m_whole.findings) {
        if (levelsMeet(finding.level, m_level)) {
            asked.push_back(std::move(finding));
        }
    }
    m_whole.findings.clear();
    return zrparallel::inRowOrder(std::move(asked));
}

bool Advisor::isBoundary(int index) const {
    char& known = m_boundaries[static_cast<size_t>(index)];
    if (known == kUnknown) {
        const char state = m_whole.cleanBefore[static_cast<size_t>(index)];
        known =
            state == kClean || (state == kSeriesLeftOpen && staleUnusedFrom(index)) ? kYes : kNo;
    }
    return known == kYes;
}

bool Advisor::staleUnusedFrom(int index) const {
    return staleSeriesUnused([this, index](size_t i, zrparallel::RowKind& kind) {
        const size_t at = static_cast<size_t>(index) + i;
        if (at >= m_kinds.size()) {
            return false;
        }
        kind = m_kinds[at];
        return true;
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
    // The edited rows, then the rows after the part as they are.
    return staleSeriesUnused([&](size_t i, zrparallel::RowKind& kind) {
        if (i < edited.rows.size()) {
            const StoredRow& row = edited.rows[i];
            kind = row.hidden ? zrparallel::RowKind::Hidden
                              : zrparallel::kindOfType(CString(row.type));
            return true;
        }
        const size_t at = static_cast<size_t>(end) + (i - edited.rows.size());
        if (at >= m_kinds.size()) {
            return false;
        }
        kind = m_kinds[at];
        return true;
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
        window = std::make_unique<Window>(readBothWays(part, false));
    }
    return *window;
}

bool Advisor::verify(const CRowFinding& finding, const RowEdit& edit, const Part& part,
                     ProcessChange& change, bool& leftPart) {
    const Part first = closedPart(std::min(edit.firstTouched(), finding.row - 1),
                                  std::max(edit.endTouched(), finding.endRow));
    int begin = first.begin;
    int end = first.end;
    for (;;) {
        leftPart = leftPart || begin < part.begin || end > part.end;
        if (end - begin > kMostRowsChecked) {
            // An edit whose effect reaches this far (an End Parallel taken
            // out leaves its block open to the end of the step) is not
            // checked: each wider read compares every pair of its items
            // again, which made lint cubic in the blocks of such a step.
            return false;
        }
        const EditedRange edited = applyEdit(m_rows, begin, end, edit);
        // The part read again must start and end where the rest of the rows
        // read as they did: else take in more rows, up to the next point
        // where every reader stands afresh.
        // Each wider read takes in as many rows again as the last, so that
        // an edit whose effect reaches far costs reads linear in how far.
        const int width = std::max(end - begin, 1);
        if (!editedStartHolds(begin, end, edited)) {
            begin = closedPart(begin - width, end).begin;
            continue;
        }
        const StepReading after = readBothWays(edited.rows, false);
        if (!editedEndHolds(end, after)) {
            end = closedPart(begin, end + width).end;
            continue;
        }
        const Window& before = windowOf(begin, end);
        if (stillThere(finding, finding.row - 1 - begin, after, edited) ||
            addsFinding(before.reading, after, edited) ||
            addsIgnoredRow(before.reading, after, edited)) {
            return false;
        }
        change = compareProcesses(before.view, ProcessView(after));
        for (ChangeNote& one : change.named) {
            one.row += begin - part.begin;
        }
        return true;
    }
}

Advisor::Part Advisor::partFor(const CRowFinding& finding) const {
    const int rowCount = static_cast<int>(m_rows.size());
    const int row = std::min(std::max(finding.row - 1, 0), std::max(rowCount - 1, 0));
    int high = std::max(finding.endRow, row + 1) + 1;
    for (int next = row + 1; next < rowCount; ++next) {
        if (!m_rows[static_cast<size_t>(next)].hidden) {
            high = std::max(high, next + 1);
            break;
        }
    }
    return closedPart(row, std::min(high, rowCount));
}

Advisor::Part Advisor::closedPart(int low, int high) const {
    Part part{cleanAtOrBefore(low), cleanAtOrAfter(high)};
    if (m_idSpans.empty()) {
        return part;
    }
    // The rules answer for an ID from the first block that holds it: a part
    // read alone holds every row of each ID it holds.
    for (;;) {
        int spanLow = part.begin;
        int spanHigh = part.end;
        for (int i = part.begin; i < part.end; ++i) {
            const auto span = m_idSpans.find(static_cast<size_t>(i));
            if (span != m_idSpans.end()) {
                spanLow = std::min(spanLow, span->second.first);
                spanHigh = std::max(spanHigh, span->second.second + 1);
            }
        }
        if (spanLow == part.begin && spanHigh == part.end) {
            return part;
        }
        part = Part{cleanAtOrBefore(spanLow), cleanAtOrAfter(spanHigh)};
    }
}

std::string Advisor::shapeKey(const CRowFinding& finding, const Part& part,
                              std::vector<long>& ids) const {
    // The rows as the readings see them, each ID replaced by its place among
    // the IDs of the part, so that parts alike but for their IDs meet. A
    // part's IDs are few: they are looked up among those met, in a map only
    // once there are many.
    std::unordered_map<long, int> places;
    const auto placeOf = [&ids, &places](long id) {
        if (places.empty() && ids.size() < 32) {
            const auto met = std::find(ids.begin(), ids.end(), id);
            if (met != ids.end()) {
                return static_cast<long>(met - ids.begin());
            }
            ids.push_back(id);
            return static_cast<long>(ids.size() - 1);
        }
        if (places.empty()) {
            for (size_t i = 0; i < ids.size(); ++i) {
                places.emplace(ids[i], static_cast<int>(i));
            }
        }
        const auto inserted = places.emplace(id, static_cast<int>(ids.size()));
        if (inserted.second) {
            ids.push_back(id);
        }
        return static_cast<long>(inserted.first->second);
    };
    std::string key = finding.code.str();
    key.reserve(key.size() + 48 + static_cast<size_t>(part.end - part.begin) * 12);
    const auto addNumber = [&key](long number) {
        key.append(reinterpret_cast<const char*>(&number), sizeof number);
    };
    addNumber(static_cast<long>(finding.level));
    addNumber(finding.row - 1 - part.begin);
    addNumber(finding.endRow - part.begin);
    addNumber(part.end == static_cast<int>(m_rows.size()) ? 1 : 0);
    addNumber(part.end < static_cast<int>(m_rows.size()) && staleUnusedFrom(part.end) ? 1 : 0);
    for (int i = part.begin; i < part.end; ++i) {
        const StoredRow& row = m_rows[static_cast<size_t>(i)];
        const long place = row.id == -1 ? -1 : placeOf(row.id);
        // A type of the seven names as the product writes them is a byte.
        const char named = m_namedKinds[static_cast<size_t>(i)];
        if (named != 0) {
            key += named;
        } else {
            key += row.type;
            key += '\0';
        }
        key += row.hidden ? 'h' : 'v';
        key += m_whole.cleanBefore[static_cast<size_t>(i)];
        addNumber(place);
    }
    key += m_whole.cleanBefore[static_cast<size_t>(part.end)];
    return key;
}

std::vector<Advisor::Verified> Advisor::verifiedEdits(const CRowFinding& finding,
                                                      const std::vector<RowEdit>& edits,
                                                      const Part& part, bool& leftPart) {
    std::vector<Verified> verified;
    for (const RowEdit& edit : edits) {
        Verified one;
        leftPart = leftPart || edit.firstTouched() < part.begin || edit.endTouched() > part.end;
        if (verify(finding, edit, part, one.change, leftPart)) {
            one.edit = edit;
            verified.push_back(std::move(one));
        }
    }
    // Those that keep the chart first, then those that change fewer rows;
    // otherwise in the order they were tried.
    const auto rank = [](const Verified& one) {
        return std::make_tuple(!one.change.keepsChart, rowsChanged(one.edit));
    };
    std::stable_sort(verified.begin(), verified.end(),
                     [&rank](const Verified& a, const Verified& b) { return rank(a) < rank(b); });
    if (verified.size() > kMostFixes) {
        verified.resize(kMostFixes);
    }
    return verified;
}

std::vector<Advisor::Verified> Advisor::verdictsFor(const CRowFinding& finding, const Part& part) {
    std::vector<long> ids;
    const std::string key = shapeKey(finding, part, ids);
    std::vector<Verified> verified;
    const auto known = m_verdicts.find(key);
    if (known != m_verdicts.end()) {
        // Verdicts are kept with their rows from the part's start and each
        // ID as its place in the part.
        const auto idOf = [&ids](long place) {
            return place < 0 ? -1L : ids[static_cast<size_t>(place)];
        };
        for (const Verified& one : known->second) {
            verified.push_back(
                Verified{withIDs(one.edit, part.begin, idOf), withIDs(one.change, idOf)});
        }
        return verified;
    }
    bool leftPart = false;
    verified =
        verifiedEdits(finding, candidateEdits(m_rows, m_whole.tree, finding), part, leftPart);
    if (leftPart) {
        return verified;  // what was read depends on rows outside the part
    }
    std::unordered_map<long, long> places;
    for (size_t i = 0; i < ids.size(); ++i) {
        places.emplace(ids[i], static_cast<long>(i));
    }
    const auto placeOf = [&places](long id) {
        const auto found = places.find(id);
        return found == places.end() ? -1L : found->second;
    };
    std::vector<Verified>& kept = m_verdicts[key];
    for (const Verified& one : verified) {
        kept.push_back(
            Verified{withIDs(one.edit, -part.begin, placeOf), withIDs(one.change, placeOf)});
    }
    return verified;
}

void Advisor::addFixes(CRowFinding& finding) {
    const Part part = partFor(finding);
    if (part.end - part.begin > kMostRowsChecked) {
        finding.message = finding.message.str() + ". " + kTooLargeSentence;
        return;
    }
    // Only a new ID clears a duplicate ID, and no row edit gives one.
    const std::vector<Verified> verified =
        finding.code == "duplicate-id" ? std::vector<Verified>() : verdictsFor(finding, part);
    const bool keeps = !verified.empty() && verified.front().change.keepsChart;
    if (!keeps) {
        finding.message =
            finding.message.str() + ". " + withoutFixSentence(finding, !verified.empty());
    }
    // Room for every fix at once: the array grows by a fixed step otherwise.
    Array<CRowFix> fixes(static_cast<int>(verified.size()));
    for (const Verified& one : verified) {
        fixes.add(CRowFix());
        CRowFix& fix = fixes[fixes.getSize() - 1];
        fix.summary = editSummary(m_rows, one.edit);
        describeEdit(m_rows, one.edit, fix);
        fillChange(one.change, part.begin, fix);
    }
    finding.fixes = std::move(fixes);
    finding.hint = verified.empty() ? CString() : finding.fixes[0].summary;
}

}  // namespace zradvice
