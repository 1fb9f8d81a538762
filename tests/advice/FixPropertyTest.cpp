// SPDX-License-Identifier: Apache-2.0
// Every fix offered for random rows, applied and read again as a whole,
// independently of the parts of the rows that the advice reads: lint's
// findings of the whole rows after the fix, the chart's relation of every
// pair of items from the whole trees, and the rules' answers from block
// lists that the library builds from a model store.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <map>
#include <memory>
#include <random>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "advice/StepAdvice.h"
#include "chart/ChartQueries.h"
#include "chart/RecipeTree.h"
#include "parallel/SharedParallelBlockStructure.h"
#include "parallel/StepLint.h"
#include "support/MessageBoxCapture.h"
#include "support/ModelFixture.h"

namespace {

using zrchart::NodeKind;
using zrdataio::StoredRow;
using Rows = std::vector<StoredRow>;
using Level = CRowFinding::Level;

// ---------------------------------------------------------------------------
// Rows

// "TYPE[ ID][ (hidden)]", as fixes name rows.
std::string rowText(const StoredRow& row) {
    std::string text = row.type;
    if (row.id != -1) {
        text += " " + std::to_string(row.id);
    }
    return row.hidden ? text + " (hidden)" : text;
}

std::string notation(const Rows& rows) {
    std::string text;
    for (const StoredRow& row : rows) {
        text += (text.empty() ? "" : ", ") + rowText(row);
    }
    return text;
}

bool sameRow(const StoredRow& a, const StoredRow& b) {
    return a.type == b.type && a.id == b.id && a.hidden == b.hidden;
}

bool sameRows(const Rows& a, const Rows& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), sameRow);
}

int pick(std::mt19937& random, int below) {
    return std::uniform_int_distribution<int>(0, below - 1)(random);
}

// Rows of any type in any order, written in any case, each with an ID of
// its own or none.
Rows randomRows(std::mt19937& random) {
    static const char* const kTypes[] = {"Start Parallel", "End Parallel", "Series",
                                         "Start Or",       "End Or",       "Operation",
                                         "Operation",      "Unit Procedure", "Comment",
                                         "series",         "END PARALLEL", "operation"};
    Rows rows(static_cast<size_t>(pick(random, 25)));
    long id = 1;
    for (StoredRow& row : rows) {
        row.type = kTypes[pick(random, pick(random, 4) == 0 ? 12 : 9)];
        row.id = pick(random, 10) == 0 ? -1 : id;
        row.hidden = pick(random, 10) == 0;
        ++id;
    }
    return rows;
}

// Rows of well-formed parallel and Or blocks, nested, now and then with a
// branch that holds nothing: operations, unit procedures with their
// operations hidden, parallel blocks right after an operation.
class RecipeWriter {
  public:
    explicit RecipeWriter(std::mt19937& random) : m_random(random) {}

    Rows write() {
        m_rows.clear();
        sequence(0, 1 + pick(m_random, 4));
        return std::move(m_rows);
    }

  private:
    void add(const char* type, bool hidden = false) {
        m_rows.push_back(StoredRow{type, static_cast<long>(m_rows.size()) + 1, hidden});
    }

    void sequence(int depth, int length) {
        for (int i = 0; i < length; ++i) {
            const int what = pick(m_random, 8);
            if (depth < 3 && what == 0) {
                add("Operation");
                block(true, depth + 1);
            } else if (depth < 3 && what == 1) {
                block(false, depth + 1);
            } else if (what < 4) {
                add("Unit Procedure");
                add("Operation", true);
            } else {
                add("Operation");
            }
        }
    }

    void block(bool parallel, int depth) {
        add(parallel ? "Start Parallel" : "Start Or");
        const int branches = 1 + pick(m_random, 3);
        for (int b = 0; b < branches; ++b) {
            if (parallel || b > 0) {
                add(parallel && pick(m_random, 5) == 0 ? "Start Or" : "Series");
            }
            sequence(depth, pick(m_random, 6) == 0 ? 0 : 1 + pick(m_random, 3));
        }
        add(parallel ? "End Parallel" : "End Or");
    }

    std::mt19937& m_random;
    Rows m_rows;
};

// One or two slips of the kind engineers make: a row left out, written
// twice (the copy under an ID of its own), hidden or shown, of another
// type, or an item given the ID of another.
void slip(Rows& rows, std::mt19937& random) {
    static const char* const kTypes[] = {"Start Parallel", "End Parallel", "Series",
                                         "Start Or",       "End Or",       "Operation"};
    const int slips = pick(random, 3);
    for (int i = 0; i < slips && !rows.empty(); ++i) {
        const size_t at = static_cast<size_t>(pick(random, static_cast<int>(rows.size())));
        switch (pick(random, 9)) {
            case 0:
            case 1:
                rows.erase(rows.begin() + static_cast<std::ptrdiff_t>(at));
                break;
            case 2:
            case 3:
                rows.insert(rows.begin() + static_cast<std::ptrdiff_t>(at), rows[at]);
                rows[at].id = 1000 + static_cast<long>(at);
                break;
            case 4:
            case 5:
                rows[at].hidden = !rows[at].hidden;
                break;
            case 6:
            case 7:
                rows[at].type = kTypes[pick(random, 6)];
                break;
            default:
                rows[at].id = rows[static_cast<size_t>(pick(random, static_cast<int>(rows.size())))].id;
                break;
        }
    }
}

