// SPDX-License-Identifier: Apache-2.0
// End-to-end tests of dump and load: a model store as one text and back.
#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>

#include "ToolRunner.h"
#include "ToolTestSupport.h"
#include "support/ModelFixture.h"
#include "support/TempDir.h"

namespace {

using zrtest::expectUsageError;
using zrtest::lineCount;
using zrtest::readFile;
using zrtest::runTool;
using zrtest::ToolRun;
using zrtest::writeFile;

// The dump of the store at `path` (the built-in sample when empty); fails
// the test when it cannot be made.
std::string dumpOf(const std::string& path) {
    std::vector<std::string> args = {"dump"};
    if (!path.empty()) {
        args = {"--model", path, "dump"};
    }
    const ToolRun run = runTool(args);
    // The ASSERT macros of gtest return without a value and so fit only void functions; here a
    // failure is recorded and the text is still returned.
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    return run.out;
}

// Loads the dump into a new store in `folder` and gives its path.
std::string loaded(const zrtest::TempDir& folder, const std::string& dump) {
    const std::string path = folder.file("loaded.db");
    // The - makes load read the dump from standard input, which is runTool()'s second argument.
    // With --quiet a load that succeeds says nothing, so any output is a failure. load refuses a
    // path that exists, so a test can call this once for each folder.
    const ToolRun run = runTool({"--quiet", "load", path, "-"}, dump);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out + run.err, "");
    return path;
}

TEST(DumpCommands, SampleModelRoundTripsByteForByte) {
    const zrtest::TempDir folder;
    const std::string dump = dumpOf("");
    EXPECT_EQ(
        dump.rfind("zrshared model dump 1\n\ntable steps (step_id, name)\n1 \"Reaction\"\n", 0), 0u)
        << dump;
    // The record reads step 1, position 11, row ID 106, the type and the hidden flag, here 1.
    EXPECT_NE(dump.find("\n1 11 106 \"Operation\" 1\n"), std::string::npos);  // a hidden row
    const std::string path = loaded(folder, dump);
    EXPECT_EQ(dumpOf(path), dump);
    // Without --model the other side is the built-in sample, so status 0 says that the loaded
    // store has the same steps.
    const ToolRun diff = runTool({"diff", "--against", path});
    EXPECT_EQ(diff.status, 0) << diff.out << diff.err;
}

// Every table filled, with the values that a format gets wrong first: NUL and
// control bytes, quotes and backslashes, bytes that are not UTF-8, NULLs,
// reals that print long, an infinity, negative IDs.
class DumpEveryTable : public testing::Test {
  protected:
    DumpEveryTable() {
        m_store.setRows(1,
                        "Start Parallel 100, Series, Operation 1, Operation 2 (hidden), "
                        "End Parallel");
        m_store.setRows(7, "Operation 9");
        // char(0) is joined in because a NUL byte in the SQL text itself would end it. The bytes
        // ff 41 are not valid UTF-8, and the cast only changes their type to text. -9e999 is
        // beyond what a double holds and becomes minus infinity.
        m_store.exec(
            "INSERT INTO steps VALUES (1, 'Re' || char(0) || 'action \"one\" \\ ' || "
            "char(27) || '[31m'), (7, CAST(x'ff41' AS TEXT));"
            "INSERT INTO text_recipe_row_details VALUES "
            "(1, 'operation', 1, 'line' || char(0) || char(10) || 'two' || char(13) || char(9), "
            "'second', 3, -4, NULL, 13825),"
            "(1, 'Operation', 2, '', '', -1, -1, 5, NULL);"
            "INSERT INTO variable_signatures VALUES (3, 1, 10, 'Temp', 2, 'K', 'a|b'),"
            "(3, 2, 10, 'Temp again', -1, '', '');"
            "INSERT INTO variable_initial_values VALUES (3, 1, 10, 's', 0.1, 'K', -1),"
            "(3, 2, 11, '', NULL, '', 101), (3, 3, 12, '', 1e300, '', -1),"
            "(3, 4, 13, '', -9e999, '', -1), (3, 5, 14, '', 2.0, '', -1);"
            "INSERT INTO equipment VALUES (0, 'R-1'), (4294967295, 'tag with é');"
            "INSERT INTO equipment_states VALUES (1, 'Idle');"
            "INSERT INTO scale_invariant_sets VALUES ('current', 1), ('previous', 1), "
            "('current', 2);"
            "INSERT INTO scale_invariant_members VALUES ('current', 1, 1, 1, 'Op 1'),"
            "('previous', 1, 1, 2, '');");
    }

