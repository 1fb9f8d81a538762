// SPDX-License-Identifier: Apache-2.0
// Random text recipes through both block builders and every query. The rows
// come from a backend of the fuzzer's own, so no input touches a file. Any
// message box aborts: the builders and queries keep every index in range.
// The operation-level and unit-procedure-level lists are also checked
// against a plain recursive reading of the row rules, read for read.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "LintAgreement.h"
#include "dataio/Backend.h"
#include "mfc/MessageBox.h"
#include "parallel/SharedParallelBlockStructure.h"
#include "parallel/StepLint.h"

namespace {

using Series = Array<long>;
using Block = Array<Series>;
using BlockList = Array<Block>;
using Rows = Array<CDataExchangeTextRecipe>;

// The only step the backend serves; a read of any other step fails.
constexpr long kStep = 3;
// Caps the cost of one input: checkDirectPasses starts a pass at each row index and each pass
// reads all the rows again, so the work grows at least with the square of the row count.
constexpr size_t kMaxRows = 160;

// Indexed by the low three bits of a selector byte, 0 to 6; the value 7 picks from kUnknownTypes
// instead.
const char* const kTypeNames[] = {"Start Parallel", "End Parallel", "Series",        "Start Or",
                                  "End Or",         "Operation",    "Unit Procedure"};
const char* const kUnknownTypes[] = {"", "Comment", "Start  Parallel", "Operations"};

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}

// Serves the rows of one step. With `changing` set, every read after the
// first gives the rows with some hidden flags flipped, as if the recipe were
// edited between the reads of one build.
class FuzzBackend final : public zrdataio::Backend {
  public:
    std::vector<CDataExchangeTextRecipe> rows;
    // Has the same length, IDs and types as `rows`, so an index or row count taken from one read
    // stays in range in the next.
    std::vector<CDataExchangeTextRecipe> changedRows;
    bool changing = false;
    // Counts successful reads only. Setting it back to 0 makes the next read the first again, so
    // two builders can be served the same sequence of rows.
    int reads = 0;

    // Rows are appended to `out`, so the caller passes an empty array. Only the step is looked at;
    // the other two selecting arguments are ignored.
    bool getAllRecipeData(long stepID, long, const CString&, Rows& out) override {
        if (stepID != kStep) {
            return false;
        }
        const std::vector<CDataExchangeTextRecipe>& served =
            changing && reads > 0 ? changedRows : rows;
        ++reads;
        for (const CDataExchangeTextRecipe& row : served) {
            out.add(row);
        }
        return true;
    }
    bool getDescription(long, long, const CString&, CString&, CString&, long&, long&) override {
        return false;
    }
    bool getRecipeSequenceNumber(long, long, const CString&, long&) override { return false; }
    bool isOperationAvailableOnTextRecipe(long, long, bool&) override { return false; }
    bool isUnitProcedureAvailableOnTextRecipe(long, long, bool&) override { return false; }
    bool getIsBreakpoint(long, long, const CString&, bool&) override { return false; }
    bool getAllVariableDataForState(long, Array<CDataExchangeVariableSignature>&) override {
        return false;
    }
    bool getAllVariableInitialValuesForState(long, Array<CDataExchangeVariableValues>&) override {
        return false;
    }
    bool openScaleInvariantSet(bool, long) override { return false; }
    bool getScaleInvariantSet(bool, long, Array<long>&) override { return false; }
    bool isScaleInvariant(bool, long, long) override { return false; }
    bool isScaleInvariantSetEmpty(bool) override { return false; }
    bool updateScaleInvariantSet(bool, long, const Array<long>&, const Array<CString>&) override {
        return false;
    }
    bool getEquipmentName(unsigned long, CString&) override { return false; }
    bool getEquipmentID(const CString&, unsigned long&) override { return false; }
    bool getEqStateName(unsigned long, CString&) override { return false; }
};

char otherCase(char ch) {
    if (ch >= 'a' && ch <= 'z') {
        return static_cast<char>(ch - 'a' + 'A');
    }
    if (ch >= 'A' && ch <= 'Z') {
        return static_cast<char>(ch - 'A' + 'a');
    }
    return ch;
}

