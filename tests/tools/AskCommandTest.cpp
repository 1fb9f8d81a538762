// SPDX-License-Identifier: Apache-2.0
// End-to-end tests of ask: single questions, the batch format with every
// question, errors in a batch, and a conversation through pipes.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>

#include "ToolRunner.h"
#include "ToolTestSupport.h"
#include "support/ModelFixture.h"
#include "support/StoreLock.h"

namespace {

using zrtest::runTool;
using zrtest::ToolRun;

// Step 1: operation-level blocks {[1, 2], [3]} with the ID 100.
// Step 2: unit-procedure-level blocks {[11], [12, 13]} with the ID 300.
// Step 3: a nested block right after an operation. Step 4: no rows, so the
// store holds no step 4.
class AskCommand : public testing::Test {
  protected:
    AskCommand() {
        // Unit procedure 7 stands before the block and operation 4 after it, which gives the
        // questions items of the step that are in no block.
        m_model.setRows(1,
                        "Unit Procedure 7, Start Parallel 100, Series, Operation 1, Operation 2, "
                        "Series, Operation 3, End Parallel, Operation 4");
        // The operations are hidden because visible ones would cost the unit procedures their
        // place in the series: with visible operations in such rows, the unit-procedure level ends
        // up with an empty block.
        m_model.setRows(2,
                        "Start Parallel 300, Series, Unit Procedure 11, Operation 21 (hidden), "
                        "Series, Unit Procedure 12, Unit Procedure 13, Operation 22 (hidden), "
                        "End Parallel");
        // Operation 4 follows the nested block's End Parallel and so belongs to no series: the
        // blocks are {[2], [3]}, {[1], [5]}.
        m_model.setRows(3,
                        "Start Parallel 100, Series, Operation 1, Start Parallel 200, Series, "
                        "Operation 2, Series, Operation 3, End Parallel, Operation 4, Series, "
                        "Operation 5, End Parallel");
        // The only Start Parallel row is hidden, so the step has rows but counts as having no
        // parallel block.
        m_model.setRows(5, "Start Parallel 8 (hidden), Series, Operation 1, End Parallel");
    }

    // Runs the tool once on the fixture's store. The words become separate arguments after the
    // command, and `input` is what the tool reads when the word is "-".
    ToolRun ask(const std::vector<std::string>& words, const std::string& input = "") {
        std::vector<std::string> args = {"--model", m_model.path(), "ask"};
        args.insert(args.end(), words.begin(), words.end());
        return runTool(args, input);
    }