// Two to four copies of one part, each with IDs of its own and now and then
// a slip, so that the advice meets parts alike but for their IDs.
Rows repeatedParts(RecipeWriter& writer, std::mt19937& random) {
    Rows part = writer.write();
    while (part.size() > 30) {
        part = writer.write();
    }
    Rows rows;
    const int copies = 2 + pick(random, 3);
    for (int copy = 0; copy < copies; ++copy) {
        Rows one = part;
        for (StoredRow& row : one) {
            row.id += 10000 * copy;
        }
        if (pick(random, 3) == 0) {
            slip(one, random);
        }
        rows.insert(rows.end(), one.begin(), one.end());
    }
    return rows;
}

// ---------------------------------------------------------------------------
// The whole rows read again, as the chart, lint and the rules read them

enum class Relation { Before, After, InParallel, Alternatives };

const char* relationWord(Relation relation) {
    switch (relation) {
        case Relation::Before:
            return "before";
        case Relation::After:
            return "after";
        case Relation::InParallel:
            return "in parallel";
        default:
            return "alternatives";
    }
}

std::string itemWords(NodeKind kind, long id) {
    const std::string name = kind == NodeKind::UnitProcedure ? "unit procedure" : "operation";
    return id == -1 ? name + " without ID" : name + " " + std::to_string(id);
}

// An item of the chart: its kind, its ID, and how many items of that kind
// and ID come before it.
using ItemKey = std::tuple<NodeKind, long, int>;

std::string keyWords(const ItemKey& key) { return itemWords(std::get<0>(key), std::get<1>(key)); }

// A finding as the claims compare findings: code, row, span end, severity,
// one level of the block lists (a finding of both levels stands for one of
// each), and the ID of its row.
using FindingKey = std::tuple<std::string, int, int, CRowFinding::Severity, Level, long>;

bool levelsMeet(Level a, Level b) { return (static_cast<int>(a) & static_cast<int>(b)) != 0; }

void addKeys(const CRowFinding& finding, std::vector<FindingKey>& keys) {
    for (const Level part : {Level::Operation, Level::UnitProcedure}) {
        if (levelsMeet(finding.level, part)) {
            keys.emplace_back(finding.code.str(), finding.row, finding.endRow, finding.severity, part,
                              finding.id);
        }
    }
}

std::string keyText(const FindingKey& key) {
    return std::to_string(std::get<1>(key)) + "-" + std::to_string(std::get<2>(key)) + " " +
           CRowFinding::severityName(std::get<3>(key)) + " " + std::get<0>(key) + " " +
           CRowFinding::levelName(std::get<4>(key)) + " (ID " + std::to_string(std::get<5>(key)) +
           ")";
}

// An Or block with a branch that holds no item: the items it holds, the
// number of such branches, and its row.
struct SkippableBlock {
    std::vector<ItemKey> held;
    int emptyBranches;
    int row;
};

class WholeReading {
  public:
    // Writes the rows as step 1 of the store and reads them back: the tree,
    // both block lists and lint's findings of the level, and, from the tree
    // and the lists, the findings of where the two readings part.
    WholeReading(zrtest::ModelFixture& model, const Rows& rows, Level level)
        : m_rows(rows), m_tree(zrchart::RecipeTree::fromRows(rows)) {
        std::map<std::pair<NodeKind, long>, int> seen;
        for (const int at : m_tree.preorder()) {
            const zrchart::ChartNode& node = m_tree.node(at);
            if (zrchart::isItem(node.kind)) {
                const ItemKey key{node.kind, node.id, seen[{node.kind, node.id}]++};
                m_items.push_back(key);
                m_nodeOf[key] = at;
                m_keyOf[at] = key;
            }
        }
        model.setRows(1, rows);
        CSharedParallelBlockStructure lists(1);
        lists.buildUpParallelBlockList(1);
        m_operations = lists;
        m_unitProcedures.m_parallelBlockList = lists.m_upParallelBlockList;
        addRecorded(m_operations.m_parallelBlockList, NodeKind::Operation);
        addRecorded(m_unitProcedures.m_parallelBlockList, NodeKind::UnitProcedure);
        Array<CRowFinding> linted;
        EXPECT_TRUE(CStepLint::lintStep(1, level, linted));
        for (const CRowFinding& finding : linted) {
            addKeys(finding, m_findings);
        }
        for (const int at : m_tree.preorder()) {
            if (zrchart::isBlock(m_tree.node(at).kind)) {
                readBlock(at);
            }
        }
        std::sort(m_findings.begin(), m_findings.end());
    }

    const std::vector<ItemKey>& items() const { return m_items; }
    bool holds(const ItemKey& key) const { return m_nodeOf.count(key) != 0; }
    const std::vector<SkippableBlock>& skippable() const { return m_skippable; }
    const std::set<std::string>& recorded() const { return m_recorded; }
    const std::vector<FindingKey>& findings() const { return m_findings; }

    // How the chart relates the first item to the second.
    Relation relation(const ItemKey& first, const ItemKey& second) const {
        return relationOfNodes(m_nodeOf.at(first), m_nodeOf.at(second));
    }

    // What the rules answer, asked either way round, for two items of a kind.
    bool rulesInParallel(const ItemKey& first, const ItemKey& second) {
        CSharedParallelBlockStructure& lists =
            std::get<0>(first) == NodeKind::Operation ? m_operations : m_unitProcedures;
        Array<long> series;
        return lists.areTwoOperationsInParallel(std::get<1>(first), std::get<1>(second), series) ||
               lists.areTwoOperationsInParallel(std::get<1>(second), std::get<1>(first), series);
    }