// A row type from two bytes: one of the seven names with its letters in a
// random case, or a type that is none of them.
CString typeFrom(uint8_t selector, uint8_t caseBits) {
    // Selector 0x0F, for example, has 7 in its low bits and 1 in the next two, which gives
    // "Comment".
    if ((selector & 7) == 7) {
        return kUnknownTypes[(selector >> 3) & 3];
    }
    CString type = kTypeNames[selector & 7];
    for (int i = 0; i < type.GetLength(); ++i) {
        // The eight case bits repeat every eight letters: with caseBits 0x01, letters 0 and 8
        // change and "Start Parallel" becomes "start PaRallel".
        if ((caseBits >> (i % 8)) & 1) {
            type.SetAt(i, otherCase(type[i]));
        }
    }
    return type;
}

CDataExchangeTextRecipe rowOf(long id, const CString& type, bool hidden) {
    return CDataExchangeTextRecipe(id, type, kStep, hidden, 0, "", -1, -1, 0, "", "all");
}

// Ignores case, so the names that typeFrom respells still count as row types, while a name with
// other spacing does not.
bool typeIs(const CDataExchangeTextRecipe& row, const char* name) {
    return row.getType().CompareNoCase(name) == 0;
}

// The row rules read plainly, with a nested block right after an operation
// built by a recursive call that reads the rows again.
class ReferenceBuilder {
  public:
    ReferenceBuilder(zrdataio::Backend& backend, bool unitProcedures)
        : m_backend(backend), m_unitProcedures(unitProcedures) {}

    // Blocks are appended when they end, so a nested block comes before the one around it.
    BlockList list;

    void buildList() {
        Rows rows = read();
        int index = 0;
        bool finished = false;
        pass(rows, rows.getSize(), index, finished, false);
    }

    // Reads before it checks the range, so a start at rowCount costs a read but leaves index and
    // finished as they were. The count comes from the caller's earlier read, which holds because
    // all reads give equally many rows.
    void buildParallelBlock(int rowCount, int& index, bool& finished) {
        Rows rows = read();
        if (index < rowCount) {
            pass(rows, rowCount, index, finished, true);
        }
    }

  private:
    Rows read() {
        Rows rows;
        m_backend.getAllRecipeData(kStep, -1, "all", rows);
        return rows;
    }

    // At unit-procedure level a following "Start Parallel" does not end the series, so pass makes
    // no recursive call there and the whole list takes one read.
    bool endsSeries(const CDataExchangeTextRecipe& next) const {
        return typeIs(next, "Series") || typeIs(next, "End Parallel") || typeIs(next, "End Or") ||
               (!m_unitProcedures && typeIs(next, "Start Parallel"));
    }

    // Walks the rows from `i`, which nested passes share and advance, so the caller resumes after
    // what they consumed. For Start Parallel, Series, Operation 1, Start Parallel, Series,
    // Operation 2, End Parallel, Series, Operation 3, End Parallel, the operation-level list is
    // {{2}} and then {{1},{3}}. `finished` is only ever set to true here and never steers the
    // walk.
    void pass(const Rows& rows, int rowCount, int& i, bool& finished, bool nested) {
        const char* itemType = m_unitProcedures ? "Unit Procedure" : "Operation";
        int open = 0;
        Block block;
        Series series;
        bool seriesOpen = false;
        while (i < rowCount) {
            const CDataExchangeTextRecipe& row = rows[i];
            const int p = i++;
            if (row.isHidden()) {
                continue;
            }
            if (typeIs(row, "Start Parallel")) {
                ++open;
                // A start met within the same pass, not right after an operation, drops the series
                // gathered so far instead of nesting.
                block = Block();
            } else if (typeIs(row, "End Parallel") && open >= 1) {
                // The block is not cleared after it is added. With two starts open in an outer
                // pass, two ends in a row therefore add the same block twice.
                list.add(block);
                if (--open == 0) {
                    finished = true;
                }
                // A nested pass returns at its first matched end, even if it has more starts open;
                // the caller reads the remaining rows with its own open count and its own copy of
                // the rows.
                if (nested) {
                    return;
                }
            } else if ((typeIs(row, "Series") || typeIs(row, "Start Or")) && open >= 1) {
                series = Series();
                seriesOpen = true;
            } else if (typeIs(row, itemType) && open >= 1 && seriesOpen) {
                series.add(row.getID());
                // An item on the very last row joins the series, but the series never reaches a
                // block because no row follows to end it.
                if (p + 1 == rowCount) {
                    finished = true;
                    continue;
                }
                int q = p + 1;
                // Hidden rows do not separate an item from what ends its series. If only hidden
                // rows remain, q reaches rowCount and the series is not added.
                while (q < rowCount && rows[q].isHidden()) {
                    ++q;
                }
                if (q < rowCount && endsSeries(rows[q])) {
                    // Added before the recursive call, so the outer block keeps this series while
                    // the nested pass fills a block of its own.
                    block.add(series);
                    seriesOpen = false;
                    if (typeIs(rows[q], "Start Parallel")) {
                        buildParallelBlock(rowCount, i, finished);
                    }
                }
            }
        }
    }