    zrtest::ModelFixture m_model;
};

// A question as one batch line and the exact answer line, both without the line end.
struct Exchange {
    const char* question;
    const char* answer;
};

// A lookup answers "true" and its value, or just "false". For getSeries the value is the series
// and the zero-based place in it: operation 2 gives [1, 2] 1. The sets hold the first item of each
// series, so isInParallelBlock is true for operation 3 but false for 2, which stands second.
// areTwoOperationsInParallel depends on the order of its arguments. The recipe questions go by the
// rows, not the blocks: operation 4, after End Parallel, has no block for getParallelBlockID but
// gets 100 from recipe.getParallelBlockIDFromOperation.
const Exchange kEveryQuestion[] = {
    {"1 blocks", "{[1, 2], [3]}"},
    {"1 blocks-up", "{}"},
    {"2 blocks", "{}"},
    {"2 blocks-up", "{[11], [12, 13]}"},
    {"3 blocks", "{[2], [3]}, {[1], [5]}"},
    {"1 isFirstOperationInFirstSeries 1", "true"},
    {"1 isFirstOperationInFirstSeries 3", "false"},
    {"1 isFirstOpInNonFirstSeries 3", "true"},
    {"1 isFirstOpInNonFirstSeries 1", "false"},
    {"1 isFirstItemInNonFirstSeries 3", "true"},
    {"1 isFirstItemInNonFirstSeries 2", "false"},
    {"1 isNonFirstOpInSeries 2", "true"},
    {"1 isNonFirstOpInSeries 1", "false"},
    {"1 isOperationInParallelBlock 2", "true"},
    {"1 isOperationInParallelBlock 4", "false"},
    {"2 isFirstUpInFirstSeries 11", "true"},
    {"2 isFirstUpInFirstSeries 12", "false"},
    {"2 isFirstUpInNonFirstSeries 12", "true"},
    {"2 isFirstUpInNonFirstSeries 13", "false"},
    {"2 isUpInParallelBlock 13", "true"},
    {"2 isUpInParallelBlock 11", "true"},
    {"1 isUpInParallelBlock 7", "false"},
    {"1 getPrevOpIDInSeries 2", "1"},
    {"1 getPrevOpIDInSeries 1", "0"},
    {"1 getPrevOpIDInSeries 4", "0"},
    {"1 getSeries 2", "true [1, 2] 1"},
    {"1 getSeries 3", "true [3] 0"},
    {"1 getSeries 4", "false"},
    {"1 getParallelBlock 3", "true {[1, 2], [3]}"},
    {"1 getParallelBlock 4", "false"},
    {"2 getUpParallelBlock 13", "true {[11], [12, 13]}"},
    {"2 getUpParallelBlock 7", "false"},
    {"1 getParallelBlockID 3", "true 100"},
    {"1 getParallelBlockID 4", "false"},
    {"3 getParallelBlockID 5", "true 100"},
    {"2 getUpParallelBlockID 12", "true 300"},
    {"2 getUpParallelBlockID 99", "false"},
    {"1 getParallelOperationSet 2", "true [1, 3]"},
    {"1 getParallelOperationSet 4", "false"},
    {"2 getParallelUpSet 13", "true [11, 12]"},
    {"2 getParallelUpSet 99", "false"},
    {"1 getParallelOperationSetOfBlock 100", "true [1, 3]"},
    {"1 getParallelOperationSetOfBlock 999", "false"},
    {"2 getParallelUpSetOfBlock 300", "true [11, 12]"},
    {"2 getParallelUpSetOfBlock 100", "false"},
    {"1 isInParallelBlock 3 100", "true"},
    {"1 isInParallelBlock 2 100", "false"},
    {"1 areTwoOperationsInParallel 1 3", "true [1, 2]"},
    {"1 areTwoOperationsInParallel 3 1", "false"},
    {"1 areTwoOperationsInParallel 1 2", "false"},
    {"1 isParallelBlockInStep", "true"},
    {"5 isParallelBlockInStep", "false"},
    {"1 recipe.getFirstOperationInParallelBlock 100", "true 1"},
    {"1 recipe.getFirstOperationInParallelBlock 5", "false"},
    {"2 recipe.getFirstUpInParallelBlock 300", "true 11"},
    {"1 recipe.getFirstOperationInUnitProcedure 7", "true 1"},
    {"2 recipe.getFirstOperationInUnitProcedure 13", "false"},
    {"2 recipe.getParallelBlockID 12", "true 300"},
    {"1 recipe.getParallelBlockID 7", "false"},
    {"1 recipe.getParallelBlockIDFromOperation 4", "true 100"},
    {"2 recipe.getParallelBlockIDFromOperation 12", "false"},
};

TEST_F(AskCommand, ABatchAnswersEveryQuestionOneLineEachInOrder) {
    std::string input;
    std::string expected;
    // Input and expected output grow side by side and are compared as a whole, so a missing, extra
    // or misplaced answer line fails the test.
    for (const Exchange& exchange : kEveryQuestion) {
        input += std::string(exchange.question) + "\n";
        expected += std::string(exchange.answer) + "\n";
    }
    const ToolRun run = ask({"-"}, input);
    // Many of the answers are "false", yet the status is 0: in a batch, a negative answer is not a
    // failure.
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, expected);
    EXPECT_EQ(run.err, "");
}