  private:
    Relation relationOfNodes(int a, int b) const {
        if (zrchart::ChartQueries::inParallel(m_tree, a, b)) {
            return Relation::InParallel;
        }
        if (zrchart::ChartQueries::areAlternatives(m_tree, a, b)) {
            return Relation::Alternatives;
        }
        return a < b ? Relation::Before : Relation::After;
    }

    std::vector<int> itemsIn(int top) const {
        std::vector<int> items;
        const int end = m_tree.nextInOrder(top, true);
        for (int at = m_tree.nextInOrder(top); at >= 0 && at != end; at = m_tree.nextInOrder(at)) {
            if (zrchart::isItem(m_tree.node(at).kind)) {
                items.push_back(at);
            }
        }
        return items;
    }

    bool insideParallelBlock(int node) const {
        for (int at = m_tree.node(node).parent; at >= 0; at = m_tree.node(at).parent) {
            if (m_tree.node(at).kind == NodeKind::ParallelBlock) {
                return true;
            }
        }
        return false;
    }

    // A block that holds items warns of each branch that holds none; an Or
    // block inside a parallel block notes two items of a kind in two of its
    // branches that the rules read as parallel. An Or block with a branch
    // that holds nothing may be skipped, unless it holds no item at all and
    // so runs nothing whichever branch is taken.
    void readBlock(int block) {
        const zrchart::ChartNode& node = m_tree.node(block);
        const std::vector<int> held = itemsIn(block);
        int empty = 0;
        for (const int branch : m_tree.children(block)) {
            if (itemsIn(branch).empty()) {
                ++empty;
                const int row = m_tree.node(branch).row > 0 ? m_tree.node(branch).row : node.row;
                if (!held.empty()) {
                    addChartFinding("empty-branch", row, row, CRowFinding::Severity::Warning);
                }
            }
        }
        if (node.kind != NodeKind::OrBlock) {
            return;
        }
        if (empty > 0 && !held.empty()) {
            std::vector<ItemKey> keys;
            for (const int at : held) {
                keys.push_back(m_keyOf.at(at));
            }
            m_skippable.push_back(SkippableBlock{keys, empty, node.row});
        }
        bool readAsParallel = false;
        for (size_t a = 0; a < held.size() && insideParallelBlock(block); ++a) {
            for (size_t b = a + 1; b < held.size() && !readAsParallel; ++b) {
                const ItemKey& first = m_keyOf.at(held[a]);
                const ItemKey& second = m_keyOf.at(held[b]);
                readAsParallel = std::get<0>(first) == std::get<0>(second) &&
                                 zrchart::ChartQueries::innermostHolder(m_tree, held[a], held[b]) == block &&
                                 rulesInParallel(first, second);
            }
        }
        if (readAsParallel) {
            addChartFinding("or-read-as-parallel", node.row, std::max(node.endRow, node.row),
                            CRowFinding::Severity::Note);
        }
    }

    // A finding of where the chart parts from the rules, which both levels
    // give alike.
    void addChartFinding(const char* code, int row, int endRow, CRowFinding::Severity severity) {
        const long id = m_rows[static_cast<size_t>(row) - 1].id;
        for (const Level part : {Level::Operation, Level::UnitProcedure}) {
            m_findings.emplace_back(code, row, endRow, severity, part, id);
        }
    }

    void addRecorded(const Array<Array<Array<long>>>& list, NodeKind kind) {
        for (const auto& block : list) {
            for (const auto& series : block) {
                for (const long id : series) {
                    m_recorded.insert(itemWords(kind, id));
                }
            }
        }
    }

    Rows m_rows;
    zrchart::RecipeTree m_tree;
    std::vector<ItemKey> m_items;
    std::map<ItemKey, int> m_nodeOf;
    std::map<int, ItemKey> m_keyOf;
    std::vector<SkippableBlock> m_skippable;
    CSharedParallelBlockStructure m_operations;
    CSharedParallelBlockStructure m_unitProcedures;
    std::set<std::string> m_recorded;
    std::vector<FindingKey> m_findings;
};

std::vector<FindingKey> keysOf(const std::vector<CRowFinding>& findings) {
    std::vector<FindingKey> keys;
    for (const CRowFinding& finding : findings) {
        addKeys(finding, keys);
    }
    std::sort(keys.begin(), keys.end());
    return keys;
}

std::string keysText(const std::vector<FindingKey>& keys) {
    std::string text;
    for (const FindingKey& key : keys) {
        text += (text.empty() ? "" : "; ") + keyText(key);
    }
    return text;
}

// What the edit from `before` to `after` does to the chart: every change
// in the words a fix names it with, and a count of the changes that the Or
// blocks' skipping makes, which are named by their rows.
struct ChartChange {
    std::multiset<std::string> named;
    int skipChanges = 0;
    // The Or blocks whose skipping changed, by the items they hold.
    std::vector<SkippableBlock> gone;
    std::vector<SkippableBlock> added;
    int count() const { return static_cast<int>(named.size()) + skipChanges; }
};

