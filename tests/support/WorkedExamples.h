// SPDX-License-Identifier: Apache-2.0
#pragma once

// The worked examples of the row rules: the rows of a step and what the
// rules make of them at both levels. The builders' tests, lint's tests and
// the tool's blocks command check their own column against the same rows.
namespace zrtest {

struct WorkedExample {
    // The rows, in the notation of ModelFixture.
    const char* rows;
    // The block lists of the operation and the unit-procedure level, as the
    // answers write them: "{[1, 2], [3]}", "empty" for a list without blocks.
    const char* operationBlocks;
    const char* unitProcedureBlocks;
    // Lint's findings of both levels, "; " between them, each as "ROW
    // severity code level", "FIRST-LAST" for one that spans rows.
    const char* findings;
};

inline constexpr WorkedExample kWorkedExamples[] = {
    // Operation level.
    {"Unit Procedure, Start Parallel, Series, Operation 1, Operation 2, Series, Operation 3, "
     "End Parallel, Operation 4",
     "{[1, 2], [3]}", "{}", ""},
    // The second block has one branch.
    {"Start Parallel, Series, Operation 1, Series, Operation 2, End Parallel, Operation 3, "
     "Start Parallel, Series, Operation 4, End Parallel",
     "{[1], [2]}, {[4]}", "{}, {}", "8-11 warning single-branch-block operation"},
    // Operation 4 follows the nested block.
    {"Start Parallel, Series, Operation 1, Start Parallel, Series, Operation 2, Series, "
     "Operation 3, End Parallel, Operation 4, Series, Operation 5, End Parallel",
     "{[2], [3]}, {[1], [5]}", "{}, {}", "10 error item-outside-series operation"},
    {"Start Parallel, Series, Operation 1, Start Parallel, Series, Operation 2, Start Parallel, "
     "Series, Operation 3, End Parallel, Series, Operation 4, End Parallel, Series, Operation 5, "
     "End Parallel",
     "{[3]}, {[2], [4]}, {[1], [5]}", "{}, {}, {}", "7-10 warning single-branch-block operation"},
    {"Start Parallel, Series, Start Parallel, Series, Operation 1, Series, Operation 2, "
     "End Parallel, Series, Operation 3, End Parallel",
     "{[1], [2]}, {[1], [2], [3]}", "{}, {}",
     "1-11 error unclosed-block operation; 11 error block-added-twice operation"},
    {"Start Parallel, Start Or, Operation 1, Series, Operation 2, End Or, Series, Operation 3, "
     "End Parallel",
     "{[1], [2], [3]}", "{}", ""},
    // Operation 1 stands before a Start Or, operation 3 after an End Or.
    {"Start Parallel, Series, Operation 1, Start Or, Operation 2, End Or, Operation 3, Series, "
     "Operation 4, End Parallel",
     "{[2], [4]}", "{}",
     "3 error item-lost-with-series operation; 7 error item-outside-series operation"},
    // At unit-procedure level the unit procedure between the operations is
    // not recorded.
    {"Start Parallel, Series, Operation 1, Unit Procedure, Operation 2, Series, Operation 3, "
     "End Parallel",
     "{[1, 2], [3]}", "{}", "4 error item-lost-with-series unit-procedure"},
    {"Start Parallel, Series, Operation 1, Operation 2 (hidden), Series, Operation 3, "
     "End Parallel (hidden), Operation 4, End Parallel",
     "{[1], [3, 4]}", "{}", "7 note hidden-structure-row both"},
    {"Start Parallel, Series, End Parallel, Start Parallel, Operation 1, Series, Operation 2, "
     "End Parallel",
     "{}, {[1], [2]}", "{}, {}", "1-3 warning empty-block both"},
    {"End Parallel, Start Parallel, Series, Operation 1, End Parallel, End Parallel", "{[1]}", "{}",
     "1 error surplus-end-parallel both; 2-5 warning single-branch-block operation; "
     "6 error surplus-end-parallel both"},
    {"Start Parallel, Series, Operation 1, Start Parallel, Series, Start Parallel, Series, "
     "Operation 2, End Parallel, Series, Operation 3, End Parallel, Series, Operation 4, "
     "End Parallel",
     "{[2]}, {[1], [3]}", "{}, {}, {}",
     "4-15 error unclosed-block operation; 6-9 warning single-branch-block operation; "
     "14 error item-outside-series operation; 15 error surplus-end-parallel operation"},
    {"Start Parallel, Series, Operation 1, Start Parallel, Series, Operation 2", "empty", "empty",
     "1-6 error unclosed-block operation; 4-6 error unclosed-block both; "
     "6 error item-lost-with-series operation"},

    // Unit-procedure level.
    {"Start Parallel, Series, Unit Procedure 1, Series, Unit Procedure 2, End Parallel", "{}",
     "{[1], [2]}", ""},
    {"Unit Procedure 7, Start Parallel, Series, Unit Procedure 1, Unit Procedure 2, Series, "
     "Unit Procedure 3, End Parallel, Unit Procedure 8",
     "{}", "{[1, 2], [3]}", ""},
    {"Start Parallel, Series, Unit Procedure 1, Operation 11 (hidden), Series, Unit Procedure 2, "
     "Operation 21 (hidden), End Parallel",
     "{}", "{[1], [2]}", ""},
    {"Start Parallel, Series, Unit Procedure 1, Operation 11, Series, Unit Procedure 2, "
     "Operation 21, End Parallel",
     "{[11], [21]}", "{}",
     "3 error item-lost-with-series unit-procedure; "
     "6 error item-lost-with-series unit-procedure"},
    {"Start Parallel, Start Or, Unit Procedure 1, Series, Unit Procedure 2, End Or, Series, "
     "Unit Procedure 3, End Parallel",
     "{}", "{[1], [2], [3]}", ""},
    {"Start Parallel, Series, Unit Procedure 1, Start Parallel, Series, Unit Procedure 2, Series, "
     "Unit Procedure 3, End Parallel, Unit Procedure 4, Series, Unit Procedure 5, End Parallel",
     "{}, {}", "{[2], [3]}, {[2], [3], [5]}",
     "1-13 error unclosed-block unit-procedure; 3 error item-lost-with-series unit-procedure; "
     "10 error item-outside-series unit-procedure; 13 error block-added-twice unit-procedure"},
    {"End Parallel, Start Parallel, Series, Unit Procedure 1, End Parallel, End Parallel", "{}",
     "{[1]}",
     "1 error surplus-end-parallel both; 2-5 warning single-branch-block unit-procedure; "
     "6 error surplus-end-parallel both"},
    // A block of operations is an empty block at unit-procedure level, as it
    // should be.
    {"Start Parallel, Series, Operation 1, Series, Operation 2, End Parallel", "{[1], [2]}", "{}",
     ""},
    {"Start Parallel, Series, Unit Procedure 1", "empty", "empty",
     "1-3 error unclosed-block both; 3 error item-lost-with-series unit-procedure"},
};

}  // namespace zrtest