TEST_F(AskCommand, ASingleQuestionAnswersWithTheSameLineAndExitsOneOnFalse) {
    for (const Exchange& exchange : kEveryQuestion) {
        SCOPED_TRACE(exchange.question);
        std::vector<std::string> words;
        // The list has one element, so this loop runs once and merely names the question as a
        // string. The inner loop cuts it at each blank, since a single question is passed as
        // separate arguments.
        for (const std::string& word : {std::string(exchange.question)}) {
            size_t start = 0;
            for (size_t space = word.find(' '); space != std::string::npos;
                 space = word.find(' ', start)) {
                words.push_back(word.substr(start, space - start));
                start = space + 1;
            }
            // The word after the last blank has no blank behind it to end it, so the inner loop
            // leaves it over.
            words.push_back(word.substr(start));
        }
        const ToolRun run = ask(words);
        EXPECT_EQ(run.out, std::string(exchange.answer) + "\n");
        // Only the exact answer "false" gives status 1. The "0" of getPrevOpIDInSeries for an
        // operation without a predecessor, and the "{}" of a level without blocks in use, still
        // give 0.
        EXPECT_EQ(run.status, std::string(exchange.answer) == "false" ? 1 : 0) << run.err;
    }
}

// A step that the store does not hold is the error of every command on a
// step, in a single question, a batch and JSON alike, whatever the question.
TEST_F(AskCommand, AStepThatIsNotThereIsAnErrorNeverAnAnswer) {
    // The step number is added in the loop, so the three output forms are held to the same
    // wording.
    const std::string absent = "the model store " + m_model.path() + " holds no step ";
    for (const char* question :
         {"4 blocks", "4 blocks-up", "4 isParallelBlockInStep", "99 getSeries 1", "4 chart.tree",
          "4 recipe.getParallelBlockID 1"}) {
        SCOPED_TRACE(question);
        std::vector<std::string> words;
        std::istringstream split(question);
        for (std::string word; split >> word;) {
            words.push_back(word);
        }
        const std::string message = absent + words.front();
        // A single question reports the message as a usage error with the tool and command named
        // in front; a batch puts it on the answer line after "error: ".
        zrtest::expectUsageError(ask(words), "zrshared: ask: " + message);
        // The second question asks about a step that exists. Its answer shows that the batch goes
        // on after the error, while the status still ends up as 2.
        const ToolRun batch = ask({"-"}, std::string(question) + "\n1 getSeries 3\n");
        EXPECT_EQ(batch.out, "error: " + message + "\ntrue [3] 0\n");
        EXPECT_EQ(batch.status, 2);
        // Builds the JSON list of the question's words by hand. That works only because these
        // words contain nothing that JSON would escape; the same goes for the store's path in the
        // message.
        std::string quotedWords;
        for (const std::string& word : words) {
            quotedWords += (quotedWords.empty() ? "\"" : ",\"") + word + "\"";
        }
        const ToolRun json = ask({"-", "--json"}, std::string(question) + "\n");
        EXPECT_EQ(json.out, "{\"error\":\"" + message + "\",\"question\":[" + quotedWords +
                                "],\"schema\":2}\n");
    }
}

// Blank lines and comments ("#" first, blanks before it allowed) ask
// nothing and get no answer line, as import skips them in a recipe.
TEST_F(AskCommand, ABatchSkipsBlankLinesAndComments) {
    // "#" starts a comment only as the first character after any blanks. Behind a question it is
    // read as further words, so that line fails for having too many arguments. The line with
    // nothing but a carriage return counts as blank.
    const std::string input =
        "# the first block\n\n1 blocks\n   \t\n  # indented comment\n#1 blocks\n"
        "1 getSeries 3 # not a comment here\n\r\n1 getSeries 3";
    const ToolRun run = ask({"-"}, input);
    EXPECT_EQ(run.out, "{[1, 2], [3]}\nerror: the question is STEP getSeries OP\ntrue [3] 0\n");
    EXPECT_EQ(run.status, 2);
    // A batch that asks nothing is a success with empty output.
    const ToolRun onlyComments = ask({"-"}, "# nothing\n\n");
    EXPECT_EQ(onlyComments.out, "");
    EXPECT_EQ(onlyComments.status, 0) << onlyComments.err;
}