ChartChange chartChange(WholeReading& before, WholeReading& after) {
    ChartChange change;
    for (const ItemKey& key : before.items()) {
        if (!after.holds(key)) {
            change.named.insert(keyWords(key) + " leaves the chart");
        }
    }
    for (const ItemKey& key : after.items()) {
        if (!before.holds(key)) {
            change.named.insert(keyWords(key) + " joins the chart");
        }
    }
    const std::vector<ItemKey>& items = before.items();
    for (size_t i = 0; i < items.size(); ++i) {
        for (size_t j = i + 1; j < items.size(); ++j) {
            if (!after.holds(items[i]) || !after.holds(items[j])) {
                continue;
            }
            const Relation was = before.relation(items[i], items[j]);
            const Relation now = after.relation(items[i], items[j]);
            const std::string pair = keyWords(items[i]) + " | " + keyWords(items[j]) + ": ";
            if (was != now) {
                change.named.insert(pair + relationWord(was) + " -> " + relationWord(now));
                continue;
            }
            if (std::get<0>(items[i]) != std::get<0>(items[j])) {
                continue;
            }
            const bool rulesAfter = after.rulesInParallel(items[i], items[j]);
            if (before.rulesInParallel(items[i], items[j]) == (was == Relation::InParallel) &&
                rulesAfter != (now == Relation::InParallel)) {
                change.named.insert(pair + "the rules now read " +
                                    (rulesAfter ? "in parallel" : "not in parallel") +
                                    ", the chart " + relationWord(now));
            }
        }
    }
    // Or blocks matched as a multiset of what each holds and how many
    // branches without items it has; per set of items held, the blocks left
    // over on the two sides pair off as recounts.
    change.added = after.skippable();
    for (const SkippableBlock& block : before.skippable()) {
        const auto same = std::find_if(change.added.begin(), change.added.end(),
                                       [&block](const SkippableBlock& other) {
                                           return other.held == block.held &&
                                                  other.emptyBranches == block.emptyBranches;
                                       });
        if (same != change.added.end()) {
            change.added.erase(same);
        } else {
            change.gone.push_back(block);
        }
    }
    std::map<std::vector<ItemKey>, std::pair<int, int>> sides;
    for (const SkippableBlock& block : change.gone) {
        ++sides[block.held].first;
    }
    for (const SkippableBlock& block : change.added) {
        ++sides[block.held].second;
    }
    for (const auto& side : sides) {
        change.skipChanges += std::max(side.second.first, side.second.second);
    }
    return change;
}

// Whether the words name a change of the Or blocks' skipping that happened,
// at the row of that Or block: before the edit for one no longer skipped,
// after it otherwise.
bool namesSkipChange(const std::string& words, const ChartChange& change) {
    static const std::regex kNoLonger("the Or block at row (\\d+) may no longer be skipped");
    static const std::regex kNow("the Or block at row (\\d+) may now be skipped");
    static const std::regex kRecount(
        "the Or block at row (\\d+) has (\\d+) branches that hold nothing, not (\\d+)");
    std::smatch match;
    const auto at = [&match](const std::vector<SkippableBlock>& blocks, int count) {
        const int row = std::stoi(match[1]);
        return std::find_if(blocks.begin(), blocks.end(), [&](const SkippableBlock& block) {
            return block.row == row && (count < 0 || block.emptyBranches == count);
        });
    };
    if (std::regex_match(words, match, kNoLonger)) {
        return at(change.gone, -1) != change.gone.end();
    }
    if (std::regex_match(words, match, kNow)) {
        return at(change.added, -1) != change.added.end();
    }
    if (std::regex_match(words, match, kRecount)) {
        const auto block = at(change.added, std::stoi(match[2]));
        const int was = std::stoi(match[3]);
        return block != change.added.end() &&
               std::any_of(change.gone.begin(), change.gone.end(), [&](const SkippableBlock& one) {
                   return one.held == block->held && one.emptyBranches == was;
               });
    }
    return false;
}

std::vector<std::string> texts(const Array<CString>& all) {
    std::vector<std::string> list;
    for (const CString& one : all) {
        list.push_back(one.str());
    }
    return list;
}

std::vector<std::string> missingFrom(const std::set<std::string>& from,
                                     const std::set<std::string>& in) {
    std::vector<std::string> missing;
    std::set_difference(from.begin(), from.end(), in.begin(), in.end(),
                        std::back_inserter(missing));
    return missing;
}

std::string listed(const std::vector<std::string>& labels) {
    std::string text;
    for (size_t i = 0; i < labels.size(); ++i) {
        text += (i == 0 ? "" : i + 1 == labels.size() ? " and " : ", ") + labels[i];
    }
    return text;
}

// ---------------------------------------------------------------------------
// What a fix says of its edit