    zrtest::TempDir m_folder;
    zrtest::ModelFixture m_store;
};

TEST_F(DumpEveryTable, RoundTripsEveryByte) {
    const std::string dump = dumpOf(m_store.path());
    // Each fragment runs from newline to newline, so it matches a whole record. Control bytes are
    // expected as \x and two hex digits, while the byte ff stands as it is. The literal is split
    // after \xff because the A that follows is a hex digit and would be read into the escape. The
    // real 2.0 keeps its point, which sets it apart from the integer 2.
    for (const char* line : {
             "\n1 \"Re\\x00action \\\"one\\\" \\\\ \\x1b[31m\"\n",
             "\n7 \"\xff"
             "A\"\n",
             "\n1 \"operation\" 1 \"line\\x00\\x0atwo\\x0d\\x09\" \"second\" 3 -4 NULL 13825\n",
             "\n3 1 10 \"s\" 0.1 \"K\" -1\n",
             "\n3 2 11 \"\" NULL \"\" 101\n",
             "\n3 3 12 \"\" 1e+300 \"\" -1\n",
             "\n3 4 13 \"\" -inf \"\" -1\n",
             "\n3 5 14 \"\" 2.0 \"\" -1\n",
             "\n4294967295 \"tag with é\"\n",
             "\n\"current\" 2\n",
         }) {
        EXPECT_NE(dump.find(line), std::string::npos) << line << "\nin\n" << dump;
    }
    const std::string path = loaded(m_folder, dump);
    EXPECT_EQ(dumpOf(path), dump);
    const ToolRun diff = runTool({"--model", path, "diff", "--against", m_store.path()});
    EXPECT_EQ(diff.status, 0) << diff.out << diff.err;
}

TEST_F(DumpEveryTable, StepsGiveOnlyTheirRowsDetailsAndNames) {
    const ToolRun run = runTool({"--model", m_store.path(), "dump", "7"});
    ASSERT_EQ(run.status, 0) << run.err;
    // A step named twice is dumped once, and the order on the command line does not count: 7 1 7
    // gives what 1 7 gives.
    const ToolRun twice = runTool({"--model", m_store.path(), "dump", "7", "1", "7"});
    EXPECT_EQ(twice.out, runTool({"--model", m_store.path(), "dump", "1", "7"}).out);
    // The 19 lines are the header, the steps table's line with 2 records, the rows table's line
    // with 5 + 1, the details table's line with 2, the end line, and a blank line after the header
    // and after each of the three tables: 1 + 3 + 7 + 3 + 1 + 4.
    EXPECT_EQ(lineCount(twice.out), 19) << twice.out;
    // Step 7 has no details, yet that table's line is still written; the tables that belong to no
    // step are left out.
    EXPECT_EQ(run.out,
              "zrshared model dump 1\n\n"
              "table steps (step_id, name)\n7 \"\xff"
              "A\"\n\n"
              "table text_recipe_rows (step_id, position, row_id, row_type, hidden)\n"
              "7 1 9 \"Operation\" 0\n\n"
              "table text_recipe_row_details (step_id, row_type, row_id, description, "
              "second_text, first_number, second_number, sequence_number, breakpoint)\n\n"
              "end\n");
    expectUsageError(runTool({"--model", m_store.path(), "dump", "8"}), "holds no step 8");
}

TEST_F(DumpEveryTable, OutputFileIsWrittenWhole) {
    const std::string file = m_folder.file("model.dump");
    // The file holds something already, so the test shows that dump -o replaces it rather than
    // adding to it.
    writeFile(file, "old");
    const ToolRun run = runTool({"--model", m_store.path(), "dump", "-o", file});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "wrote the dump of " + m_store.path() + " to " + file + "\n");
    EXPECT_EQ(readFile(file), dumpOf(m_store.path()));
}

TEST_F(DumpEveryTable, StoreWithAColumnTheDumpDoesNotKnowIsRefused) {
    // A dump that went on would lose the unknown column without a word, so the command must refuse
    // the whole store.
    m_store.exec("ALTER TABLE equipment ADD COLUMN colour TEXT");
    expectUsageError(runTool({"--model", m_store.path(), "dump"}),
                     "zrshared: dump: cannot dump the model store " + m_store.path() +
                         ": table equipment has the columns of another version");
}

