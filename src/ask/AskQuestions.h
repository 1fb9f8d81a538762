#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "ZRSharedClasses.h"

// The questions about a step that the library answers in words: one table,
// shared by every caller that offers them (the tool's `ask`, the scripting
// module), so that a question and its answer text are the same everywhere.
namespace zrask {

// Where a question takes the step's parallel block structure from: the
// structure with its operation-level list, and with the unit-procedure-level
// list too when `withUnitProcedures`. It stays valid while the question is
// answered. A caller may keep structures between questions or build each
// afresh.
using StructureSource =
    std::function<CSharedParallelBlockStructure&(long step, bool withUnitProcedures)>;

// One question: the names of its arguments (all whole numbers: "OP", "UP",
// "BLOCKID", "ID", ...) and how the library answers it, given the step and
// arguments as many as it names. The answer is one line, "true ...", "false",
// a number or a notation; throws AskError when rows it needs cannot be read.
struct Question {
    std::vector<const char*> arguments;
    std::string (*answer)(const StructureSource& source, long step, const std::vector<long>& args);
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