TEST_F(AskCommand, ErrorsGoOnTheirAnswerLineAndTheBatchGoesOn) {
    // Valid questions stand between the wrong ones and at the end, to show that no error affects
    // the lines after it. The cases cover an unknown name, too few and too many arguments, a
    // fraction, a number beyond 32 bits and a step without a question.
    const Exchange exchanges[] = {
        {"1 noSuchQuestion 3", "error: unknown question \"noSuchQuestion\""},
        {"1 isNonFirstOpInSeries 2", "true"},
        {"x blocks", "error: STEP \"x\" is not a whole number between -2147483648 and 2147483647"},
        {"1 getSeries", "error: the question is STEP getSeries OP"},
        {"1 getSeries 1 2", "error: the question is STEP getSeries OP"},
        {"1 getSeries 1.5",
         "error: OP \"1.5\" is not a whole number between -2147483648 and "
         "2147483647"},
        {"1 isInParallelBlock 3 9999999999",
         "error: BLOCKID \"9999999999\" is not a whole number "
         "between -2147483648 and 2147483647"},
        {"1", "error: a question is STEP QUESTION ARG..."},
        {"1 getSeries 3", "true [3] 0"},
    };
    std::string input;
    std::string expected;
    for (const Exchange& exchange : exchanges) {
        input += std::string(exchange.question) + "\n";
        expected += std::string(exchange.answer) + "\n";
    }
    const ToolRun run = ask({"-"}, input);
    EXPECT_EQ(run.out, expected);
    // One wrong line is enough for status 2, even though other lines were answered.
    EXPECT_EQ(run.status, 2);
}

TEST_F(AskCommand, ANulInsideANumberMakesItNoNumber) {
    // The length is given because the string would otherwise end at the first NUL. The first line
    // takes 16 bytes with its line end and the second 10, which makes 26; the count must follow
    // any change of the text.
    const ToolRun run = ask({"-"}, std::string("1 getSeries 3\0x\n1\0 blocks\n", 26));
    // The NUL is written as \x00 in the message, so the output stays readable and shows why "3"
    // was not accepted as the number.
    EXPECT_EQ(run.out,
              "error: OP \"3\\x00x\" is not a whole number between -2147483648 and 2147483647\n"
              "error: STEP \"1\\x00\" is not a whole number between -2147483648 and 2147483647\n");
    EXPECT_EQ(run.status, 2);
}

TEST_F(AskCommand, ALineLongerThanOneMebibyteIsRefusedAndTheBatchGoesOn) {
    // 2^20 = 1048576 bytes, counted over the whole line without its line end: the line below is "1
    // " and 1048574 letters, exactly the limit.
    const std::size_t limit = std::size_t{1} << 20;
    // A question word of exactly the limit is read, and gets no suggestion.
    const std::string atLimit = "1 " + std::string(limit - 2, 'x');
    // The 12 characters in front bring this line to 1048588 bytes. It consists of valid
    // characters, so its length is the reason it is refused.
    const std::string overLimit = "1 getSeries " + std::string(limit, '3');
    const ToolRun run = ask({"-"}, "1 getSeries 3\n" + overLimit + "\n" + atLimit + "\n1 blocks\n");
    // The refused line is named by its number in the input, counted from 1. The unknown word is
    // cut to 80 characters and its full length of 1048574 bytes added, which keeps the error line
    // short.
    EXPECT_EQ(run.out,
              "true [3] 0\n"
              "error: line 2 is longer than 1048576 bytes (1 MiB)\n"
              "error: unknown question \"" +
                  std::string(80, 'x') + "...\" (" + std::to_string(limit - 2) +
                  " bytes)\n"
                  "{[1, 2], [3]}\n");
    EXPECT_EQ(run.status, 2);
}

TEST_F(AskCommand, WindowsLineEndsAndAMissingLastNewlineAreAccepted) {
    // Were the carriage return left on the first line, "3\r" would not be a number. The second
    // line ends with the input instead of a line end and must still be answered.
    const ToolRun run = ask({"-"}, "1 getSeries 3\r\n1 getPrevOpIDInSeries 2");
    EXPECT_EQ(run.out, "true [3] 0\n1\n");
    EXPECT_EQ(run.status, 0);
}

