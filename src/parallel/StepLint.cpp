// The findings of a step: each level's block list is built by the library's
// own builders, with a lint observer watching the rules they apply.
#include "parallel/StepLint.h"

#include <algorithm>
#include <memory>
#include <tuple>
#include <vector>

#include "parallel/LevelBuilds.h"
#include "parallel/LintObserver.h"

namespace {

using zrparallel::RecipeRows;

bool includes(CRowFinding::Level level, CRowFinding::Level part) {
    return (static_cast<int>(level) & static_cast<int>(part)) != 0;
}

std::vector<CRowFinding> levelFindings(long stepID, const std::shared_ptr<const RecipeRows>& rows,
                                       CRowFinding::Level level) {
    zrparallel::BlockList list;
    if (level == CRowFinding::Level::Operation) {
        zrparallel::LintObserver observer(*rows, level, zrparallel::kOperationLevel);
        zrparallel::buildOperationBlocks(stepID, rows, list, &observer);
        return observer.findings();
    }
    zrparallel::LintObserver observer(*rows, level, zrparallel::kUnitProcedureLevel);
    zrparallel::buildUnitProcedureBlocks(rows, list, &observer);
    return observer.findings();
}

auto orderOf(const CRowFinding& finding) {
    return std::make_tuple(finding.row, finding.endRow, static_cast<int>(finding.severity),
                           finding.code.str(), finding.message.str(),
                           static_cast<int>(finding.level));
}

bool sameButLevel(const CRowFinding& a, const CRowFinding& b) {
    return a.row == b.row && a.endRow == b.endRow && a.code == b.code && a.message == b.message &&
           a.hint == b.hint;
}

// Row order; a finding that both levels give alike stands once, as `Both`.
std::vector<CRowFinding> inRowOrder(std::vector<CRowFinding> all) {
    std::stable_sort(all.begin(), all.end(), [](const CRowFinding& a, const CRowFinding& b) {
        return orderOf(a) < orderOf(b);
    });
    std::vector<CRowFinding> merged;
    for (CRowFinding& finding : all) {
        if (!merged.empty() && sameButLevel(merged.back(), finding) &&
            merged.back().level != finding.level) {
            merged.back().level = CRowFinding::Level::Both;
            continue;
        }
        merged.push_back(std::move(finding));
    }
    return merged;
}

}  // namespace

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
            all.insert(all.end(), found.begin(), found.end());
        }
    }
    // The array grows by a fixed step; room made at once keeps appending
    // many findings linear.
    const std::vector<CRowFinding> ordered = inRowOrder(std::move(all));
    Array<CRowFinding> grown(findings.getSize() + static_cast<int>(ordered.size()));
    for (int i = 0; i < findings.getSize(); ++i) {
        grown.add(findings[i]);
    }
    for (const CRowFinding& finding : ordered) {
        grown.add(finding);
    }
    findings = std::move(grown);
    return true;
}