// The rows after the edit that the summary names, or false with the reason
// when the summary does not name an edit of these rows.
bool rowsBySummary(const Rows& rows, const std::string& summary, Rows& after, std::string& why) {
    static const std::regex kWrap(
        "insert Start Parallel before row (\\d+) and End Parallel after row (\\d+)");
    static const std::regex kInsert("insert (.+) (before|after) row (\\d+)");
    static const std::regex kDelete("delete (.+)");
    static const std::regex kNamed("the (hidden )?(.+?) at row (\\d+)(, | and |$)");
    static const std::regex kRetype("retype row (\\d+) from \"(.*)\" to (.+)");
    static const std::regex kShow("show the hidden (.+) at row (\\d+)");
    static const std::regex kMove("move (.+) from row (\\d+) to (before|after) row (\\d+)");
    const int count = static_cast<int>(rows.size());
    const auto inside = [count](int row) { return row >= 1 && row <= count; };
    after = rows;
    std::smatch match;
    if (std::regex_match(summary, match, kWrap)) {
        const int first = std::stoi(match[1]);
        const int last = std::stoi(match[2]);
        if (!inside(first) || !inside(last) || last < first) {
            why = "rows out of range";
            return false;
        }
        after.insert(after.begin() + last, StoredRow{"End Parallel", -1, false});
        after.insert(after.begin() + (first - 1), StoredRow{"Start Parallel", -1, false});
        return true;
    }
    if (std::regex_match(summary, match, kInsert)) {
        const int row = std::stoi(match[3]);
        const bool afterRow = match[2] == "after";
        if (!inside(row) || (afterRow && row != count)) {
            why = "an insert not before a row nor after the last";
            return false;
        }
        after.insert(after.begin() + (afterRow ? row : row - 1), StoredRow{match[1], -1, false});
        return true;
    }
    if (std::regex_match(summary, match, kDelete)) {
        const std::string list = match[1];
        std::vector<int> removed;
        for (auto it = std::sregex_iterator(list.begin(), list.end(), kNamed);
             it != std::sregex_iterator(); ++it) {
            const int row = std::stoi((*it)[3]);
            if (!inside(row) || rows[static_cast<size_t>(row) - 1].type != (*it)[2].str() ||
                rows[static_cast<size_t>(row) - 1].hidden != (*it)[1].matched ||
                (!removed.empty() && removed.back() >= row)) {
                why = "the rows deleted are not those named, in row order";
                return false;
            }
            removed.push_back(row);
        }
        if (removed.empty()) {
            why = "a delete of no row";
            return false;
        }
        for (auto row = removed.rbegin(); row != removed.rend(); ++row) {
            after.erase(after.begin() + (*row - 1));
        }
        return true;
    }
    if (std::regex_match(summary, match, kRetype)) {
        const int row = std::stoi(match[1]);
        if (!inside(row) || rows[static_cast<size_t>(row) - 1].type != match[2].str()) {
            why = "the row retyped is not of that type";
            return false;
        }
        after[static_cast<size_t>(row) - 1].type = match[3];
        return true;
    }
    if (std::regex_match(summary, match, kShow)) {
        const int row = std::stoi(match[2]);
        if (!inside(row) || rows[static_cast<size_t>(row) - 1].type != match[1].str() ||
            !rows[static_cast<size_t>(row) - 1].hidden) {
            why = "the row shown is not a hidden row of that type";
            return false;
        }
        after[static_cast<size_t>(row) - 1].hidden = false;
        return true;
    }
    if (std::regex_match(summary, match, kMove)) {
        const int from = std::stoi(match[2]);
        const int to = std::stoi(match[4]);
        const bool afterRow = match[3] == "after";
        if (!inside(from) || !inside(to) || rowText(rows[static_cast<size_t>(from) - 1]) != match[1] ||
            (afterRow && to != count) || to == from) {
            why = "the row moved is not the one named, or goes nowhere";
            return false;
        }
        const StoredRow moved = rows[static_cast<size_t>(from) - 1];
        after.erase(after.begin() + (from - 1));
        const int place = afterRow ? count - 1 : to - 1 - (to > from ? 1 : 0);
        after.insert(after.begin() + place, moved);
        return true;
    }
    why = "a summary of no known edit";
    return false;
}

// For each row index before the fix, its index after it: kept rows in their
// order, a moved row where the same row is added; -1 for a row taken out.
std::vector<int> rowsAfter(const Rows& before, const Rows& after, const CRowFix& fix) {
    std::vector<bool> removed(before.size(), false);
    std::vector<bool> added(after.size(), false);
    for (const CRowChange& change : fix.changes) {
        const size_t index = static_cast<size_t>(change.row - 1);
        (change.op == CRowChange::Op::Remove ? removed : added)[index] = true;
    }
    std::vector<int> mapped(before.size(), -1);
    size_t to = 0;
    for (size_t from = 0; from < before.size(); ++from) {
        if (removed[from]) {
            continue;
        }
        while (added[to]) {
            ++to;
        }
        mapped[from] = static_cast<int>(to++);
    }
    std::vector<bool> taken(after.size(), false);
    for (size_t from = 0; from < before.size(); ++from) {
        for (size_t at = 0; at < after.size() && removed[from]; ++at) {
            if (added[at] && !taken[at] && sameRow(before[from], after[at])) {
                mapped[from] = static_cast<int>(at);
                taken[at] = true;
                break;
            }
        }
    }
    return mapped;
}

// Empty when `changes` states the edit from `before` to `after`: removed
// rows first, then added rows, each in row order and as the rows hold them,
// and the rows kept the same on both sides.
std::string changesDisagreement(const Rows& before, const Rows& after, const CRowFix& fix) {
    if (fix.changes.getSize() == 0) {
        return "a fix that changes no row";
    }
    std::vector<int> removedRows;
    std::vector<int> addedRows;
    for (const CRowChange& change : fix.changes) {
        const StoredRow row{change.type.str(), change.id, change.hidden};
        const bool remove = change.op == CRowChange::Op::Remove;
        const Rows& side = remove ? before : after;
        std::vector<int>& seen = remove ? removedRows : addedRows;
        if (remove && !addedRows.empty()) {
            return "a removed row after an added one";
        }
        if (change.row < 1 || change.row > static_cast<int>(side.size()) ||
            !sameRow(side[static_cast<size_t>(change.row) - 1], row) ||
            (!seen.empty() && seen.back() >= change.row)) {
            return std::string(remove ? "removed" : "added") + " row " +
                   std::to_string(change.row) + " " + rowText(row) +
                   " is not there or out of order";
        }
        seen.push_back(change.row);
    }
    Rows keptBefore = before;
    Rows keptAfter = after;
    for (auto at = removedRows.rbegin(); at != removedRows.rend(); ++at) {
        keptBefore.erase(keptBefore.begin() + (*at - 1));
    }
    for (auto at = addedRows.rbegin(); at != addedRows.rend(); ++at) {
        keptAfter.erase(keptAfter.begin() + (*at - 1));
    }
    return sameRows(keptBefore, keptAfter) ? "" : "the rows kept differ on the two sides";
}

