// SPDX-License-Identifier: Apache-2.0
// The findings of a step: each level's block list is built by the library's
// own builders, with a lint observer watching the rules they apply.
#include "parallel/StepLint.h"

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <memory>
#include <tuple>
#include <vector>

#include "parallel/LevelBuilds.h"
#include "parallel/LintObserver.h"
#include "parallel/RowsLint.h"

namespace {

using zrparallel::RecipeRows;

bool includes(CRowFinding::Level level, CRowFinding::Level part) {
    return (static_cast<int>(level) & static_cast<int>(part)) != 0;
}

// The operation level's findings. The nested passes share the first read,
// as the build's own do, unless the step changed under them: then the build
// is watched again with each nested pass reading for itself.
std::vector<CRowFinding> operationFindings(long stepID,
                                           const std::shared_ptr<const RecipeRows>& rows) {
    const CRowFinding::Level level = CRowFinding::Level::Operation;
    {
        zrparallel::BlockList list;
        zrparallel::LintObserver observer(*rows, level, zrparallel::kOperationLevel);
        if (zrparallel::buildOperationBlocksOnFirstRead(stepID, rows, list, &observer)) {
            return observer.takeFindings();
        }
    }
    zrparallel::BlockList list;
    zrparallel::LintObserver observer(*rows, level, zrparallel::kOperationLevel);
    zrparallel::buildOperationBlocks(stepID, rows, list, &observer);
    return observer.takeFindings();
}

std::vector<CRowFinding> levelFindings(long stepID, const std::shared_ptr<const RecipeRows>& rows,
                                       CRowFinding::Level level) {
    if (level == CRowFinding::Level::Operation) {
        return operationFindings(stepID, rows);
    }
    zrparallel::BlockList list;
    zrparallel::LintObserver observer(*rows, level, zrparallel::kUnitProcedureLevel);
    zrparallel::buildUnitProcedureBlocks(rows, list, &observer);
    return observer.takeFindings();
}

// Row, span end, severity, code, message, level; the texts compared in place.
bool comesBefore(const CRowFinding& a, const CRowFinding& b) {
    const auto numbers = [](const CRowFinding& finding) {
        return std::make_tuple(finding.row, finding.endRow, static_cast<int>(finding.severity));
    };
    if (numbers(a) != numbers(b)) {
        return numbers(a) < numbers(b);
    }
    if (const int code = a.code.str().compare(b.code.str()); code != 0) {
        return code < 0;
    }
    if (const int message = a.message.str().compare(b.message.str()); message != 0) {
        return message < 0;
    }
    return static_cast<int>(a.level) < static_cast<int>(b.level);
}

bool sameButLevel(const CRowFinding& a, const CRowFinding& b) {
    return a.row == b.row && a.endRow == b.endRow && a.code == b.code && a.message == b.message &&
           a.hint == b.hint;
}

// The findings sorted as `comesBefore` orders them, equal ones as they came.
std::vector<CRowFinding> sortedFindings(std::vector<CRowFinding> all) {
    // The order is settled on positions, so that each finding moves once.
    std::vector<size_t> order(all.size());
    for (size_t i = 0; i < order.size(); ++i) {
        order[i] = i;
    }
    std::stable_sort(order.begin(), order.end(),
                     [&all](size_t a, size_t b) { return comesBefore(all[a], all[b]); });
    std::vector<CRowFinding> sorted;
    sorted.reserve(all.size());
    for (const size_t index : order) {
        sorted.push_back(std::move(all[index]));
    }
    return sorted;
}

}  // namespace