    zrdataio::Backend& m_backend;
    bool m_unitProcedures;
};

bool sameLists(const BlockList& a, const BlockList& b) {
    if (a.getSize() != b.getSize()) {
        return false;
    }
    for (int k = 0; k < a.getSize(); ++k) {
        if (a[k].getSize() != b[k].getSize()) {
            return false;
        }
        for (int s = 0; s < a[k].getSize(); ++s) {
            if (a[k][s].getSize() != b[k][s].getSize()) {
                return false;
            }
            for (int i = 0; i < a[k][s].getSize(); ++i) {
                if (a[k][s][i] != b[k][s][i]) {
                    return false;
                }
            }
        }
    }
    return true;
}

// Every query, for one ID and one block ID; answers that must agree do.
void askEverything(CSharedParallelBlockStructure& structure, long id, long blockID) {
    structure.isFirstOperationInFirstSeries(id);
    structure.isFirstUpInFirstSeries(id);
    if (structure.isFirstOpInNonFirstSeries(id) != structure.isFirstItemInNonFirstSeries(id)) {
        fail("the two non-first-series predicates disagree");
    }
    structure.isFirstUpInNonFirstSeries(id);
    // Checked in one direction only: row IDs run from -1 to 14, so a previous ID of 0 may be a
    // real operation as well as the answer for none.
    const bool later = structure.isNonFirstOpInSeries(id);
    const long previous = structure.getPrevOpIDInSeries(id);
    if (!later && previous != 0) {
        fail("a previous operation for an operation that follows none");
    }
    Series series;
    int position = -1;
    const bool inList = structure.isOperationInParallelBlock(id);
    if (structure.getSeries(id, series, position) != inList) {
        fail("getSeries and isOperationInParallelBlock disagree");
    }
    // Stays empty when the ID is in no block, so the set queries below are also tried on empty
    // blocks.
    Block block;
    if (structure.getParallelBlock(id, block) != inList ||
        structure.isInParallelBlock(id, block) != inList) {
        fail("getParallelBlock and isOperationInParallelBlock disagree");
    }
    Block upBlock;
    if (structure.getUpParallelBlock(id, upBlock) != structure.isUpInParallelBlock(id)) {
        fail("getUpParallelBlock and isUpInParallelBlock disagree");
    }
    Series set;
    structure.getAllParallelSet(block, set);
    structure.getParallelOperationSet(block, set);
    structure.getParallelUpSet(upBlock, set);
    structure.getParallelOperationSet(kStep, blockID, set);
    structure.getParallelUpSet(kStep, blockID, set);
    long found = -1;
    structure.getParallelBlockID(kStep, id, found);
    structure.getUpParallelBlockID(kStep, id, found);
    structure.isInParallelBlock(kStep, id, blockID);
    structure.getParallelOperationSet(set, kStep, id);
    structure.getParallelUpSet(set, kStep, id);
    structure.areTwoOperationsInParallel(blockID, id, series);
    structure.isParallelBlockInStep(kStep);
}

// The lint of the rows at both levels never fails on rows that can be read,
// and, while every read gives the same rows, keeps its promise against the
// lists built from them.
void checkLint(FuzzBackend& backend, const CSharedParallelBlockStructure& structure) {
    Array<CRowFinding> findings;
    // Makes the lint's first read serve the unflipped rows, as the first build's did.
    backend.reads = 0;
    if (!CStepLint::lintStep(kStep, CRowFinding::Level::Both, findings)) {
        fail("lint could not read rows that the builds read");
    }
    // With flags flipping between reads, the findings and the lists may rest on different rows, so
    // only the success of the lint can be checked.
    if (backend.changing) {
        return;
    }
    Rows rows;
    backend.getAllRecipeData(kStep, -1, "all", rows);
    if (!zrtest::lintDisagreement(rows, false, structure.m_parallelBlockList, findings).empty() ||
        !zrtest::lintDisagreement(rows, true, structure.m_upParallelBlockList, findings).empty()) {
        fail("lint findings disagree with the built lists");
    }
}