// Empty when the unified diff takes `before` to `after`: each group's
// counts, each line's position (in the rows before the edit for a removed
// row, after it otherwise) and row, a row of context on each side of a
// group but at the ends of the rows, and the rows between groups unchanged.
std::string diffDisagreement(const Rows& before, const Rows& after, const std::string& diff) {
    std::istringstream lines(diff);
    std::string line;
    size_t oldAt = 0;
    size_t newAt = 0;
    bool more = static_cast<bool>(std::getline(lines, line));
    if (!more) {
        return "an empty diff";
    }
    while (more) {
        int oldStart = 0;
        int oldCount = 0;
        int newStart = 0;
        int newCount = 0;
        if (std::sscanf(line.c_str(), "@@ -%d,%d +%d,%d @@", &oldStart, &oldCount, &newStart,
                        &newCount) != 4) {
            return "not a group header: " + line;
        }
        const size_t oldFrom = static_cast<size_t>(oldStart - 1);
        const size_t newFrom = static_cast<size_t>(newStart - 1);
        if (oldFrom < oldAt || newFrom < newAt || oldFrom - oldAt != newFrom - newAt) {
            return "group " + line + " does not follow the rows before it";
        }
        for (; oldAt < oldFrom; ++oldAt, ++newAt) {
            if (newAt >= after.size() || !sameRow(before[oldAt], after[newAt])) {
                return "a row between groups changed: row " + std::to_string(oldAt + 1);
            }
        }
        std::string ops;
        int oldSeen = 0;
        int newSeen = 0;
        while ((more = static_cast<bool>(std::getline(lines, line))) && line.rfind("@@", 0) != 0) {
            const char op = line.empty() ? '?' : line[0];
            const size_t space = line.find(' ', 1);
            const int position = std::atoi(line.substr(1, space - 1).c_str());
            const std::string text = space == std::string::npos ? "" : line.substr(space + 1);
            const Rows& side = op == '-' ? before : after;
            const size_t expected = op == '-' ? oldAt : newAt;
            if ((op != ' ' && op != '-' && op != '+') || position != static_cast<int>(expected) + 1 ||
                expected >= side.size() || rowText(side[expected]) != text) {
                return "line \"" + line + "\" does not match the rows";
            }
            if (op == ' ' && (oldAt >= before.size() || !sameRow(before[oldAt], after[newAt]))) {
                return "context line \"" + line + "\" differs between the two sides";
            }
            oldAt += op != '+' ? 1 : 0;
            newAt += op != '-' ? 1 : 0;
            oldSeen += op != '+' ? 1 : 0;
            newSeen += op != '-' ? 1 : 0;
            ops += op;
        }
        if (oldSeen != oldCount || newSeen != newCount) {
            return "the counts of group @@ -" + std::to_string(oldStart) + " do not match its lines";
        }
        if (ops.find_first_not_of(' ') == std::string::npos) {
            return "a group without a change";
        }
        if ((ops.front() != ' ' && oldFrom > 0) || (ops.back() != ' ' && oldAt < before.size())) {
            return "a change without a row of context beside it";
        }
    }
    for (; oldAt < before.size(); ++oldAt, ++newAt) {
        if (newAt >= after.size() || !sameRow(before[oldAt], after[newAt])) {
            return "a row after the last group changed: row " + std::to_string(oldAt + 1);
        }
    }
    return newAt == after.size() ? "" : "rows after the last group were added";
}

// A finding with all it says, its fixes included.
std::string fullWords(const CRowFinding& finding) {
    std::string text = std::to_string(finding.row) + "-" + std::to_string(finding.endRow) + " " +
                       CRowFinding::severityName(finding.severity) + " " + finding.code.str() +
                       " " + CRowFinding::levelName(finding.level) + ": " + finding.message.str() +
                       " | hint " + finding.hint.str() + "\n";
    for (const CRowFix& fix : finding.fixes) {
        text += "  " + fix.summary.str() + " [" + CRowFix::kindName(fix.kind) + "] " +
                fix.consequence.str() + "\n" + fix.diff.str();
    }
    return text;
}

std::string allWords(const std::vector<CRowFinding>& findings) {
    std::string text;
    for (const CRowFinding& finding : findings) {
        text += fullWords(finding);
    }
    return text;
}

// ---------------------------------------------------------------------------
// The property

class FixPropertyTest : public testing::Test {
  protected:
    // The store is written once for every reading; its log kept beside it
    // makes that quick.
    void SetUp() override { m_model.exec("PRAGMA journal_mode=WAL"); }
    void TearDown() override { EXPECT_EQ(m_boxes.texts(), std::vector<std::string>()); }

    // Checks every fix of every finding of the rows, and what fixRows does
    // with them; counts the fixes.
    void checkRows(const Rows& rows, Level level);
    void checkFix(const Rows& rows, Level level, WholeReading& before, const CRowFinding& finding,
                  const CRowFix& fix);
    void checkFixRun(const Rows& rows, Level level);

    // The number of failures so far in the test.
    static int failures() {
        return testing::UnitTest::GetInstance()->current_test_info()->result()->total_part_count();
    }

    // The rows read as a whole, once for each rows met in a round.
    WholeReading& readingOf(const Rows& rows, Level level) {
        std::unique_ptr<WholeReading>& reading = m_readings[notation(rows)];
        if (!reading) {
            reading = std::make_unique<WholeReading>(m_model, rows, level);
        }
        return *reading;
    }