TEST(DumpCommands, LoadRefusesMalformedDumpsNamingLineAndColumn) {
    const std::string header = "zrshared model dump 1\n";
    const std::string equipment = "table equipment (equipment_id, tag)\n";
    // The message starts with the line and column, both counted from 1, of the place at fault. For
    // 1 "a" 2 the third value is at column 7: the 1, a space, the three characters of the text and
    // a space take up six. In the last two cases the text is well formed and the store's own
    // constraints refuse the record, so the store is already in the making when load fails.
    const struct {
        std::string dump;
        const char* message;
    } cases[] = {
        {"", "1:1: a dump starts with the line \"zrshared model dump 1\""},
        {"zrshared model dump 2\nend\n", "1:1: a dump starts with the line"},
        {header, "2:1: the dump ends without its end line"},
        {header + equipment + "1 \"R-1\"\n", "4:1: the dump ends without its end line"},
        {header + "end\n\n", "3:1: nothing follows the end line"},
        {header + "1 \"R-1\"\nend\n", "2:1: a record comes after its table's line"},
        {header + "table tools (id)\nend\n", "2:7: a model store has no table of this name"},
        {header + "table equipment (tag, equipment_id)\nend\n",
         "2:16: the table's line is \"table equipment (equipment_id, tag)\""},
        {header + equipment + equipment + "end\n", "3:7: the table comes a second time"},
        {header + equipment + "1\nend\n", "3:2: table equipment has 2 columns; the line gives 1"},
        {header + equipment + "1 \"a\" 2\nend\n",
         "3:7: table equipment has 2 columns; this is one more"},
        {header + equipment + "1  \"a\"\nend\n", "3:3: not a value"},
        {header + equipment + "1\t\"a\"\nend\n", "3:1: not a value"},
        {header + equipment + "one \"a\"\nend\n", "3:1: not a value"},
        {header + equipment + "1 nan\nend\n", "3:3: not a value"},
        {header + equipment + "99999999999999999999 \"a\"\nend\n", "3:1: not a value"},
        {header + equipment + "1.5.1 \"a\"\nend\n", "3:1: not a value"},
        {header + equipment + "1 \"a\nend\n", "3:3: the text that starts here is not closed"},
        {header + equipment + "1 \"a\"b\nend\n", "3:6: one space comes between two values"},
        {header + equipment + "1 \"a\\tb\"\nend\n", "3:6: a backslash in a text is followed"},
        {header + equipment + "1 \"a\\x4\"\nend\n", "3:7: two hex digits must follow \\x"},
        {header + equipment + "1 \"a\tb\"\nend\n", "3:5: a control byte in a text is written"},
        {header + equipment + "1 \"a\"\r\nend\n", "3:6: one space comes between two values"},
        {header + equipment + "1 x'0g'\nend\n", "3:5: a blob holds pairs of hex digits"},
        {header + equipment + "1 x'00\nend\n", "3:3: the blob that starts here is not closed"},
        {header + equipment + "1 \"a\"\n1 \"b\"\nend\n",
         "4:1: the store refuses the record: UNIQUE constraint failed"},
        {header + equipment + "-1 \"a\"\nend\n",
         "3:1: the store refuses the record: CHECK constraint failed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dump);
        // A new folder for each case, so that the count of its files below covers this case alone.
        const zrtest::TempDir folder;
        const std::string path = folder.file("new.db");
        const std::string file = folder.file("model.dump");
        writeFile(file, c.dump);
        const ToolRun run = runTool({"load", path, file});
        expectUsageError(run, "zrshared: load: " + file + ":" + c.message);
        EXPECT_NE(run.err.find("; nothing was written\n"), std::string::npos) << run.err;
        EXPECT_FALSE(std::filesystem::exists(path));
        // A default-made directory_iterator is the end, so the distance is the number of entries;
        // a temporary or journal file left behind would make it 2.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()),
                                std::filesystem::directory_iterator()),
                  1);  // the dump alone: no file left half made
    }
}

TEST(DumpCommands, LoadRefusesAFileAlreadyThere) {
    const zrtest::TempDir folder;
    const std::string path = folder.file("there.db");
    writeFile(path, "keep");
    // With no dump named, load reads standard input. The dump given is well formed, so the file in
    // the way is the only reason to refuse.
    expectUsageError(runTool({"load", path}, dumpOf("")),
                     "zrshared: load: cannot create the model store " + path +
                         ": a file already exists at " + path + "; nothing was written");
    EXPECT_EQ(readFile(path), "keep");
    expectUsageError(runTool({"load", folder.file("new.db"), folder.file("missing.dump")}),
                     "cannot open " + folder.file("missing.dump"));
}

}  // namespace