std::vector<CRowFinding> zrparallel::inRowOrder(std::vector<CRowFinding> all) {
    // The builds mostly find in row order already: then no sort is needed.
    if (!std::is_sorted(all.begin(), all.end(), comesBefore)) {
        all = sortedFindings(std::move(all));
    }
    // Merged in place: each finding kept moves at most once, to close the gap.
    size_t kept = 0;
    for (CRowFinding& finding : all) {
        if (kept > 0 && sameButLevel(all[kept - 1], finding) &&
            all[kept - 1].level != finding.level) {
            all[kept - 1].level = CRowFinding::Level::Both;
            continue;
        }
        if (&all[kept] != &finding) {
            all[kept] = std::move(finding);
        }
        ++kept;
    }
    all.erase(all.begin() + static_cast<std::ptrdiff_t>(kept), all.end());
    return all;
}

namespace {

// Hands every event of a build to two observers, the lint observer first.
class BothObservers : public zrparallel::PassObserver {
  public:
    BothObservers(zrparallel::PassObserver& first, zrparallel::PassObserver* second)
        : m_first(first), m_second(second) {}
    void passBegan(const RecipeRows& rows, int rowCount) override {
        m_first.passBegan(rows, rowCount);
        if (m_second != nullptr) {
            m_second->passBegan(rows, rowCount);
        }
    }
    void passEnded() override {
        m_first.passEnded();
        if (m_second != nullptr) {
            m_second->passEnded();
        }
    }
    void ruleApplied(const zrparallel::RuleApplied& applied) override {
        m_first.ruleApplied(applied);
        if (m_second != nullptr) {
            m_second->ruleApplied(applied);
        }
    }
    void seriesClosed(int itemIndex) override {
        m_first.seriesClosed(itemIndex);
        if (m_second != nullptr) {
            m_second->seriesClosed(itemIndex);
        }
    }

  private:
    zrparallel::PassObserver& m_first;
    zrparallel::PassObserver* m_second;
};

}  // namespace

std::vector<CRowFinding> zrparallel::lintLevelOfRows(const std::shared_ptr<const RecipeRows>& rows,
                                                     CRowFinding::Level level, BlockList& list,
                                                     PassObserver* also) {
    const bool operations = level == CRowFinding::Level::Operation;
    zrparallel::LintObserver observer(
        *rows, level, operations ? zrparallel::kOperationLevel : zrparallel::kUnitProcedureLevel);
    BothObservers both(observer, also);
    if (operations) {
        zrparallel::buildOperationBlocksOfRows(rows, list, &both);
    } else {
        zrparallel::buildUnitProcedureBlocks(rows, list, &both);
    }
    return observer.takeFindings();
}

bool CStepLint::lintStep(long stepID, CRowFinding::Level level, Array<CRowFinding>& findings) {
    if (!includes(level, CRowFinding::Level::Both)) {
        return false;
    }
    bool readOK = false;
    const std::shared_ptr<const RecipeRows> rows = RecipeRows::readWithTypes(stepID, readOK);
    if (!readOK) {
        return false;
    }
    std::vector<CRowFinding> all;
    for (const CRowFinding::Level part :
         {CRowFinding::Level::Operation, CRowFinding::Level::UnitProcedure}) {
        if (includes(level, part)) {
            std::vector<CRowFinding> found = levelFindings(stepID, rows, part);
            if (all.empty()) {
                all = std::move(found);
            } else {
                all.insert(all.end(), std::make_move_iterator(found.begin()),
                           std::make_move_iterator(found.end()));
            }
        }
    }
    zrparallel::appendFindings(findings, zrparallel::inRowOrder(std::move(all)));
    return true;
}

void zrparallel::appendFindings(Array<CRowFinding>& findings, std::vector<CRowFinding> more) {
    Array<CRowFinding> grown(findings.getSize() + static_cast<int>(more.size()));
    const CRowFinding empty;
    for (int i = 0; i < findings.getSize(); ++i) {
        grown.add(empty);
        grown[i] = std::move(findings[i]);
    }
    for (CRowFinding& finding : more) {
        grown.add(empty);
        grown[grown.getSize() - 1] = std::move(finding);
    }
    findings = std::move(grown);
}
