// SPDX-License-Identifier: Apache-2.0
#include "parallel/LintObserver.h"

#include <algorithm>
#include <charconv>
#include <iterator>
#include <string>
#include <utility>

#include "parallel/LintWording.h"

namespace zrparallel {

namespace {

// Turns the build of one level into lint findings by comparing two readings of the same rows: the
// tracker's records, which follow the rules as applied, and a plain nesting count, in which an End
// Parallel closes the innermost open Start Parallel. Problems that show at a single row are noted
// while the rules are being reported. Lost blocks, lost items and duplicate IDs can be judged only
// from finished records, so findings are to be taken after the outermost pass has ended. Row
// indexes run from 0 inside and from 1 in findings.
std::string rowNumber(int index) {
    return std::to_string(index + 1);
}

// Why a row after a block whose rows the rules count differently is itself
// read differently.
const char* const kCountedOtherwise = "The block rows above it are counted other than written";

// Appends the number in decimal, without a string of its own.
void appendNumber(std::string& text, long number) {
    // A 64-bit number needs at most 20 characters with its sign, so the conversion cannot run out
    // of room and its error code need not be read.
    char digits[24];
    const std::to_chars_result written =
        std::to_chars(std::begin(digits), std::end(digits), number);
    // The conversion writes no terminating zero, so the length comes from the end pointer.
    text.append(digits, static_cast<size_t>(written.ptr - digits));
}

}  // namespace

LintObserver::LintObserver(const RecipeRows& typedRows, CRowFinding::Level level,
                           const BlockLevel& blockLevel)
    : m_typedRows(typedRows), m_level(level), m_blockLevel(blockLevel) {}

// An index outside the rows, such as the -1 that stands for no row, reads as Other, so callers
// need no range check of their own.
RowKind LintObserver::kindAt(int index) const {
    return index >= 0 && index < m_typedRows.size() ? m_typedRows.kindAt(index) : RowKind::Other;
}

void LintObserver::passBegan(const RecipeRows& rows, int rowCount) {
    // This test must come before the tracker's own passBegan, which pushes the pass and would make
    // insidePass true.
    if (!insidePass() && m_plainBlocks.empty()) {
        // Room for every plain block and item of the rows, as the tracker
        // makes room for its records.
        const RecipeRows::KindCounts counts = rows.countKinds();
        m_plainBlocks.reserve(
            static_cast<size_t>(counts[static_cast<size_t>(RowKind::StartParallel)]));
        m_itemRows.reserve(static_cast<size_t>(counts[static_cast<size_t>(m_blockLevel.itemKind)]));
    }
    BlockTracker::passBegan(rows, rowCount);
}

void LintObserver::ruleApplied(const RuleApplied& applied) {
    // The tracker goes first: the notes below read its records and expect this row to be in them,
    // for instance the add that an End Parallel has just made.
    BlockTracker::ruleApplied(applied);
    // A nested pass's own read may hold fewer rows, if the recipe changed
    // between the reads; a row it reaches past is of no kind (`Other`).
    const RowKind kind = applied.kind;
    // This too must precede the notes, which ask whether this very row closed a block in the plain
    // count.
    countPlainly(applied, kind);
    if (kind == m_blockLevel.itemKind) {
        // Items are kept whether or not a series took them, so that a duplicate ID is found even
        // on an item that is not recorded.
        m_itemRows.push_back(applied.index);
    }
    switch (applied.rule) {
        case RowRule::PassOverHidden:
            noteHidden(applied.index);
            break;
        case RowRule::CloseBlock:
            noteCountedEnd(applied.index);
            break;
        case RowRule::PlayNoPart:
            noteRowOfNoPart(applied, kind);
            break;
        default:
            break;
    }
}

// Keeps the plain count: m_plain is a stack of indexes into m_plainBlocks, pushed by a Start
// Parallel and popped by an End Parallel, whatever the build rules make of these rows. It runs
// across nested passes without a break, since they share one walk over the rows.
void LintObserver::countPlainly(const RuleApplied& applied, RowKind kind) {
    // Holds for the current row only; left set, it would tie an older closed block to a later row.
    m_closedPlain = false;
    if (kind == RowKind::StartParallel) {
        m_plain.push_back(static_cast<int>(m_plainBlocks.size()));
        m_plainBlocks.push_back(PlainBlock{applied.index});
        return;
    }
    if (m_plain.empty()) {
        return;
    }
    PlainBlock& innermost = m_plainBlocks[static_cast<size_t>(m_plain.back())];
    if (kind == RowKind::EndParallel) {
        // A copy, so that the notes on this row can still read the block after it has left the
        // stack.
        m_lastClosed = innermost;
        m_closedPlain = true;
        m_plain.pop_back();
        // A reader counts the items of a nested block as the outer block's.
        if (!m_plain.empty()) {
            PlainBlock& outer = m_plainBlocks[static_cast<size_t>(m_plain.back())];
            // Only item counts move outwards. With 1 item of its own and a nested block of 2, the
            // outer block reaches 3, while its seriesRows still counts only its own branches.
            outer.itemRows += m_lastClosed.itemRows;
            outer.levelItemRows += m_lastClosed.levelItemRows;
        }
    } else if (kind == RowKind::Series || kind == RowKind::StartOr) {
        ++innermost.seriesRows;
    } else if (zrrows::isItemKind(kind)) {
        ++innermost.itemRows;
        // The outer blocks learn of it when the inner ones close, or when
        // the build ends for blocks never closed.
        if (kind == m_blockLevel.itemKind) {
            ++innermost.levelItemRows;
        }
    }
}

void LintObserver::passEnded() {
    BlockTracker::passEnded();
    // The tracker has already dropped the ended pass, so a pass still on means that a nested one
    // ended and the plain count goes on.
    if (insidePass()) {
        return;
    }
    // Blocks still open never handed their items outwards. Going from the innermost out lets the
    // sums build up: three open blocks with 1, 2 and 4 items end with 7, 6 and 4. Going the other
    // way, the outermost would miss the innermost's 4.
    for (size_t open = m_plain.size(); open > 1; --open) {
        const PlainBlock& inner = m_plainBlocks[static_cast<size_t>(m_plain[open - 1])];
        PlainBlock& outer = m_plainBlocks[static_cast<size_t>(m_plain[open - 2])];
        outer.itemRows += inner.itemRows;
        outer.levelItemRows += inner.levelItemRows;
    }
    m_plain.clear();
}

// Whether the block starting at this row holds items of the linted level, nested ones included.
// The count is complete only once the outermost pass has ended, because open blocks are summed up
// there.
bool LintObserver::holdsLevelItems(int startRow) const {
    // The binary search relies on plain blocks being stored in ascending order of start row, which
    // the single front-to-back walk gives.
    const auto found =
        std::lower_bound(m_plainBlocks.begin(), m_plainBlocks.end(), startRow,
                         [](const PlainBlock& block, int row) { return block.startRow < row; });
    return found != m_plainBlocks.end() && found->startRow == startRow && found->levelItemRows > 0;
}

void LintObserver::noteHidden(int index) {
    // The rule report says only Hidden, so the kind is worked out again from the row's stored
    // type. Hidden rows that are not structure rows get no note.
    const RowKind stored = kindOfType(m_typedRows.typeAt(index));
    if (!isStructureKind(stored)) {
        return;
    }
    CRowFinding note = finding(index, index, "hidden-structure-row", CRowFinding::Severity::Note);
    note.message = std::string("this hidden ") + rowTypeName(stored) +
                   " row counts as absent: it " + hiddenEffect(stored);
    m_findings.push_back(std::move(note));
}

// Reports each later row that repeats an ID, naming the first row that used it. With one ID at
// rows 3, 5 and 8, rows 5 and 8 get a warning and both name row 3.
void LintObserver::addDuplicateFindings(std::vector<CRowFinding>& out) const {
    // Recipes mostly number their items strictly upwards: then no ID is
    // used twice, and nothing need be sorted.
    const auto notBelow = [this](int row, int next) {
        // Equality must count as not below: otherwise two neighbours with the same ID would pass
        // for strictly ascending and the duplicate would be missed.
        return m_typedRows.idAt(row) >= m_typedRows.idAt(next);
    };
    if (std::adjacent_find(m_itemRows.begin(), m_itemRows.end(), notBelow) == m_itemRows.end()) {
        return;
    }
    // Sorted by ID, each row after the first of its ID is a duplicate.
    std::vector<std::pair<long, int>> byID;
    byID.reserve(m_itemRows.size());
    for (const int row : m_itemRows) {
        // The row is the second part of the pair, so rows with equal IDs sort in text order and
        // the earliest one leads its group.
        byID.emplace_back(m_typedRows.idAt(row), row);
    }
    if (!std::is_sorted(byID.begin(), byID.end())) {
        std::sort(byID.begin(), byID.end());
    }
    const std::string item = itemName(m_blockLevel.itemKind);
    size_t first = 0;
    for (size_t i = 1; i < byID.size(); ++i) {
        const long id = byID[i].first;
        if (id != byID[i - 1].first) {
            first = i;
        }
        // Skips the row that leads its group, and rows with ID -1, which stands for no ID and so
        // cannot clash.
        if (first == i || id == -1) {
            continue;
        }
        const int row = byID[i].second;
        CRowFinding warning = finding(row, row, "duplicate-id", CRowFinding::Severity::Warning);
        std::string message = item;
        message += " ID " + std::to_string(id) + " is already used by the ";
        message += item;
        message += " at row " + rowNumber(byID[first].second);
        warning.message = withReason(message, "The block queries cannot tell the two apart");
        out.push_back(std::move(warning));
    }
}

// Judges a counted End Parallel. The tracker has already recorded the add, so adds is 1 the first
// time. At the unit procedure level, with Start Parallel at rows 1 and 4, a series in each, and
// End Parallel at rows 7 and 8, row 8 adds the block of row 4 again: adds is 2, and the error
// names rows 4 and 7.
void LintObserver::noteCountedEnd(int index) {
    const BlockRecord& block = blocks()[static_cast<size_t>(currentPass().workingBlock)];
    if (block.adds > 1) {
        if (block.seriesClosed == 0) {
            return;  // adding an empty block again records nothing twice
        }
        CRowFinding error =
            finding(index, index, "block-added-twice", CRowFinding::Severity::Error);
        error.message = withReason(
            "this End Parallel adds the block of the Start Parallel at row " +
                rowNumber(block.startRow) + " once more; the End Parallel at row " +
                rowNumber(block.firstAddRow) + " added it already, so its items count twice",
            nestingRule(m_blockLevel));
        m_findings.push_back(std::move(error));
        return;
    }
    // The warnings below describe the block as written, so they need both readings to close the
    // same block here; where they differ, the plain counts belong to another block.
    if (!m_closedPlain || m_lastClosed.startRow != block.startRow) {
        return;
    }
    // The plain count takes in items of both levels and of nested blocks, so a block that holds
    // only items of the other level is not called empty.
    if (block.seriesClosed == 0 && m_lastClosed.itemRows == 0) {
        CRowFinding warning =
            finding(block.startRow, index, "empty-block", CRowFinding::Severity::Warning);
        warning.message = "this block holds no items: it is added without any series";
        // One closed series is not enough: a block written with two branches, one of which was
        // lost, has a seriesRows of 2 and is not called single-branch.
        m_findings.push_back(std::move(warning));
    } else if (block.seriesClosed == 1 && m_lastClosed.seriesRows <= 1) {
        CRowFinding warning =
            finding(block.startRow, index, "single-branch-block", CRowFinding::Severity::Warning);
        warning.message = "this block has a single branch: nothing in it runs in parallel";
        m_findings.push_back(std::move(warning));
    }
}

// Sorts out the rows that the rules made no use of. Some are ordinary and get no finding: items of
// the other level, a Series row outside a block, and an End Or inside one, whose effect comes from
// the look-ahead of the item before it.
void LintObserver::noteRowOfNoPart(const RuleApplied& applied, RowKind kind) {
    const int index = applied.index;
    if (kind == m_blockLevel.itemKind) {
        noteItemOutsideSeries(applied);
    } else if (kind == RowKind::EndParallel) {
        CRowFinding error =
            finding(index, index, "surplus-end-parallel", CRowFinding::Severity::Error);
        const int lastEnd = currentPass().lastBlockEnd;
        // Here the row does close a block as written, but the pass's open count had already
        // reached 0, so the message points to the End Parallel that brought it there.
        if (m_closedPlain && lastEnd >= 0) {
            error.message =
                withReason("this End Parallel closes no block: the End Parallel at row " +
                               rowNumber(lastEnd) + " already closed the last block open here",
                           kCountedOtherwise);
        } else {
            error.message = "this End Parallel closes no block: no Start Parallel is open here";
        }
        m_findings.push_back(std::move(error));
    } else if ((kind == RowKind::StartOr || kind == RowKind::EndOr) && applied.openCount == 0) {
        CRowFinding warning =
            finding(index, index, "or-outside-parallel", CRowFinding::Severity::Warning);
        warning.message = withReason(
            std::string("this ") + rowTypeName(kind) +
                " stands outside every parallel block and has no effect",
            "The block lists record nothing of an Or block outside a parallel block; inside one, "
            "its branches would count as parallel series, not as alternatives");
        m_findings.push_back(std::move(warning));
    } else if (kind == RowKind::Other) {
        const CString& type = m_typedRows.typeAt(index);
        CRowFinding warning =
            finding(index, index, "unknown-row-type", CRowFinding::Severity::Warning);
        warning.message = withReason("the row type \"" + type.str() +
                                         "\" is none of the seven row types: the row plays no part",
                                     "The row types are " + allRowTypeNames());
        m_findings.push_back(std::move(warning));
    }
}

// Explains why an item inside a written block joined no series. The causes are tried in order: no
// block open by the count, a branch ended by a nested block, a branch ended by another row, and no
// branch opened at all.
void LintObserver::noteItemOutsideSeries(const RuleApplied& applied) {
    if (m_plain.empty()) {
        return;  // outside every block: a reader does not count it either
    }
    const int index = applied.index;
    const PassRecord& pass = currentPass();
    const std::string item = itemLabel(index) + " is not recorded: ";
    CRowFinding error = finding(index, index, "item-outside-series", CRowFinding::Severity::Error);
    // With no working block this is -1, below every row index, so the comparisons with
    // lastSeriesEnd still hold.
    const int blockStart =
        pass.workingBlock >= 0 ? blocks()[static_cast<size_t>(pass.workingBlock)].startRow : -1;
    if (applied.openCount == 0) {
        error.message = withReason(item +
                                       "no block is open here as the rows are counted: the End "
                                       "Parallel at row " +
                                       rowNumber(pass.lastBlockEnd) + " closed the last one",
                                   kCountedOtherwise);
    } else if (pass.lastSeriesEnd > blockStart &&
               kindAt(pass.lastSeriesEnd) == RowKind::StartParallel) {
        error.message = item + "it follows the nested block that starts at row " +
                        rowNumber(pass.lastSeriesEnd) +
                        " in the same branch, and that branch ended before the nested block";
    } else if (pass.lastSeriesEnd > blockStart) {
        error.message = item + "its branch ended at the " +
                        rowTypeName(kindAt(pass.lastSeriesEnd)) + " at row " +
                        rowNumber(pass.lastSeriesEnd) + " and no Series or Start Or opens another";
    } else {
        error.message = item + "no Series or Start Or after the Start Parallel at row " +
                        rowNumber(blockStart) + " opens a branch for it";
    }
    m_findings.push_back(std::move(error));
}

// Hands over the findings noted during the walk, followed by those drawn from the records. The
// result is thus grouped by kind of check and not sorted by row. The records are not used up: a
// second call would give the record-based findings again, but not the noted ones.
std::vector<CRowFinding> LintObserver::takeFindings() {
    std::vector<CRowFinding> out = std::move(m_findings);
    m_findings.clear();
    addDuplicateFindings(out);
    addBlockFindings(out);
    addLostItemFindings(out);
    return out;
}

// Reports blocks that were never added. One replaced after series were closed into it spans from
// its start to the replacing row; the others span to the last row. A replaced block without any
// item of this level stays silent.
void LintObserver::addBlockFindings(std::vector<CRowFinding>& out) const {
    const int lastRow = m_typedRows.size() - 1;
    for (const BlockRecord& block : blocks()) {
        if (block.adds > 0) {
            continue;
        }
        // Closed series are certainly lost with the block. A series still open is not counted
        // here, because it passes on to the block that replaces this one.
        if (block.replacedAt >= 0 && block.seriesClosed > 0) {
            CRowFinding error = finding(block.startRow, block.replacedAt, "block-replaced",
                                        CRowFinding::Severity::Error);
            error.message = withReason(
                "the block of this Start Parallel is never added: the Start Parallel at row " +
                    rowNumber(block.replacedAt) + " replaces it, and its " +
                    std::to_string(block.seriesClosed) +
                    (block.seriesClosed == 1 ? " series is" : " series are") + " lost",
                nestingRule(m_blockLevel));
            out.push_back(std::move(error));
            continue;
        }
        if (block.replacedAt >= 0 && !holdsLevelItems(block.startRow)) {
            continue;  // nothing of this level is lost with it
        }
        CRowFinding error =
            finding(block.startRow, lastRow, "unclosed-block", CRowFinding::Severity::Error);
        if (block.replacedAt >= 0) {
            error.message = withReason(
                "the block of this Start Parallel is never added: the Start Parallel at row " +
                    rowNumber(block.replacedAt) + " replaces it before any of its series is closed",
                nestingRule(m_blockLevel));
        } else {
            error.message =
                "no End Parallel closes the block of this Start Parallel: the block "
                "is never added";
        }
        out.push_back(std::move(error));
    }
}

void LintObserver::addLostItemFindings(std::vector<CRowFinding>& out) const {
    // The items lost, found first so that room for all their findings is
    // made at once and each finding is written where it stays.
    std::vector<const ItemRecord*> lost;
    for (const ItemRecord& item : items()) {
        // An item inside the span of its block's finding is left out, so that one lost block does
        // not also bring an error for each of its items.
        if (timesRecorded(item) == 0 && !spannedByBlockFinding(item)) {
            lost.push_back(&item);
        }
    }
    out.reserve(out.size() + lost.size());
    // The pointers into the item records stay good because nothing adds records at this stage.
    for (const ItemRecord* item : lost) {
        out.emplace_back();
        writeLostItemFinding(out.back(), *item);
    }
}

// Whether the finding for a lost block already covers this item. A series that was never closed
// belongs to no block, so its items always get findings of their own.
bool LintObserver::spannedByBlockFinding(const ItemRecord& item) const {
    const SeriesRecord& series = this->series()[static_cast<size_t>(item.series)];
    if (series.block < 0) {
        return false;
    }
    const BlockRecord& block = blocks()[static_cast<size_t>(series.block)];
    // Must match the span that addBlockFindings gives the same block; if the two drift apart, lost
    // items go unreported or are reported twice.
    const int spanEnd =
        block.replacedAt >= 0 && block.seriesClosed > 0 ? block.replacedAt : m_typedRows.size() - 1;
    // An item can stand before the block that its series joins, since an open series outlives a
    // Start Parallel. At the unit procedure level, with Start Parallel at rows 1 and 4, a Series
    // at row 2, items at rows 3 and 5 and another Series at row 6, the first series joins the
    // block of row 4. If that block is never added, its finding covers row 5 but not row 3.
    return block.adds == 0 && item.row >= block.startRow && item.row <= spanEnd;
}

void LintObserver::writeLostItemFinding(CRowFinding& error, const ItemRecord& item) const {
    const SeriesRecord& series = this->series()[static_cast<size_t>(item.series)];
    setUpFinding(error, item.row, item.row, "item-lost-with-series", CRowFinding::Severity::Error);
    if (series.block >= 0) {
        const std::string what = itemLabel(item.row) + " is not recorded: ";
        const BlockRecord& block = blocks()[static_cast<size_t>(series.block)];
        // With no adds the block itself is lost. Otherwise the series was closed into it after its
        // last add, for only then does the item count as recorded zero times.
        if (block.adds == 0) {
            error.message = what + "its series joins the block of the Start Parallel at row " +
                            rowNumber(block.startRow) + ", which is never added";
        } else {
            error.message = what + "its series joins the block that the End Parallel at row " +
                            rowNumber(block.firstAddRow) +
                            " already added, and no End Parallel adds that block again";
        }
        return;
    }
    // What follows the last item decided the fate of the series, not what follows this one. The
    // count is at least 1, because the item at hand belongs to the series.
    const ItemRecord& last = items()[static_cast<size_t>(series.firstItem + series.itemCount - 1)];
    const int failing = followingVisibleRow(m_typedRows, last.row);
    // Many items can be lost this way in a long recipe: the message is
    // written in place, in a buffer kept from one finding to the next (see
    // m_messageBuffer). Written by plain concatenation (std::to_string, a
    // label of its own, withReason), lint of 100,000 rows with a finding
    // every 8 rows measured 2.63x the builds against 2.35x
    // (BM_LintAgainstBuild, goal at most 2x).
    std::string& message = m_messageBuffer;
    message.clear();
    appendItemLabel(message, item.row);
    message += " is not recorded: ";
    if (failing < 0) {
        message += last.row == m_typedRows.size() - 1 ? "no row follows its series"
                                                      : "only hidden rows follow its series";
    } else {
        message += "the ";
        message += rowTypeName(kindAt(failing));
        message += " at row ";
        appendNumber(message, failing + 1);
        message += " does not end its series";
    }
    // One row can both fail to end the series and replace it. With the last item at row 6 and a
    // Start Or at row 7, the message names row 7 once; if another row did the replacing, the next
    // branch names that one as well.
    if (series.replacedAt >= 0 && series.replacedAt == failing) {
        message += ", and opens a new series in its place";
    } else if (series.replacedAt >= 0) {
        message += ", and the ";
        message += rowTypeName(kindAt(series.replacedAt));
        message += " at row ";
        appendNumber(message, series.replacedAt + 1);
        message += " opens a new series in its place";
    } else {
        message += ", so the series is never added";
    }
    message += ". ";
    // Hidden stands for no visible row ahead, the same answer that the pass's own look-ahead
    // gives.
    message += seriesEndRuleFor(failing < 0 ? RowKind::Hidden : kindAt(failing)).str();
    // Assigned and not moved, so that the buffer keeps its storage for the next finding.
    error.message = message;
}

std::string LintObserver::itemLabel(int index) const {
    std::string label;
    appendItemLabel(label, index);
    return label;
}

void LintObserver::appendItemLabel(std::string& text, int index) const {
    const long id = m_typedRows.idAt(index);
    text += itemName(m_blockLevel.itemKind);
    // The ID -1 marks a row without an ID and must not be printed as a number.
    if (id == -1) {
        text += " without ID";
        return;
    }
    text += ' ';
    appendNumber(text, id);
}

// Builds the wording for a following row kind on first use and keeps it, as many lost items can
// share one rule. The method is const yet fills this store, so calls on one observer from several
// threads would need a lock.
const CString& LintObserver::seriesEndRuleFor(RowKind next) const {
    CString& rule = m_seriesEndRules[static_cast<size_t>(next)];
    if (rule.IsEmpty()) {
        rule = seriesEndRule(m_blockLevel, next);
    }
    return rule;
}

CRowFinding LintObserver::finding(int index, int endIndex, const char* code,
                                  CRowFinding::Severity severity) const {
    CRowFinding result;
    setUpFinding(result, index, endIndex, code, severity);
    return result;
}

// Fills everything but the message, which the caller adds. It writes into an existing finding so
// that lost items can be set up where they stay in the list.
void LintObserver::setUpFinding(CRowFinding& result, int index, int endIndex, const char* code,
                                CRowFinding::Severity severity) const {
    result.row = index + 1;
    result.endRow = endIndex + 1;
    // An index outside the typed rows leaves type and ID as the finding had them, while the row
    // numbers are set all the same.
    if (index >= 0 && index < m_typedRows.size()) {
        result.type = m_typedRows.typeAt(index);
        result.id = m_typedRows.idAt(index);
    }
    result.code = code;
    result.severity = severity;
    result.level = m_level;
}

}  // namespace zrparallel
