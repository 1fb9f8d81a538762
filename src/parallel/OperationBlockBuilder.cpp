// SPDX-License-Identifier: Apache-2.0
// The operation-level block list: one forward walk over the rows, with a
// nested pass for every block that starts right after an operation.
//
// A nested pass reads the rows again and shares the row index and the
// finished flag of the pass that starts it, which goes on where the nested
// pass ended. The passes are kept on a stack of their own rather than on the
// call stack, so a recipe nested thousands of blocks deep builds on a small
// thread stack. Reads that give the same rows as the pass below share one
// copy of them, which keeps deep nesting from holding one copy per pass.
//
// Asking the data library whether the step changed costs a look at the
// store, which for a recipe nested thousands of blocks deep would cost more
// than the walk itself. So when the data library can tell, the nested passes
// first take the rows of the pass that starts them, and the library is asked
// once, when the passes are over, whether the step changed since the first
// read: if it did not, a read at every nested pass would have given those
// same rows, and the blocks are those that reading at every pass gives.
#include <memory>
#include <utility>
#include <vector>

#include "parallel/BlockListIndex.h"
#include "parallel/BlockPass.h"
#include "parallel/LevelBuilds.h"
#include "parallel/SharedParallelBlockStructure.h"

using zrparallel::BlockPass;
using zrparallel::RecipeRows;

namespace {

// How the nested passes of one run come by the rows they walk.
enum class NestedReads {
    // Each nested pass asks the data library whether the step changed since
    // the read of the pass below it, and reads the rows again if it did.
    AskEachPass,
    // Each nested pass walks the rows of the pass below it; the caller asks
    // whether the step changed once the run is over.
    ShareFirstRead,
};

// Runs the pass over `rows` and every pass nested in it until the pass ends,
// adding the blocks they close to `list`; the observer, if any, hears of
// each pass as it begins and ends. True when a nested pass began.
bool runPasses(long stepID, std::shared_ptr<const RecipeRows> rows, bool endsAtFirstEndParallel,
               NestedReads reads, const zrparallel::WalkPosition& walk, zrparallel::BlockList& list,
               zrparallel::PassObserver* observer) {
    std::vector<BlockPass> passes;
    auto begin = [&](std::shared_ptr<const RecipeRows> passRows, bool endsAtFirst) {
        if (observer != nullptr) {
            observer->passBegan(*passRows, walk.rowCount);
        }
        passes.emplace_back(std::move(passRows), endsAtFirst, observer);
    };
    begin(std::move(rows), endsAtFirstEndParallel);
    bool nested = false;
    while (!passes.empty()) {
        if (passes.back().walkRows(zrparallel::kOperationLevel, walk, list) ==
            BlockPass::Outcome::NestedBlockAhead) {
            nested = true;
            const std::shared_ptr<const RecipeRows>& below = passes.back().rows();
            begin(reads == NestedReads::AskEachPass ? RecipeRows::readAgain(stepID, below) : below,
                  true);
        } else {
            passes.pop_back();
            if (observer != nullptr) {
                observer->passEnded();
            }
        }
    }
    return nested;
}

// Runs the passes from the row index on, every nested pass sharing `rows`;
// true when the blocks they added stand for the step's: when no nested pass
// began, or when the step did not change since `rows` were read.
bool runOnFirstRead(long stepID, const std::shared_ptr<const RecipeRows>& rows,
                    bool endsAtFirstEndParallel, const zrparallel::WalkPosition& walk,
                    zrparallel::BlockList& list, zrparallel::PassObserver* observer) {
    return !runPasses(stepID, rows, endsAtFirstEndParallel, NestedReads::ShareFirstRead, walk, list,
                      observer) ||
           rows->stillCurrent(stepID);
}

// Runs the passes from the row index on, as the row rules and nested reads
// give them (see the head of this file). When the step changed while the
// passes shared the first read, the blocks they added are taken back and the
// passes run again from where they began, each nested pass asking for
// itself: as if the first nested pass had begun only after the change. An
// observer hears each pass as it runs, so the passes it watches ask at once.
void buildFrom(long stepID, std::shared_ptr<const RecipeRows> rows, bool endsAtFirstEndParallel,
               const zrparallel::WalkPosition& walk, zrparallel::BlockList& list,
               zrparallel::PassObserver* observer) {
    if (observer == nullptr && rows->hasToken()) {
        const int blocksBefore = list.getSize();
        const int rowIndexBefore = walk.rowIndex;
        const bool finishedBefore = walk.finished;
        if (runOnFirstRead(stepID, rows, endsAtFirstEndParallel, walk, list, nullptr)) {
            return;
        }
        while (list.getSize() > blocksBefore) {
            list.removeAt(list.getSize() - 1);
        }
        walk.rowIndex = rowIndexBefore;
        walk.finished = finishedBefore;
    }
    runPasses(stepID, std::move(rows), endsAtFirstEndParallel, NestedReads::AskEachPass, walk, list,
              observer);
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
    buildFrom(stepID, std::move(rows), false, walk, list, observer);
}

bool zrparallel::buildOperationBlocksOnFirstRead(long stepID,
                                                 const std::shared_ptr<const RecipeRows>& rows,
                                                 BlockList& list, PassObserver* observer) {
    if (!rows->hasToken()) {
        return false;
    }
    makeRoomForBlocks(list, *rows, 0);
    int rowIndex = 0;
    bool finished = false;
    const WalkPosition walk{rows->size(), rowIndex, finished};
    return runOnFirstRead(stepID, rows, false, walk, list, observer);
}

void zrparallel::buildOperationBlocksOfRows(const std::shared_ptr<const RecipeRows>& rows,
                                            BlockList& list, PassObserver* observer) {
    makeRoomForBlocks(list, *rows, 0);
    int rowIndex = 0;
    bool finished = false;
    const WalkPosition walk{rows->size(), rowIndex, finished};
    runPasses(-1, rows, false, NestedReads::ShareFirstRead, walk, list, observer);
}

void CSharedParallelBlockStructure::buildParallelBlockList(long stepID) {
    removeParallelBlockList();
    zrparallel::buildOperationBlocks(stepID, RecipeRows::read(stepID), m_parallelBlockList,
                                     nullptr);
}

void CSharedParallelBlockStructure::buildParallelBlock(long stepID, int rowCount, int& rowIndex,
                                                       bool& finished) {
    m_operationIndex.reset();
    const zrparallel::WalkPosition walk{rowCount, rowIndex, finished};
    buildFrom(stepID, RecipeRows::read(stepID), true, walk, m_parallelBlockList, nullptr);
}

void CSharedParallelBlockStructure::buildFromRead(const zrdataio::StepSnapshot& rows) {
    removeParallelBlockList();
    removeUpParallelBlockList();
    const std::shared_ptr<const zrparallel::RecipeRows> recipe =
        zrparallel::RecipeRows::ofRead(rows, false);
    zrparallel::buildOperationBlocksOfRows(recipe, m_parallelBlockList, nullptr);
    zrparallel::buildUnitProcedureBlocks(recipe, m_upParallelBlockList, nullptr);
}
