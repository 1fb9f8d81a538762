// SPDX-License-Identifier: Apache-2.0
// The question table: every question, asked on the sample model with the IDs
// of its steps and an ID that none holds, gives typed values in the layout
// its table entry describes, and an answer line that reads back as exactly
// those values.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "ZRSharedClasses.h"
#include "ask/AskQuestions.h"
#include "dataio/ModelStore.h"

namespace {

using zrask::Answer;
using zrask::AnswerShape;
using zrask::FieldKind;

// Reads an answer line back into values, field by field, as a reader of the
// line would: an independent reading of what answerText writes.
class LineReading {
  public:
    explicit LineReading(std::string line) : m_line(std::move(line)) {}

    // Follows the shape, not the text: the truth of a lookup first, then its fields in table order
    // with one blank between them. With the fields "series" and "position", the line "true [102,
    // 103] 1" gives found true, series [102, 103] and position 1.
    Answer read(const AnswerShape& shape) {
        Answer answer = Answer::object();
        if (shape.lookup) {
            answer["found"] = truth();
            // A lookup that found nothing has no fields to read, so the answer holds "found"
            // alone.
            if (!answer["found"].get<bool>()) {
                return answer;
            }
            blank();
        }
        for (size_t i = 0; i < shape.fields.size(); ++i) {
            // The blank stands between fields; the one between "found" and the first field has
            // been taken above.
            if (i > 0) {
                blank();
            }
            answer[shape.fields[i].name] = field(shape.fields[i].kind);
        }
        // The fields must use up the whole line, otherwise the layout does not describe all of it.
        EXPECT_EQ(m_at, m_line.size()) << "left over in " << m_line;
        return answer;
    }

  private:
    // Each kind has its own reader, and all of them go on from m_at. Text has no closing mark and
    // takes everything that is left, so such a field has to be the last of its shape.
    nlohmann::json field(FieldKind kind) {
        switch (kind) {
            case FieldKind::Truth:
                return truth();
            case FieldKind::ID:
                return number();
            case FieldKind::IDs:
                return list('[', ']', [this] { return number(); });
            case FieldKind::Block:
                return block();
            case FieldKind::BlockList:
                return blockList();
            case FieldKind::Text:
                return rest();
        }
        return nullptr;
    }

    // A failed take() leaves m_at where it was, so "false" is tried at the same place as "true".
    // If neither is there, the failure is recorded and reading goes on with false.
    bool truth() {
        if (take("true")) {
            return true;
        }
        EXPECT_TRUE(take("false")) << "no truth at " << m_at << " of " << m_line;
        return false;
    }

    // std::stol stops at the first character that is not part of the number and reports how many
    // it used: at "102, 103" it gives 102 and m_at moves by 3. Where no number stands it throws,
    // which also ends a list whose closing mark is missing.
    long number() {
        size_t used = 0;
        const long value = std::stol(m_line.substr(m_at), &used);
        m_at += used;
        return value;
    }

    // The closing mark is tried before each item, so "[]" gives an empty array, and a separator is
    // expected only once an item has been read. `item` reads one item at m_at and moves it on,
    // which lets lists nest.
    template <class Item>
    nlohmann::json list(char open, char close, Item item) {
        nlohmann::json items = nlohmann::json::array();
        EXPECT_TRUE(take(std::string(1, open))) << m_line;
        while (!take(std::string(1, close))) {
            if (!items.empty()) {
                EXPECT_TRUE(take(", ")) << m_line;
            }
            items.push_back(item());
        }
        return items;
    }

    // A block is a list of ID lists: "{[1, 2], [3]}" reads as [[1, 2], [3]].
    nlohmann::json block() {
        return list('{', '}', [this] { return list('[', ']', [this] { return number(); }); });
    }

    // Blocks follow each other without an outer bracket, so list() does not fit, and no blocks at
    // all are written as the word "empty". The ", " inside a block is taken by list(); one seen
    // here is therefore followed by another block.
    nlohmann::json blockList() {
        nlohmann::json blocks = nlohmann::json::array();
        if (take("empty")) {
            return blocks;
        }
        do {
            blocks.push_back(block());
        } while (take(", "));
        return blocks;
    }