TEST_F(AskCommand, ASingleQuestionThatIsWrongIsAUsageError) {
    zrtest::expectUsageError(ask({"1", "noSuchQuestion"}), "unknown question \"noSuchQuestion\"");
    zrtest::expectUsageError(ask({"1", "getSeries"}), "STEP getSeries OP");
    // With the question name in the place of the step, the message explains the order instead of
    // complaining that "getSeries" is not a number.
    zrtest::expectUsageError(ask({"getSeries", "103"}),
                             "the step comes first: the question is STEP getSeries OP");
    zrtest::expectUsageError(ask({}), "QUESTION");
    // "-" stands for questions read from the input, so a question word beside it is refused rather
    // than ignored.
    zrtest::expectUsageError(ask({"-", "blocks"}), "takes no more words, got \"blocks\"");
}

// Catalogue lookups among the questions, against the built-in sample
// materials and the equipment of the model: a tag is the rest of the line,
// blanks inside and at its end included.
TEST_F(AskCommand, ABatchAlsoLooksUpCatalogueTagsAndIDs) {
    // The equipment comes from the store and has to be added first, while the materials need no
    // rows in it.
    m_model.exec(
        "INSERT INTO equipment (equipment_id, tag) VALUES (501, 'R-101'), "
        "(502, 'Feed Tank')");
    // These questions have no step in front. Letter case and blanks before the tag do not matter,
    // so "  ETHANOL" finds 102, but the blank at the end of "Water " is part of the tag and finds
    // nothing. Since the argument is the rest of the line, "101 102" is one malformed ID, not one
    // argument too many. An ID of -1 is a valid number without an entry, so it gives "false", not
    // an error.
    const Exchange exchanges[] = {
        {"material.tag 101", "true Water"},
        {"material.tag 99999", "false"},
        {"material.tag -1", "false"},
        {"material.id Sodium Chloride", "true 103"},
        {"material.id   ETHANOL", "true 102"},
        {"material.id Water ", "false"},
        {"material.id Unknown", "false"},
        {"1 getSeries 3", "true [3] 0"},
        {"equipment.tag 502", "true Feed Tank"},
        {"equipment.tag 999", "false"},
        {"equipment.id feed tank", "true 502"},
        {"equipment.id R-999", "false"},
        {"material.id", "error: the question is material.id TAG"},
        {"equipment.tag  ", "error: the question is equipment.tag ID"},
        {"material.tag water",
         "error: ID \"water\" is not a whole number between -2147483648 and 2147483647"},
        {"material.tag 101 102",
         "error: ID \"101 102\" is not a whole number between -2147483648 and 2147483647"},
    };
    std::string input;
    std::string expected;
    for (const Exchange& exchange : exchanges) {
        input += std::string(exchange.question) + "\n";
        expected += std::string(exchange.answer) + "\n";
    }
    // The carriage return belongs to the line end, not to the tag; otherwise this lookup would
    // fail as "Water " does above.
    const ToolRun run = ask({"-"}, input + "material.id Water\r\n");
    EXPECT_EQ(run.out, expected + "true 101\n");
    EXPECT_EQ(run.status, 2);

    // As a single question the tag arrives in two arguments, which are joined with a blank before
    // the lookup.
    const ToolRun single = ask({"material.id", "Sodium", "Chloride"});
    EXPECT_EQ(single.out, "true 103\n");
    EXPECT_EQ(single.status, 0) << single.err;
}

TEST_F(AskCommand, AConversationSeesChangesCommittedBetweenQuestions) {
    // One process answers all the questions of this test, so anything it keeps between them could
    // show up as an outdated answer.
    zrtest::ToolConversation tool({"--model", m_model.path(), "ask", "-"}, {});
    EXPECT_EQ(tool.ask("1 blocks"), "{[1, 2], [3]}");
    // Operation 9 is not in the step yet. The same question is asked again after the import, so a
    // kept "false" would be noticed.
    EXPECT_EQ(tool.ask("1 getSeries 9"), "false");

    // A second process replaces the rows of step 1 while the conversation is open.
    const ToolRun import =
        runTool({"import", m_model.path(), "1"},
                "Start Parallel 5\nSeries\nOperation 8\nSeries\nOperation 9\nEnd Parallel\n");
    ASSERT_EQ(import.status, 0) << import.err;

    EXPECT_EQ(tool.ask("1 blocks"), "{[8], [9]}");
    EXPECT_EQ(tool.ask("1 getSeries 9"), "true [9] 0");
    EXPECT_EQ(tool.ask("1 nonsense"), "error: unknown question \"nonsense\"");
    // The unknown question just before decides the status: one error in a conversation makes it
    // end with 2, whatever else was answered.
    EXPECT_EQ(tool.finish(), 2);
}