    // Rounds of rows that `write` gives, at each level in turn, up to the
    // third round that fails.
    template <class Write>
    void checkRounds(unsigned seed, int rounds, Write write) {
        std::mt19937 random(seed);
        int failedRounds = 0;
        for (int round = 0; round < rounds && failedRounds < 3; ++round) {
            const Rows rows = write(random);
            const Level level = round % 4 == 0   ? Level::Operation
                                : round % 4 == 1 ? Level::UnitProcedure
                                                 : Level::Both;
            SCOPED_TRACE("seed " + std::to_string(seed) + " round " + std::to_string(round) +
                         ", level " + CRowFinding::levelName(level) + ": " + notation(rows));
            const int failed = failures();
            m_readings.clear();
            checkRows(rows, level);
            failedRounds += failures() > failed ? 1 : 0;
        }
        // A property that held over rows with no fix held over nothing.
        if (failedRounds == 0) {
            EXPECT_GT(m_fixes, rounds);
        }
    }

    zrtest::ModelFixture m_model;
    zrtest::MessageBoxCapture m_boxes;
    std::map<std::string, std::unique_ptr<WholeReading>> m_readings;
    int m_fixes = 0;
};

void FixPropertyTest::checkRows(const Rows& rows, Level level) {
    const std::vector<CRowFinding> findings = zradvice::adviseRows(rows, level);
    WholeReading& before = readingOf(rows, level);
    // The findings are lint's and those of where the chart parts from the
    // rules, each of the level asked for.
    const std::vector<FindingKey> advised = keysOf(findings);
    std::vector<FindingKey> onlyAdvised;
    std::vector<FindingKey> onlyRead;
    std::set_difference(advised.begin(), advised.end(), before.findings().begin(),
                        before.findings().end(), std::back_inserter(onlyAdvised));
    std::set_difference(before.findings().begin(), before.findings().end(), advised.begin(),
                        advised.end(), std::back_inserter(onlyRead));
    ASSERT_TRUE(onlyAdvised.empty() && onlyRead.empty())
        << "only advised: " << keysText(onlyAdvised) << "\nonly read: " << keysText(onlyRead);
    for (const CRowFinding& finding : findings) {
        SCOPED_TRACE(fullWords(finding));
        ASSERT_LE(finding.fixes.getSize(), 3);
        ASSERT_EQ(finding.hint.str(),
                  finding.fixes.getSize() == 0 ? "" : finding.fixes[0].summary.str());
        for (int i = 1; i < finding.fixes.getSize(); ++i) {
            ASSERT_FALSE(finding.fixes[i].kind == CRowFix::Kind::KeepsChart &&
                         finding.fixes[i - 1].kind == CRowFix::Kind::ChangesChart)
                << "a fix that keeps the chart after one that changes it";
        }
        for (const CRowFix& fix : finding.fixes) {
            ++m_fixes;
            const int failed = failures();
            checkFix(rows, level, before, finding, fix);
            if (failures() > failed) {
                return;
            }
        }
    }
    checkFixRun(rows, level);
}