    std::string rest() {
        std::string text = m_line.substr(m_at);
        m_at = m_line.size();
        return text;
    }

    void blank() { EXPECT_TRUE(take(" ")) << "no blank at " << m_at << " of " << m_line; }

    // Moves m_at only on a match, so callers can try one word after another. compare() cuts its
    // range at the end of the line, so a word longer than what is left simply does not match.
    bool take(const std::string& word) {
        if (m_line.compare(m_at, word.size(), word) != 0) {
            return false;
        }
        m_at += word.size();
        return true;
    }

    std::string m_line;
    // The place all the readers share. It moves only over characters that were matched or used, so
    // it stays within the line or at its end.
    size_t m_at = 0;
};

// Whether `value` holds what a field of the kind holds.
bool holdsKind(FieldKind kind, const nlohmann::json& value) {
    // The array check is needed because nlohmann's iterators run over a lone value as if it were a
    // sequence of one: without it, the number 5 would pass as a list of IDs. An empty array passes
    // for each of the list kinds.
    const auto allOf = [](const nlohmann::json& items, auto check) {
        return items.is_array() && std::all_of(items.begin(), items.end(), check);
    };
    const auto ids = [&allOf](const nlohmann::json& items) {
        return allOf(items, [](const nlohmann::json& id) { return id.is_number_integer(); });
    };
    const auto block = [&allOf, &ids](const nlohmann::json& items) { return allOf(items, ids); };
    switch (kind) {
        case FieldKind::Truth:
            return value.is_boolean();
        case FieldKind::ID:
            return value.is_number_integer();
        case FieldKind::IDs:
            return ids(value);
        case FieldKind::Block:
            return block(value);
        case FieldKind::BlockList:
            return allOf(value, block);
        case FieldKind::Text:
            return value.is_string();
    }
    return false;
}

// The names the answer should hold: "found" for a lookup, and the fields
// unless a lookup found nothing.
std::set<std::string> expectedKeys(const AnswerShape& shape, const Answer& answer) {
    std::set<std::string> keys;
    if (shape.lookup) {
        keys.insert("found");
        // A lookup answer that lacks "found" counts as one that found nothing; its name is still
        // expected, so the comparison with keysOf() fails.
        if (!answer.value("found", false)) {
            return keys;
        }
    }
    for (const zrask::AnswerField& field : shape.fields) {
        keys.insert(field.name);
    }
    return keys;
}

std::set<std::string> keysOf(const Answer& answer) {
    std::set<std::string> keys;
    for (const auto& item : answer.items()) {
        keys.insert(item.key());
    }
    return keys;
}

class AskQuestions : public testing::Test {
  protected:
    static void SetUpTestSuite() {
        std::ifstream file(ZR_SAMPLE_MODEL_SQL);
        std::stringstream sql;
        sql << file.rdbuf();
        std::string error;
        ASSERT_TRUE(zrdataio::useInMemoryModel(sql.str(), &error)) << error;
    }

    // The IDs of the step's rows, once each, and one that none holds.
    static std::vector<long> idsOf(long step) {
        Array<CDataExchangeTextRecipe> rows;
        CSharedTextRecipeFunctions::readTextRecipeData(step, -1, "all", rows);
        // The set drops repeated IDs and is not empty even for a step without rows, so a question
        // with arguments is asked at least once.
        std::set<long> ids = {999999};
        for (int i = 0; i < rows.getSize(); ++i) {
            ids.insert(rows[i].getID());
        }
        return {ids.begin(), ids.end()};
    }

    // Each question's argument lists: every ID, or every pair of them.
    static std::vector<std::vector<long>> argumentsOf(const zrask::Question& question,
                                                      const std::vector<long>& ids) {
        // Starting from one empty list, a question without arguments is asked once. Each round
        // then extends every list by every ID: three IDs and two arguments give 3, then 9 lists,
        // among them those that name the same ID twice.
        std::vector<std::vector<long>> lists = {{}};
        for (size_t i = 0; i < question.arguments.size(); ++i) {
            std::vector<std::vector<long>> longer;
            for (const std::vector<long>& list : lists) {
                for (const long id : ids) {
                    longer.push_back(list);
                    longer.back().push_back(id);
                }
            }
            lists = longer;
        }
        return lists;
    }