TEST_F(AskCommand, AReadThatFailsIsAnErrorLineNeverAnAnswer) {
    // A timeout of 100 ms keeps the locked questions short, and the number reappears in the
    // expected message.
    zrtest::ToolConversation tool({"--model", m_model.path(), "ask", "-"},
                                  {{"ZRDATAIO_BUSY_TIMEOUT_MS", "100"}});
    const std::string cannotRead = "error: cannot read the model store " + m_model.path() + ": ";
    // Answered before the lock is taken, so the tool has had the chance to keep the answer. Under
    // the lock the same question must give the error, not the kept blocks.
    EXPECT_EQ(tool.ask("1 blocks"), "{[1, 2], [3]}");
    {
        // The lock lasts until the end of this block; the question after it shows that the same
        // process answers again once the store is free.
        const zrtest::StoreLock lock(m_model.path());
        const std::string locked =
            cannotRead + "the store is locked by another connection (waited 100 ms)";
        EXPECT_EQ(tool.ask("1 blocks"), locked);
        EXPECT_EQ(tool.ask("1 getSeries 9"), locked);
        EXPECT_EQ(tool.ask("2 recipe.getParallelBlockID 11"), locked);
    }
    EXPECT_EQ(tool.ask("1 getSeries 3"), "true [3] 0");

    // Adds a row to step 1 whose ID is the text 'x'. The next question is about operation 4, not
    // this row, but still fails, because an answer from the remaining rows could be wrong.
    m_model.exec("INSERT INTO text_recipe_rows VALUES (1, 99, 'x', 'Operation', 0)");
    EXPECT_EQ(tool.ask("1 isOperationInParallelBlock 4"),
              cannotRead +
                  "the row (step_id 1, position 99) of table text_recipe_rows is damaged: "
                  "row_id is not an integer");
    // Step 2 has no damaged row, so the damage in step 1 does not stop its questions.
    EXPECT_EQ(tool.ask("2 isUpInParallelBlock 13"), "true");
    EXPECT_EQ(tool.finish(), 2);
}

// The answers a conversation keeps are dropped when the path comes to name
// another store, though that store's data_version may read the same.
TEST_F(AskCommand, AConversationSeesAStoreReplacedByRename) {
    zrtest::ToolConversation tool({"--model", m_model.path(), "ask", "-"}, {});
    EXPECT_EQ(tool.ask("1 blocks"), "{[1, 2], [3]}");
    // Has step 2 answered as well, since the replacement has no such step: a kept answer would
    // show up below in place of the error.
    EXPECT_EQ(tool.ask("2 blocks-up"), "{[11], [12, 13]}");

    zrtest::ModelFixture replacement;
    replacement.setRows(1,
                        "Start Parallel 5, Series, Operation 8, Series, Operation 9, End Parallel");
    // The path stays the same while the file behind it changes, and the running tool is not told.
    // If the rename failed, the later questions would test nothing, so the test stops.
    ASSERT_EQ(std::rename(replacement.path().c_str(), m_model.path().c_str()), 0);

    EXPECT_EQ(tool.ask("1 blocks"), "{[8], [9]}");
    EXPECT_EQ(tool.ask("2 blocks-up"),
              "error: the model store " + m_model.path() + " holds no step 2");
    // Both the operation and the block ID 5 come from the new rows; in the first store the block
    // of step 1 had the ID 100.
    EXPECT_EQ(tool.ask("1 getParallelBlockID 9"), "true 5");
    EXPECT_EQ(tool.finish(), 2);
}

}  // namespace
