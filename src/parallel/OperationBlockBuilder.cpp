// The operation-level block list: one forward walk over the rows, with a
// nested pass for every block that starts right after an operation.
//
// A nested pass reads the rows again and shares the row index and the
// finished flag of the pass that starts it, which goes on where the nested
// pass ended. The passes are kept on a stack of their own rather than on the
// call stack, so a recipe nested thousands of blocks deep builds on a small
// thread stack. Reads that give the same rows as the pass below share one
// copy of them, which keeps deep nesting from holding one copy per pass.
#include <memory>
#include <utility>
#include <vector>

#include "parallel/BlockPass.h"
#include "parallel/LevelBuilds.h"
#include "parallel/SharedParallelBlockStructure.h"

using zrparallel::BlockPass;
using zrparallel::RecipeRows;

namespace {

// Runs the pass over `rows` and every pass nested in it until the pass ends,
// adding the blocks they close to `list`; the observer, if any, hears of
// each pass as it begins and ends.
void runPasses(long stepID, std::shared_ptr<const RecipeRows> rows, bool endsAtFirstEndParallel,
               const zrparallel::WalkPosition& walk, zrparallel::BlockList& list,
               zrparallel::PassObserver* observer = nullptr) {
    std::vector<BlockPass> passes;
    auto begin = [&](std::shared_ptr<const RecipeRows> passRows, bool endsAtFirst) {
        if (observer != nullptr) {
            observer->passBegan(*passRows, walk.rowCount);
        }
        passes.emplace_back(std::move(passRows), endsAtFirst, observer);
    };
    begin(std::move(rows), endsAtFirstEndParallel);
    while (!passes.empty()) {
        if (passes.back().walkRows(zrparallel::kOperationLevel, walk, list) ==
            BlockPass::Outcome::NestedBlockAhead) {
            begin(RecipeRows::readAgain(stepID, passes.back().rows()), true);
        } else {
            passes.pop_back();
            if (observer != nullptr) {
                observer->passEnded();
            }
        }
    }
}

}  // namespace

CSharedParallelBlockStructure::CSharedParallelBlockStructure(long stepID) {
    buildParallelBlockList(stepID);
}

void zrparallel::buildOperationBlocks(long stepID, std::shared_ptr<const RecipeRows> rows,
                                      BlockList& list, PassObserver* observer) {
    makeRoomForBlocks(list, *rows, 0);
    int rowIndex = 0;
    bool finished = false;
    const WalkPosition walk{rows->size(), rowIndex, finished};
    runPasses(stepID, std::move(rows), false, walk, list, observer);
}

void CSharedParallelBlockStructure::buildParallelBlockList(long stepID) {
    removeParallelBlockList();
    zrparallel::buildOperationBlocks(stepID, RecipeRows::read(stepID), m_parallelBlockList,
                                     nullptr);
}

void CSharedParallelBlockStructure::buildParallelBlock(long stepID, int rowCount, int& rowIndex,
                                                       bool& finished) {
    const zrparallel::WalkPosition walk{rowCount, rowIndex, finished};
    runPasses(stepID, RecipeRows::read(stepID), true, walk, m_parallelBlockList);
}
