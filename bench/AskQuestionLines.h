// SPDX-License-Identifier: Apache-2.0
#pragma once

// The batch of questions that the ask benchmarks put to `zrshared ask -`:
// every question of the batch format in turn, its OP, UP and BLOCK words
// replaced by IDs of the step, taken round-robin.
#include <iterator>
#include <string>
#include <vector>

namespace zrbench {

// The IDs that the questions ask about. A kind without IDs is asked about
// with the ID 1, which names nothing in the benchmarks' steps.
struct AskedIDs {
    std::vector<long> operations;
    std::vector<long> unitProcedures;
    std::vector<long> blocks;
};

// `count` question lines about `step`, one a line, without line ends.
inline std::vector<std::string> askQuestionLines(long step, const AskedIDs& ids, size_t count) {
    const char* const templates[] = {
        "blocks",
        "blocks-up",
        "isFirstOperationInFirstSeries OP",
        "isFirstOpInNonFirstSeries OP",
        "isFirstItemInNonFirstSeries OP",
        "isNonFirstOpInSeries OP",
        "isOperationInParallelBlock OP",
        "isFirstUpInFirstSeries UP",
        "isFirstUpInNonFirstSeries UP",
        "isUpInParallelBlock UP",
        "getPrevOpIDInSeries OP",
        "getSeries OP",
        "getParallelBlock OP",
        "getUpParallelBlock UP",
        "getParallelBlockID OP",
        "getUpParallelBlockID UP",
        "getParallelOperationSet OP",
        "getParallelUpSet UP",
        "getParallelOperationSetOfBlock BLOCK",
        "getParallelUpSetOfBlock BLOCK",
        "isInParallelBlock OP BLOCK",
        "areTwoOperationsInParallel OP OP",
        "isParallelBlockInStep",
        "recipe.getFirstOperationInParallelBlock BLOCK",
        "recipe.getFirstUpInParallelBlock BLOCK",
        "recipe.getFirstOperationInUnitProcedure UP",
        "recipe.getParallelBlockID OP",
        "recipe.getParallelBlockIDFromOperation OP",
    };
    const std::vector<long> none = {1};
    std::vector<std::string> lines;
    lines.reserve(count);
    size_t asked = 0;
    for (size_t i = 0; lines.size() < count; ++i) {
        std::string line = std::to_string(step) + " " + templates[i % std::size(templates)];
        auto replace = [&line, &asked, &none](const std::string& word, const std::vector<long>& from) {
            const std::vector<long>& choices = from.empty() ? none : from;
            for (size_t at = line.find(word); at != std::string::npos; at = line.find(word)) {
                line.replace(at, word.size(), std::to_string(choices[asked++ % choices.size()]));
            }
        };
        replace("BLOCK", ids.blocks);
        replace("OP", ids.operations);
        replace("UP", ids.unitProcedures);
        lines.push_back(line);
    }
    return lines;
}

}  // namespace zrbench