    // The structures built afresh for each question.
    zrask::StructureSource freshStructures() {
        // The reference handed out is good until the next call, which destroys the structure
        // behind it. The function captures the fixture and must not outlive it.
        return [this](long step, bool withUnitProcedures) -> CSharedParallelBlockStructure& {
            m_structure = std::make_unique<CSharedParallelBlockStructure>(step);
            if (withUnitProcedures) {
                m_structure->buildUpParallelBlockList(step);
            }
            return *m_structure;
        };
    }

    std::unique_ptr<CSharedParallelBlockStructure> m_structure;
};

TEST_F(AskQuestions, EveryAnswerHasItsLayoutAndALineThatReadsBackAsIt) {
    const zrask::StructureSource source = freshStructures();
    for (const auto& [name, question] : zrask::questions()) {
        bool someFound = false;
        for (long step = 1; step <= 4; ++step) {
            for (const std::vector<long>& args : argumentsOf(question, idsOf(step))) {
                SCOPED_TRACE(name + " on step " + std::to_string(step) + " " +
                             testing::PrintToString(args));
                const zrask::SharedAnswer answered = question.answered(source, step, args);
                const Answer& answer = answered->value;
                // This stops the test on a wrong set of names because the lookups by name below
                // read a const answer, where a missing key is not allowed.
                ASSERT_EQ(keysOf(answer), expectedKeys(question.shape, answer)) << answer;
                for (const zrask::AnswerField& field : question.shape.fields) {
                    // A lookup that found nothing lacks its fields, so only those present are
                    // checked for their kind.
                    EXPECT_TRUE(!answer.contains(field.name) ||
                                holdsKind(field.kind, answer[field.name]))
                        << field.name << " in " << answer;
                }
                const std::string& line = answered->text;
                EXPECT_EQ(LineReading(line).read(question.shape), answer) << line;
                // One hit in any of the four steps is enough, and a question that is no lookup
                // counts as found from the start.
                someFound = someFound || !question.shape.lookup || answer["found"].get<bool>();
            }
        }
        // A lookup that never finds anything would leave its fields untested.
        EXPECT_TRUE(someFound) << name << " found nothing on the sample model";
    }
}

// Reading back would still succeed if answerText and LineReading changed in the same way. Here the
// text itself is fixed, down to blanks, brackets and the word "empty".
TEST_F(AskQuestions, LinesAreWrittenAsTheToolHasAlwaysShownThem) {
    const struct {
        AnswerShape shape;
        Answer answer;
        const char* line;
    } cases[] = {
        {{false, {{"value", FieldKind::Truth}}}, {{"value", false}}, "false"},
        {{true, {{"series", FieldKind::IDs}, {"position", FieldKind::ID}}},
         {{"found", true}, {"series", {102, 103}}, {"position", 1}},
         "true [102, 103] 1"},
        {{true, {{"series", FieldKind::IDs}}}, {{"found", false}}, "false"},
        {{true, {{"block", FieldKind::Block}}},
         {{"found", true}, {"block", {{1, 2}, {3}}}},
         "true {[1, 2], [3]}"},
        {{false, {{"blocks", FieldKind::BlockList}}},
         {{"blocks", {{{1}, {2}}, {{3}, {4}}}}},
         "{[1], [2]}, {[3], [4]}"},
        {{false, {{"blocks", FieldKind::BlockList}}},
         {{"blocks", nlohmann::json::array()}},
         "empty"},
        {{false, {{"id", FieldKind::ID}}}, {{"id", -1}}, "-1"},
        {{false, {{"tree", FieldKind::Text}}}, {{"tree", "[Operation 1]"}}, "[Operation 1]"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(zrask::answerText(c.shape, c.answer), c.line);
    }
}

}  // namespace
