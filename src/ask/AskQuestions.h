// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "ZRSharedClasses.h"

// The questions about a step that the library answers: one table, shared by
// every caller that offers them (the tool's `ask`, the scripting module), so
// that a question and its answer are the same everywhere. Each question
// describes its answer once, as named typed fields; the answer is given as
// those values, and its one-line text is written from them, so that the two
// forms cannot disagree.
namespace zrask {

// Where a question takes the step's parallel block structure from: the
// structure with its operation-level list, and with the unit-procedure-level
// list too when `withUnitProcedures`. It stays valid while the question is
// answered. A caller may keep structures between questions or build each
// afresh.
using StructureSource =
    std::function<CSharedParallelBlockStructure&(long step, bool withUnitProcedures)>;

// What one field of an answer holds, and how the answer line writes it.
enum class FieldKind {
    Truth,      // a boolean: true, false
    ID,         // a whole number: 103
    IDs,        // a series or a set of IDs: [102, 103]
    Block,      // a parallel block, a list of series: {[102, 103], [104]}
    BlockList,  // a list of blocks: {[1], [2]}, {[3], [4]}, or "empty"
    Text,       // a notation or stored text, as it is
};

struct AnswerField {
    const char* name;
    FieldKind kind;
};

// The layout of a question's answer. A lookup's answer starts with "found";
// its other fields are there only when it is true, and its line is "false",
// or "true" followed by the fields. Any other answer holds all its fields,
// and its line is the fields joined by blanks.
struct AnswerShape {
    bool lookup;
    std::vector<AnswerField> fields;
};

// An answer as typed values: a JSON object with the fields of its shape.
using Answer = nlohmann::json;

// The answer line of `answer`, which has the layout of `shape`: "true ...",
// "false", a number or a notation.
std::string answerText(const AnswerShape& shape, const Answer& answer);

// What the library gives for a question: whether a lookup found its item,
// and the values of the shape's fields in their order (none when a lookup
// found nothing). The shape names them.
struct AnswerValues {
    bool found = true;
    std::vector<nlohmann::json> fields;
};

// An answer with its line, written once: what is kept between questions and
// shared by those that ask them again, so that a kept answer costs neither
// a copy of its values nor a new line.
struct AnswerWithText {
    Answer value;
    std::string text;
};
using SharedAnswer = std::shared_ptr<const AnswerWithText>;

// The answer, which has the layout of `shape`, with its line.
SharedAnswer withText(const AnswerShape& shape, Answer value);

// One question: the names of its arguments (all whole numbers: "OP", "UP",
// "BLOCKID", "ID", ...), the layout of its answer and how the library
// answers it, given the step and arguments as many as it names.
struct Question {
    std::vector<const char*> arguments;
    AnswerShape shape;
    AnswerValues (*answering)(const StructureSource& source, long step,
                              const std::vector<long>& args);

    // The answer as named typed values; throws AskError when rows it needs
    // cannot be read.
    Answer answer(const StructureSource& source, long step, const std::vector<long>& args) const;

    // The answer with its line.
    SharedAnswer answered(const StructureSource& source, long step,
                          const std::vector<long>& args) const {
        return withText(shape, answer(source, step, args));
    }
};

// Every question by its name, in name order.
const std::map<std::string, Question>& questions();

// The question of that name; nullptr when there is none.
const Question* findQuestion(const std::string& name);

// Whether the model in use holds the step (has a row of it), told from the
// data library's read of its rows: the read that the answer's own reads then
// share, so that asking costs no query of its own. Throws AskError when the
// rows cannot be read.
bool holdsStep(long step);

// How the question is asked: "STEP name ARG...".
std::string questionUsage(const std::string& name, const Question& question);

}  // namespace zrask