void checkDirectPasses(FuzzBackend& backend, int rowCount) {
    // Includes start == rowCount, where no row is left to read.
    for (int start = 0; start <= rowCount; ++start) {
        CSharedParallelBlockStructure structure;
        int index = start;
        // Odd starts begin with finished already true, so the comparison also shows whether a pass
        // leaves the flag alone when it finds no end.
        bool finished = (start & 1) != 0;
        backend.reads = 0;
        structure.buildParallelBlock(kStep, rowCount, index, finished);

        ReferenceBuilder reference(backend, false);
        int referenceIndex = start;
        bool referenceFinished = (start & 1) != 0;
        backend.reads = 0;
        reference.buildParallelBlock(rowCount, referenceIndex, referenceFinished);
        if (!sameLists(structure.m_parallelBlockList, reference.list) || index != referenceIndex ||
            finished != referenceFinished) {
            fail("a direct pass differs from the recursive rules");
        }
    }
}

}  // namespace

// libFuzzer calls this once before the first input, so the handler stays in place for the whole
// run.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    AfxSetMessageBoxHandler([](const char* text, UINT) -> int {
        std::fprintf(stderr, "message box: %s\n", text);
        std::abort();
    });
    return 0;
}

// Byte 0 chooses whether reads change; then each row takes three bytes: type selector, case bits,
// and ID with flags. Eight bytes give (8 - 1) / 3 = 2 rows and leave the last byte unused.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Without this, data[0] would be read out of bounds and size - 1 would wrap round.
    if (size < 1) {
        return 0;
    }
    FuzzBackend backend;
    backend.changing = (data[0] & 1) != 0;
    const size_t rowCount = std::min((size - 1) / 3, kMaxRows);
    for (size_t r = 0; r < rowCount; ++r) {
        const uint8_t* bytes = data + 1 + 3 * r;
        const CString type = typeFrom(bytes[0], bytes[1]);
        // Sixteen possible IDs make duplicates common. For example, 0xC5 gives ID 4, hidden, with
        // the flip bit set, so the row is visible in changedRows.
        const long id = static_cast<long>(bytes[2] & 15) - 1;
        const bool hidden = (bytes[2] & 0x80) != 0;
        backend.rows.push_back(rowOf(id, type, hidden));
        const bool flip = (bytes[2] & 0x40) != 0;
        backend.changedRows.push_back(rowOf(id, type, hidden != flip));
    }
    // The backend lives on this call's stack, so the previous one must be put back before
    // returning.
    zrdataio::Backend* previous = zrdataio::installBackend(&backend);

    CSharedParallelBlockStructure structure(kStep);
    structure.buildUpParallelBlockList(kStep);
    // Taken before the reference builds reset the counter; it covers both lists.
    const int buildReads = backend.reads;

    ReferenceBuilder reference(backend, false);
    // Reset once and not between the two reference builds, because the real builds also ran one
    // after the other: with `changing` set, the unit-procedure list is built from changed rows
    // from its first read on.
    backend.reads = 0;
    reference.buildList();
    ReferenceBuilder upReference(backend, true);
    upReference.buildList();
    // Equal read counts show that the builders started nested passes equally often, even where the
    // lists would not reveal a difference.
    if (backend.reads != buildReads || !sameLists(structure.m_parallelBlockList, reference.list) ||
        !sameLists(structure.m_upParallelBlockList, upReference.list)) {
        fail("a built list differs from the recursive rules");
    }

    checkLint(backend, structure);

    // Goes one past the largest row ID, to ask for an absent one. The block ID is scattered by the
    // formula: ID -1 gives -8, ID 3 gives 3 and ID 12 gives 15, so some block IDs belong to no
    // row.
    for (long id = -1; id <= 15; ++id) {
        askEverything(structure, id, (id * 7) % 17 - 1);
    }
    // Works on a copy, so that the queries and their agreement checks also run after the lists are
    // initialized again and, following an assignment from the built structure, after they are
    // removed.
    CSharedParallelBlockStructure copy(structure);
    copy.initializeParallelBlockList();
    copy.initializeUpParallelBlockList();
    askEverything(copy, 3, 4);
    copy = structure;
    copy.removeParallelBlockList();
    copy.removeUpParallelBlockList();
    askEverything(copy, 3, 4);

    // Direct passes are compared on rows that stay the same from read to read.
    backend.changing = false;
    checkDirectPasses(backend, static_cast<int>(rowCount));

    zrdataio::installBackend(previous);
    return 0;
}