void FixPropertyTest::checkFix(const Rows& rows, Level level, WholeReading& before,
                               const CRowFinding& finding, const CRowFix& fix) {
    SCOPED_TRACE(fix.summary.str() + " [" + CRowFix::kindName(fix.kind) + "] " +
                 fix.consequence.str());
    const Rows after = zradvice::applyFix(rows, fix);
    SCOPED_TRACE("after: " + notation(after));
    Rows named;
    std::string why;
    ASSERT_TRUE(rowsBySummary(rows, fix.summary.str(), named, why)) << why;
    ASSERT_EQ(notation(named), notation(after)) << "the summary names another edit";
    ASSERT_EQ(changesDisagreement(rows, after, fix), "");
    ASSERT_EQ(diffDisagreement(rows, after, fix.diff.str()), "") << fix.diff.str();

    // (1) The finding is gone from its row; (2) no error or warning is new.
    WholeReading& read = readingOf(after, level);
    const std::vector<int> mapped = rowsAfter(rows, after, fix);
    const int at = mapped[static_cast<size_t>(finding.row - 1)];
    for (const FindingKey& left : read.findings()) {
        EXPECT_FALSE(std::get<0>(left) == finding.code.str() &&
                     levelsMeet(std::get<4>(left), finding.level) && std::get<1>(left) - 1 == at)
            << "the finding is still there: " << keyText(left);
    }
    std::vector<int> origin(after.size(), -1);
    for (size_t i = 0; i < mapped.size(); ++i) {
        if (mapped[i] >= 0) {
            origin[static_cast<size_t>(mapped[i])] = static_cast<int>(i);
        }
    }
    // A finding is matched by its row, as the edit moves it; one of an ID
    // used twice by that ID, whichever of its rows it names.
    using Counted = std::tuple<std::string, Level, long>;
    const auto counted = [&origin](const FindingKey& key, bool edited) {
        const int row = std::get<1>(key) - 1;
        return std::get<0>(key) == "duplicate-id"
                   ? Counted{std::get<0>(key), std::get<4>(key), std::get<5>(key)}
                   : Counted{std::get<0>(key), std::get<4>(key),
                             edited ? origin[static_cast<size_t>(row)] : row};
    };
    std::multiset<Counted> were;
    for (const FindingKey& was : before.findings()) {
        if (std::get<3>(was) != CRowFinding::Severity::Note) {
            were.insert(counted(was, false));
        }
    }
    for (const FindingKey& now : read.findings()) {
        if (std::get<3>(now) == CRowFinding::Severity::Note) {
            continue;
        }
        const Counted key = counted(now, true);
        const auto was = std::get<2>(key) < 0 ? were.end() : were.find(key);
        EXPECT_TRUE(was != were.end()) << "new: " << keyText(now);
        if (was != were.end()) {
            were.erase(was);
        }
    }

    // (3) The kind and what changes; (4) what the block lists gain and lose.
    const ChartChange change = chartChange(before, read);
    std::string changeWords;
    for (const std::string& one : change.named) {
        changeWords += one + "; ";
    }
    if (!change.gone.empty() || !change.added.empty()) {
        changeWords += "Or blocks whose skipping changed";
    }
    EXPECT_EQ(CRowFix::kindName(fix.kind),
              std::string(change.count() == 0 ? "keeps-chart" : "changes-chart"))
        << changeWords;
    EXPECT_EQ(fix.chartChangeCount, change.count()) << changeWords;
    // Every change is named, those of the chart's pairs and items in the
    // words above, those of the Or blocks by their rows.
    EXPECT_EQ(fix.chartChanges.getSize(), std::min(change.count(), 1000));
    std::multiset<std::string> pairsSaid;
    for (const std::string& one : texts(fix.chartChanges)) {
        if (one.rfind("the Or block at row ", 0) == 0) {
            EXPECT_TRUE(namesSkipChange(one, change)) << one << " is no change: " << changeWords;
        } else {
            pairsSaid.insert(one);
        }
    }
    if (change.count() <= 1000) {
        EXPECT_EQ(std::vector<std::string>(pairsSaid.begin(), pairsSaid.end()),
                  std::vector<std::string>(change.named.begin(), change.named.end()));
    } else {
        EXPECT_TRUE(std::includes(change.named.begin(), change.named.end(), pairsSaid.begin(),
                                  pairsSaid.end()));
    }
    const std::vector<std::string> gain = missingFrom(read.recorded(), before.recorded());
    const std::vector<std::string> lose = missingFrom(before.recorded(), read.recorded());
    std::vector<std::string> gainSaid = texts(fix.listsGain);
    std::vector<std::string> loseSaid = texts(fix.listsLose);
    std::sort(gainSaid.begin(), gainSaid.end());
    std::sort(loseSaid.begin(), loseSaid.end());
    EXPECT_EQ(gainSaid, gain);
    EXPECT_EQ(loseSaid, lose);
    std::string consequence = "keeps the chart";
    if (fix.chartChanges.getSize() > 0) {
        consequence = "changes the chart: " + fix.chartChanges[0].str() +
                      (fix.chartChangeCount > 1
                           ? " (and " + std::to_string(fix.chartChangeCount - 1) + " more)"
                           : "");
    }
    consequence += gain.empty() ? "" : "; the block lists gain " + listed(texts(fix.listsGain));
    consequence += lose.empty() ? "" : "; the block lists lose " + listed(texts(fix.listsLose));
    consequence += gain.empty() && lose.empty() ? "; the block lists stay as they are" : "";
    EXPECT_EQ(fix.consequence.str(), consequence);
}

void FixPropertyTest::checkFixRun(const Rows& rows, Level level) {
    const zradvice::FixRun run = zradvice::fixRows(rows, level, zradvice::FixOptions());
    EXPECT_FALSE(run.stoppedAtBound);
    std::vector<Rows> met{rows};
    for (const zradvice::AppliedFix& applied : run.applied) {
        EXPECT_EQ(applied.fix.kind, CRowFix::Kind::KeepsChart) << applied.fix.summary.str();
        EXPECT_NE(applied.finding.severity, CRowFinding::Severity::Note);
        const Rows next = zradvice::applyFix(met.back(), applied.fix);
        EXPECT_TRUE(std::none_of(met.begin(), met.end(),
                                 [&next](const Rows& one) { return sameRows(one, next); }))
            << "back to rows met before: " << notation(next);
        met.push_back(next);
    }
    EXPECT_EQ(notation(run.rows), notation(met.back()));
    const std::vector<CRowFinding> left = zradvice::adviseRows(run.rows, level);
    EXPECT_EQ(allWords(run.left), allWords(left));
    // It stopped for want of a fix that keeps the chart and leads to rows
    // not met before.
    for (const CRowFinding& finding : left) {
        for (const CRowFix& fix : finding.fixes) {
            if (finding.severity == CRowFinding::Severity::Note ||
                fix.kind != CRowFix::Kind::KeepsChart) {
                continue;
            }
            const Rows next = zradvice::applyFix(run.rows, fix);
            EXPECT_TRUE(std::any_of(met.begin(), met.end(),
                                    [&next](const Rows& one) { return sameRows(one, next); }))
                << "a fix was left: " << fullWords(finding);
        }
    }
}

TEST_F(FixPropertyTest, EveryFixDoesWhatItSaysOnRowsOfAnyOrder) {
    checkRounds(20250611, 700, [](std::mt19937& random) { return randomRows(random); });
}

TEST_F(FixPropertyTest, EveryFixDoesWhatItSaysOnRecipesWithSlips) {
    checkRounds(1868, 900, [](std::mt19937& random) {
        RecipeWriter writer(random);
        Rows rows = writer.write();
        slip(rows, random);
        return rows;
    });
}

// Parts alike but for their IDs are checked once and their verdicts reused.
TEST_F(FixPropertyTest, EveryFixDoesWhatItSaysOnRepeatedParts) {
    checkRounds(4242, 400, [](std::mt19937& random) {
        RecipeWriter writer(random);
        return repeatedParts(writer, random);
    });
}

}  // namespace
