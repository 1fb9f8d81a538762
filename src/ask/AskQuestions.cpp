#include "ask/AskQuestions.h"

#include "ask/AnswerNotation.h"
#include "ask/AskError.h"
#include "ask/ChartAnswers.h"

namespace zrask {

namespace {

using Structure = CSharedParallelBlockStructure;

// A structure with the operation-level list, as the step-ID constructor builds it.
Structure& operationLevel(const StructureSource& source, long step) {
    return source(step, false);
}

// A structure that also holds the unit-procedure-level list.
Structure& unitProcedureLevel(const StructureSource& source, long step) {
    return source(step, true);
}

std::string truth(bool value) {
    return value ? "true" : "false";
}

std::string withSeries(bool found, const Array<long>& series) {
    return found ? "true " + formatSeries(series) : "false";
}

std::string withBlock(bool found, const Array<Array<long>>& block) {
    return found ? "true " + formatBlock(block) : "false";
}

std::string withID(bool found, long id) {
    return found ? "true " + std::to_string(id) : "false";
}

// An operation-level predicate of the structure, as an answer.
template <bool (Structure::*predicate)(long)>
std::string operationPredicate(const StructureSource& source, long step,
                               const std::vector<long>& args) {
    Structure& structure = operationLevel(source, step);
    return truth((structure.*predicate)(args[0]));
}

template <bool (Structure::*predicate)(long)>
std::string unitProcedurePredicate(const StructureSource& source, long step,
                                   const std::vector<long>& args) {
    Structure& structure = unitProcedureLevel(source, step);
    return truth((structure.*predicate)(args[0]));
}

// A text recipe lookup taking the step and an ID, as an answer.
template <bool (*lookup)(long, long, long&)>
std::string recipeLookup(const StructureSource&, long step, const std::vector<long>& args) {
    long result = -1;
    const bool found = lookup(step, args[0], result);
    return withID(found, result);
}

}  // namespace

// One entry per question: the table is as long as the list of questions.
// NOLINTNEXTLINE(readability-function-size)
const std::map<std::string, Question>& questions() {
    static const std::map<std::string, Question> table = {
        {"blocks",
         {{},
          [](const StructureSource& source, long step, const std::vector<long>&) {
              return formatBlockList(operationLevel(source, step).m_parallelBlockList);
          }}},
        {"blocks-up",
         {{},
          [](const StructureSource& source, long step, const std::vector<long>&) {
              return formatBlockList(unitProcedureLevel(source, step).m_upParallelBlockList);
          }}},
        {"isFirstOperationInFirstSeries",
         {{"OP"}, operationPredicate<&Structure::isFirstOperationInFirstSeries>}},
        {"isFirstOpInNonFirstSeries",
         {{"OP"}, operationPredicate<&Structure::isFirstOpInNonFirstSeries>}},
        {"isFirstItemInNonFirstSeries",
         {{"OP"}, operationPredicate<&Structure::isFirstItemInNonFirstSeries>}},
        {"isNonFirstOpInSeries", {{"OP"}, operationPredicate<&Structure::isNonFirstOpInSeries>}},
        {"isOperationInParallelBlock",
         {{"OP"}, operationPredicate<&Structure::isOperationInParallelBlock>}},
        {"isFirstUpInFirstSeries",
         {{"UP"}, unitProcedurePredicate<&Structure::isFirstUpInFirstSeries>}},
        {"isFirstUpInNonFirstSeries",
         {{"UP"}, unitProcedurePredicate<&Structure::isFirstUpInNonFirstSeries>}},
        {"isUpInParallelBlock", {{"UP"}, unitProcedurePredicate<&Structure::isUpInParallelBlock>}},
        {"getPrevOpIDInSeries",
         {{"OP"},
          [](const StructureSource& source, long step, const std::vector<long>& args) {
              return std::to_string(operationLevel(source, step).getPrevOpIDInSeries(args[0]));
          }}},
        {"getSeries",
         {{"OP"},
          [](const StructureSource& source, long step, const std::vector<long>& args) {
              Array<long> series;
              int position = 0;
              const bool found = operationLevel(source, step).getSeries(args[0], series, position);
              return found ? withSeries(true, series) + " " + std::to_string(position)
                           : std::string("false");
          }}},
        {"getParallelBlock",
         {{"OP"},
          [](const StructureSource& source, long step, const std::vector<long>& args) {
              Array<Array<long>> block;
              const bool found = operationLevel(source, step).getParallelBlock(args[0], block);
              return withBlock(found, block);
          }}},
        {"getUpParallelBlock",
         {{"UP"},
          [](const StructureSource& source, long step, const std::vector<long>& args) {
              Array<Array<long>> block;
              const bool found =
                  unitProcedureLevel(source, step).getUpParallelBlock(args[0], block);
              return withBlock(found, block);
          }}},
        {"getParallelBlockID",
         {{"OP"},
          [](const StructureSource& source, long step, const std::vector<long>& args) {
              long blockID = -1;
              const bool found =
                  operationLevel(source, step).getParallelBlockID(step, args[0], blockID);
              return withID(found, blockID);
          }}},
        {"getUpParallelBlockID",
         {{"UP"},
          [](const StructureSource& source, long step, const std::vector<long>& args) {
              long blockID = -1;
              const bool found =
                  unitProcedureLevel(source, step).getUpParallelBlockID(step, args[0], blockID);
              return withID(found, blockID);
          }}},
        {"getParallelOperationSet",
         {{"OP"},
          [](const StructureSource& source, long step, const std::vector<long>& args) {
              Array<long> set;
              const bool found =
                  operationLevel(source, step).getParallelOperationSet(set, step, args[0]);
              return withSeries(found, set);
          }}},
        {"getParallelUpSet",
         {{"UP"},
          [](const StructureSource& source, long step, const std::vector<long>& args) {
              Array<long> set;
              const bool found =
                  unitProcedureLevel(source, step).getParallelUpSet(set, step, args[0]);
              return withSeries(found, set);
          }}},
        {"getParallelOperationSetOfBlock",
         {{"BLOCKID"},
          [](const StructureSource& source, long step, const std::vector<long>& args) {
              Array<long> set;
              const bool found =
                  operationLevel(source, step).getParallelOperationSet(step, args[0], set);
              return withSeries(found, set);
          }}},
        {"getParallelUpSetOfBlock",
         {{"BLOCKID"},
          [](const StructureSource& source, long step, const std::vector<long>& args) {
              Array<long> set;
              const bool found =
                  unitProcedureLevel(source, step).getParallelUpSet(step, args[0], set);
              return withSeries(found, set);
          }}},
        {"isInParallelBlock",
         {{"OP", "BLOCKID"},
          [](const StructureSource& source, long step, const std::vector<long>& args) {
              return truth(operationLevel(source, step).isInParallelBlock(step, args[0], args[1]));
          }}},
        {"areTwoOperationsInParallel",
         {{"OP1", "OP2"},
          [](const StructureSource& source, long step, const std::vector<long>& args) {
              Array<long> series;
              const bool found =
                  operationLevel(source, step).areTwoOperationsInParallel(args[0], args[1], series);
              return withSeries(found, series);
          }}},
        {"isParallelBlockInStep",
         {{},
          [](const StructureSource& source, long step, const std::vector<long>&) {
              return truth(operationLevel(source, step).isParallelBlockInStep(step));
          }}},
        {"chart.areTwoOperationsInParallel",
         {{"OP1", "OP2"},
          [](const StructureSource&, long step, const std::vector<long>& args) {
              return chartPairAnswer(step, zrchart::NodeKind::Operation, args[0], args[1], false);
          }}},
        {"chart.areTwoUnitProceduresInParallel",
         {{"UP1", "UP2"},
          [](const StructureSource&, long step, const std::vector<long>& args) {
              return chartPairAnswer(step, zrchart::NodeKind::UnitProcedure, args[0], args[1],
                                     false);
          }}},
        {"chart.areAlternatives",
         {{"OP1", "OP2"},
          [](const StructureSource&, long step, const std::vector<long>& args) {
              return chartPairAnswer(step, zrchart::NodeKind::Operation, args[0], args[1], true);
          }}},
        {"chart.parallelOperationSet",
         {{"OP"},
          [](const StructureSource&, long step, const std::vector<long>& args) {
              return chartSetAnswer(step, zrchart::NodeKind::Operation, args[0]);
          }}},
        {"chart.parallelUpSet",
         {{"UP"},
          [](const StructureSource&, long step, const std::vector<long>& args) {
              return chartSetAnswer(step, zrchart::NodeKind::UnitProcedure, args[0]);
          }}},
        {"chart.tree",
         {{},
          [](const StructureSource&, long step, const std::vector<long>&) {
              return chartTreeAnswer(step);
          }}},
        {"recipe.getFirstOperationInParallelBlock",
         {{"BLOCKID"},
          recipeLookup<&CSharedTextRecipeFunctions::getFirstOperationInParallelBlock>}},
        {"recipe.getFirstUpInParallelBlock",
         {{"BLOCKID"}, recipeLookup<&CSharedTextRecipeFunctions::getFirstUpInParallelBlock>}},
        {"recipe.getFirstOperationInUnitProcedure",
         {{"UP"}, recipeLookup<&CSharedTextRecipeFunctions::getFirstOperationInUnitProcedure>}},
        {"recipe.getParallelBlockID",
         {{"ID"}, recipeLookup<&CSharedTextRecipeFunctions::getParallelBlockID>}},
        {"recipe.getParallelBlockIDFromOperation",
         {{"OP"}, recipeLookup<&CSharedTextRecipeFunctions::getParallelBlockIDFromOperation>}},
    };
    return table;
}

const Question* findQuestion(const std::string& name) {
    const auto found = questions().find(name);
    return found == questions().end() ? nullptr : &found->second;
}

bool holdsStep(long step) {
    CInterfaceTextRecipe recipe;
    zrdataio::StepSnapshot rows;
    if (!recipe.readStepRows(step, rows) || !rows) {
        throw AskError("cannot read the rows of step " + std::to_string(step));
    }
    return !rows->empty();
}

std::string questionUsage(const std::string& name, const Question& question) {
    std::string text = "STEP " + name;
    for (const char* argument : question.arguments) {
        text += std::string(" ") + argument;
    }
    return text;
}

}  // namespace zrask
