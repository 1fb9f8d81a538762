// SPDX-License-Identifier: Apache-2.0
#include "ask/AskQuestions.h"

#include <stdexcept>

#include "ask/AnswerNotation.h"
#include "ask/AskError.h"
#include "ask/BlockJson.h"
#include "ask/ChartAnswers.h"

namespace zrask {

namespace {

using Structure = CSharedParallelBlockStructure;
using Args = std::vector<long>;

// A structure with the operation-level list, as the step-ID constructor builds it.
Structure& operationLevel(const StructureSource& source, long step) {
    return source(step, false);
}

// A structure that also holds the unit-procedure-level list.
Structure& unitProcedureLevel(const StructureSource& source, long step) {
    return source(step, true);
}

// The values of an answer that is not a lookup.
AnswerValues given(std::vector<nlohmann::json> fields) {
    // `found` is set to true although nothing was looked up, because Question::answer leaves out
    // the fields of any values marked as not found.
    return {true, std::move(fields)};
}

// The values of a lookup: its fields only when it found its item.
AnswerValues lookedUp(bool found, std::vector<nlohmann::json> fields) {
    // On a miss the fields are dropped, so the start values of the callers' out-parameters, such
    // as -1 or an empty array, do not show up as if they were a result.
    return found ? AnswerValues{true, std::move(fields)} : AnswerValues{false, {}};
}

// The layouts the questions share.
const AnswerShape kTruth = {false, {{"value", FieldKind::Truth}}};

// The leading true marks the shape as a lookup, which makes Question::answer write a "found" field
// and answerText start with "true" or "false".
AnswerShape lookupOf(std::vector<AnswerField> fields) {
    return {true, std::move(fields)};
}

// An operation-level predicate of the structure, as an answer.
template <bool (Structure::*predicate)(long)>
AnswerValues operationPredicate(const StructureSource& source, long step, const Args& args) {
    // The member function is a template argument, so each instance is a plain function with the
    // signature the table's entries need. `args` is indexed without a check here: the caller must
    // pass as many values as the question's `arguments` names.
    Structure& structure = operationLevel(source, step);
    return given({(structure.*predicate)(args[0])});
}

template <bool (Structure::*predicate)(long)>
AnswerValues unitProcedurePredicate(const StructureSource& source, long step, const Args& args) {
    // Differs from operationPredicate only in the structure it asks for: these predicates are
    // about unit procedures, so the source is asked for the structure that holds their list too.
    Structure& structure = unitProcedureLevel(source, step);
    return given({(structure.*predicate)(args[0])});
}

// A text recipe lookup taking the step and an ID, as an answer.
template <bool (*lookup)(long, long, long&)>
AnswerValues recipeLookup(const StructureSource&, long step, const Args& args) {
    long result = -1;
    // The lookup takes the step itself and no structure, so the source stays unused. The call
    // stands before lookedUp because `result` must be filled before it is copied into the fields.
    const bool found = lookup(step, args[0], result);
    return lookedUp(found, {result});
}

// The kind decides which C++ type is read out of the JSON value, so an entry's shape must name the
// kind that fits what its function puts in that position. A value of another type makes `get`
// throw.
std::string fieldText(FieldKind kind, const nlohmann::json& value) {
    switch (kind) {
        case FieldKind::Truth:
            return value.get<bool>() ? "true" : "false";
        case FieldKind::ID:
            return std::to_string(value.get<long>());
        case FieldKind::IDs:
            return formatSeries(value.get<std::vector<long>>());
        case FieldKind::Block:
            return formatBlock(value.get<std::vector<std::vector<long>>>());
        case FieldKind::BlockList:
            return formatBlockList(value.get<std::vector<std::vector<std::vector<long>>>>());
        case FieldKind::Text:
            return value.get<std::string>();
    }
    // Reached only when `kind` holds a value that none of the cases names, for example after a
    // kind was added without a case here.
    throw std::logic_error("a field of no known kind");
}

}  // namespace

// A lookup that found the series 4, 7 and the position 1 reads "true [4, 7] 1", and one that found
// nothing reads "false". An answer that is no lookup is its fields alone, such as "true" for a
// predicate that holds.
std::string answerText(const AnswerShape& shape, const Answer& answer) {
    // This has to return before the loop: the answer of a failed lookup has no fields but "found",
    // so `at` would throw for the first name in the shape.
    if (shape.lookup && !answer.at("found").get<bool>()) {
        return "false";
    }
    std::string text = shape.lookup ? "true" : "";
    for (const AnswerField& field : shape.fields) {
        // Fields are written in the order of the shape, whatever order the JSON object keeps its
        // keys in. The space is left out only while the text is still empty, as for the first
        // field of an answer that is no lookup.
        text += (text.empty() ? "" : " ") + fieldText(field.kind, answer.at(field.name));
    }
    return text;
}

SharedAnswer withText(const AnswerShape& shape, Answer value) {
    // The text is made first because the next statement moves `value` away.
    std::string text = answerText(shape, value);
    return std::make_shared<const AnswerWithText>(
        AnswerWithText{std::move(value), std::move(text)});
}

// Runs the question and gives its unnamed values their names: the value at position i goes under
// the name of the shape's field i. The functions in the table must therefore return their values
// in the order in which their shape lists the fields.
Answer Question::answer(const StructureSource& source, long step, const Args& args) const {
    AnswerValues values = answering(source, step, args);
    Answer named = Answer::object();
    if (shape.lookup) {
        // Written on a miss as well, since answerText reads it to tell the two cases apart.
        named["found"] = values.found;
    }
    if (!values.found) {
        return named;
    }
    // Values and names are matched by position alone. With fewer values than fields the loop below
    // would read past the end, and with more the surplus would be lost unnoticed.
    if (values.fields.size() != shape.fields.size()) {
        throw std::logic_error("an answer whose values do not fit its fields");
    }
    for (size_t i = 0; i < shape.fields.size(); ++i) {
        named[shape.fields[i].name] = std::move(values.fields[i]);
    }
    return named;
}

// One entry per question: the table is as long as the list of questions.
// NOLINTNEXTLINE(readability-function-size)
const std::map<std::string, Question>& questions() {
    // These shapes stand before the table because its entries are built from them, on the first
    // call. They are shared by questions that answer with the same field name and kind; a shape
    // used once is written in its entry.
    static const AnswerShape series = lookupOf({{"series", FieldKind::IDs}});
    static const AnswerShape block = lookupOf({{"block", FieldKind::Block}});
    static const AnswerShape blockID = lookupOf({{"blockID", FieldKind::ID}});
    static const AnswerShape operations = lookupOf({{"operations", FieldKind::IDs}});
    static const AnswerShape unitProcedures = lookupOf({{"unitProcedures", FieldKind::IDs}});
    static const AnswerShape operation = lookupOf({{"operation", FieldKind::ID}});
    static const AnswerShape unitProcedure = lookupOf({{"unitProcedure", FieldKind::ID}});
    static const AnswerShape blockList = {false, {{"blocks", FieldKind::BlockList}}};
    // Each entry holds the names of the arguments, the shape of the answer and the function that
    // computes it. The argument names are in the order of `args`, so "BLOCKID" in {"OP",
    // "BLOCKID"} is args[1].
    static const std::map<std::string, Question> table = {
        {"blocks",
         {{},
          blockList,
          [](const StructureSource& source, long step, const Args&) {
              return given({blockListJson(operationLevel(source, step).m_parallelBlockList)});
          }}},
        {"blocks-up",
         {{},
          blockList,
          [](const StructureSource& source, long step, const Args&) {
              // The structure must come from unitProcedureLevel, which asks the source for the one
              // that also holds this list.
              return given({blockListJson(unitProcedureLevel(source, step).m_upParallelBlockList)});
          }}},
        {"isFirstOperationInFirstSeries",
         {{"OP"}, kTruth, operationPredicate<&Structure::isFirstOperationInFirstSeries>}},
        {"isFirstOpInNonFirstSeries",
         {{"OP"}, kTruth, operationPredicate<&Structure::isFirstOpInNonFirstSeries>}},
        {"isFirstItemInNonFirstSeries",
         {{"OP"}, kTruth, operationPredicate<&Structure::isFirstItemInNonFirstSeries>}},
        {"isNonFirstOpInSeries",
         {{"OP"}, kTruth, operationPredicate<&Structure::isNonFirstOpInSeries>}},
        {"isOperationInParallelBlock",
         {{"OP"}, kTruth, operationPredicate<&Structure::isOperationInParallelBlock>}},
        {"isFirstUpInFirstSeries",
         {{"UP"}, kTruth, unitProcedurePredicate<&Structure::isFirstUpInFirstSeries>}},
        {"isFirstUpInNonFirstSeries",
         {{"UP"}, kTruth, unitProcedurePredicate<&Structure::isFirstUpInNonFirstSeries>}},
        {"isUpInParallelBlock",
         {{"UP"}, kTruth, unitProcedurePredicate<&Structure::isUpInParallelBlock>}},
        {"getPrevOpIDInSeries",
         {{"OP"},
          {false, {{"id", FieldKind::ID}}},
          [](const StructureSource& source, long step, const Args& args) {
              // This is no lookup: whatever ID the structure returns is the answer, without a
              // "found" field that would tell a miss from a hit.
              return given({operationLevel(source, step).getPrevOpIDInSeries(args[0])});
          }}},
        {"getSeries",
         {{"OP"},
          lookupOf({{"series", FieldKind::IDs}, {"position", FieldKind::ID}}),
          [](const StructureSource& source, long step, const Args& args) {
              Array<long> found;
              int position = 0;
              // The call is a statement of its own because the order in which function arguments
              // are evaluated is not fixed: inside lookedUp, `found` and `position` could be read
              // before the call had filled them. The other lookups keep to the same order.
              const bool isFound = operationLevel(source, step).getSeries(args[0], found, position);
              // Two values in the order of the shape, series first. The position is not an ID, but
              // it takes that kind because it is written as a single number.
              return lookedUp(isFound, {seriesJson(found), position});
          }}},
        {"getParallelBlock",
         {{"OP"},
          block,
          [](const StructureSource& source, long step, const Args& args) {
              Array<Array<long>> found;
              const bool isFound = operationLevel(source, step).getParallelBlock(args[0], found);
              return lookedUp(isFound, {blockJson(found)});
          }}},
        {"getUpParallelBlock",
         {{"UP"},
          block,
          [](const StructureSource& source, long step, const Args& args) {
              Array<Array<long>> found;
              const bool isFound =
                  unitProcedureLevel(source, step).getUpParallelBlock(args[0], found);
              return lookedUp(isFound, {blockJson(found)});
          }}},
        {"getParallelBlockID",
         {{"OP"},
          blockID,
          [](const StructureSource& source, long step, const Args& args) {
              long id = -1;
              // The step is needed twice: once to get the structure and once as an argument of the
              // method itself.
              const bool found = operationLevel(source, step).getParallelBlockID(step, args[0], id);
              return lookedUp(found, {id});
          }}},
        {"getUpParallelBlockID",
         {{"UP"},
          blockID,
          [](const StructureSource& source, long step, const Args& args) {
              long id = -1;
              const bool found =
                  unitProcedureLevel(source, step).getUpParallelBlockID(step, args[0], id);
              return lookedUp(found, {id});
          }}},
        {"getParallelOperationSet",
         {{"OP"},
          operations,
          [](const StructureSource& source, long step, const Args& args) {
              // The order of the arguments picks the overload. With the set first and the step and
              // ID after it, args[0] is taken as an operation; getParallelOperationSetOfBlock
              // passes the set last, and there args[0] is a block ID.
              Array<long> set;
              const bool found =
                  operationLevel(source, step).getParallelOperationSet(set, step, args[0]);
              return lookedUp(found, {seriesJson(set)});
          }}},
        {"getParallelUpSet",
         {{"UP"},
          unitProcedures,
          [](const StructureSource& source, long step, const Args& args) {
              Array<long> set;
              const bool found =
                  unitProcedureLevel(source, step).getParallelUpSet(set, step, args[0]);
              return lookedUp(found, {seriesJson(set)});
          }}},
        {"getParallelOperationSetOfBlock",
         {{"BLOCKID"},
          operations,
          [](const StructureSource& source, long step, const Args& args) {
              Array<long> set;
              // The set stands last here, which selects the overload that takes a block ID. Moving
              // it to the front would still compile, but would ask about an operation with that
              // number.
              const bool found =
                  operationLevel(source, step).getParallelOperationSet(step, args[0], set);
              return lookedUp(found, {seriesJson(set)});
          }}},
        {"getParallelUpSetOfBlock",
         {{"BLOCKID"},
          unitProcedures,
          [](const StructureSource& source, long step, const Args& args) {
              Array<long> set;
              // As with the operations, the set in last place makes args[0] a block ID;
              // getParallelUpSet passes it first for a unit procedure.
              const bool found =
                  unitProcedureLevel(source, step).getParallelUpSet(step, args[0], set);
              return lookedUp(found, {seriesJson(set)});
          }}},
        {"isInParallelBlock",
         {{"OP", "BLOCKID"},
          kTruth,
          [](const StructureSource& source, long step, const Args& args) {
              return given(
                  {operationLevel(source, step).isInParallelBlock(step, args[0], args[1])});
          }}},
        {"areTwoOperationsInParallel",
         {{"OP1", "OP2"},
          series,
          [](const StructureSource& source, long step, const Args& args) {
              Array<long> found;
              // Unlike isInParallelBlock this is a lookup and not a plain truth value, because the
              // method also hands back a series when it answers true.
              const bool isFound =
                  operationLevel(source, step).areTwoOperationsInParallel(args[0], args[1], found);
              return lookedUp(isFound, {seriesJson(found)});
          }}},
        {"isParallelBlockInStep",
         {{},
          kTruth,
          [](const StructureSource& source, long step, const Args&) {
              return given({operationLevel(source, step).isParallelBlockInStep(step)});
          }}},
        {"chart.areTwoOperationsInParallel",
         {{"OP1", "OP2"},
          kTruth,
          [](const StructureSource&, long step, const Args& args) {
              // The chart questions leave the source unused and pass on only the step and the IDs.
              // The last argument chooses what is asked about the pair: false for in parallel,
              // true for alternatives, as in chart.areAlternatives.
              return given(
                  {chartPairAnswer(step, zrchart::NodeKind::Operation, args[0], args[1], false)});
          }}},
        {"chart.areTwoUnitProceduresInParallel",
         {{"UP1", "UP2"},
          kTruth,
          [](const StructureSource&, long step, const Args& args) {
              return given({chartPairAnswer(step, zrchart::NodeKind::UnitProcedure, args[0],
                                            args[1], false)});
          }}},
        {"chart.areAlternatives",
         {{"OP1", "OP2"},
          kTruth,
          [](const StructureSource&, long step, const Args& args) {
              return given(
                  {chartPairAnswer(step, zrchart::NodeKind::Operation, args[0], args[1], true)});
          }}},
        {"chart.parallelOperationSet",
         {{"OP"},
          operations,
          [](const StructureSource&, long step, const Args& args) {
              std::vector<long> ids;
              const bool found = chartSetAnswer(step, zrchart::NodeKind::Operation, args[0], ids);
              // The IDs are already in a std::vector, which the JSON library turns into an array
              // by itself; the Array results above go through seriesJson first.
              return lookedUp(found, {ids});
          }}},
        {"chart.parallelUpSet",
         {{"UP"},
          unitProcedures,
          [](const StructureSource&, long step, const Args& args) {
              std::vector<long> ids;
              const bool found =
                  chartSetAnswer(step, zrchart::NodeKind::UnitProcedure, args[0], ids);
              return lookedUp(found, {ids});
          }}},
        {"chart.tree",
         {{},
          {false, {{"tree", FieldKind::Text}}},
          [](const StructureSource&, long step, const Args&) {
              // The tree arrives as finished text, so answerText passes it on unchanged.
              return given({chartTreeAnswer(step)});
          }}},
        {"recipe.getFirstOperationInParallelBlock",
         {{"BLOCKID"},
          operation,
          recipeLookup<&CSharedTextRecipeFunctions::getFirstOperationInParallelBlock>}},
        {"recipe.getFirstUpInParallelBlock",
         {{"BLOCKID"},
          unitProcedure,
          recipeLookup<&CSharedTextRecipeFunctions::getFirstUpInParallelBlock>}},
        {"recipe.getFirstOperationInUnitProcedure",
         {{"UP"},
          operation,
          recipeLookup<&CSharedTextRecipeFunctions::getFirstOperationInUnitProcedure>}},
        {"recipe.getParallelBlockID",
         {{"ID"}, blockID, recipeLookup<&CSharedTextRecipeFunctions::getParallelBlockID>}},
        {"recipe.getParallelBlockIDFromOperation",
         {{"OP"},
          blockID,
          recipeLookup<&CSharedTextRecipeFunctions::getParallelBlockIDFromOperation>}},
    };
    return table;
}

// The name must match a key exactly, prefix such as "chart." included; an unknown name gives null.
// The pointer stays valid until the program ends, since the table is static and const.
const Question* findQuestion(const std::string& name) {
    const auto found = questions().find(name);
    return found == questions().end() ? nullptr : &found->second;
}

// False means that the step was read and has no rows. A read that fails throws instead, so a
// caller cannot take it for an empty step.
bool holdsStep(long step) {
    CInterfaceTextRecipe recipe;
    zrdataio::StepSnapshot rows;
    // A call that reports success but leaves the snapshot null counts as a failure too, which
    // keeps the dereference below from meeting a null pointer.
    if (!recipe.readStepRows(step, rows) || !rows) {
        throw AskError("cannot read the rows of step " + std::to_string(step));
    }
    return !rows->empty();
}

// Gives "STEP areTwoOperationsInParallel OP1 OP2" for a question with two arguments, and "STEP
// chart.tree" for one with none.
std::string questionUsage(const std::string& name, const Question& question) {
    std::string text = "STEP " + name;
    for (const char* argument : question.arguments) {
        // The space is made a std::string first because two C strings cannot be joined with +.
        text += std::string(" ") + argument;
    }
    return text;
}

}  // namespace zrask
