// SPDX-License-Identifier: Apache-2.0
// Writes the inputs of one cell of the ask grid (bench/ask-grid.sh): the rows
// of a step, in the notation `zrshared import` reads, and 10,000 questions
// about it, every question of the batch format in turn.
//
//   ask_grid_inputs ROWS NESTING ROWS_FILE QUESTIONS_FILE
//
// The step starts with NESTING blocks each nested right after an operation
// of the block around it, and is filled up to ROWS rows with flat blocks of
// operations and unit procedures.
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "AskQuestionLines.h"

namespace {

struct Recipe {
    std::vector<std::string> rows;
    std::vector<long> operations;
    std::vector<long> unitProcedures;
    std::vector<long> blocks;
    long nextID = 1;

    long operation() {
        operations.push_back(nextID);
        rows.push_back("Operation " + std::to_string(nextID));
        return nextID++;
    }
    void unitProcedure() {
        unitProcedures.push_back(nextID);
        rows.push_back("Unit Procedure " + std::to_string(nextID++));
    }
    void startBlock() {
        blocks.push_back(nextID);
        rows.push_back("Start Parallel " + std::to_string(nextID++));
    }
};

// NESTING levels: each level's first series ends in an operation followed at
// once by the next level's block; each level closes with a second series.
void addNested(Recipe& recipe, int nesting) {
    for (int level = 0; level < nesting; ++level) {
        recipe.startBlock();
        recipe.rows.push_back("Series");
        recipe.operation();
    }
    for (int level = 0; level < nesting; ++level) {
        recipe.rows.push_back("Series");
        recipe.operation();
        recipe.rows.push_back("End Parallel");
    }
}

// Flat blocks of 8 rows until the step has `rows` rows, then single rows.
void fill(Recipe& recipe, size_t rows) {
    while (recipe.rows.size() + 8 <= rows) {
        recipe.startBlock();
        recipe.rows.push_back("Series");
        recipe.unitProcedure();
        recipe.operation();
        recipe.rows.push_back("Series");
        recipe.operation();
        recipe.operation();
        recipe.rows.push_back("End Parallel");
    }
    while (recipe.rows.size() < rows) {
        recipe.operation();
    }
}

std::vector<std::string> questionsFor(const Recipe& recipe, int count) {
    const zrbench::AskedIDs ids{recipe.operations, recipe.unitProcedures, recipe.blocks};
    return zrbench::askQuestionLines(1, ids, static_cast<size_t>(count));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::cerr << "usage: ask_grid_inputs ROWS NESTING ROWS_FILE QUESTIONS_FILE\n";
        return 2;
    }
    const size_t rows = std::stoul(argv[1]);
    const int nesting = std::stoi(argv[2]);
    Recipe recipe;
    addNested(recipe, nesting);
    fill(recipe, rows);
    std::ofstream rowsFile(argv[3]);
    for (const std::string& row : recipe.rows) {
        rowsFile << row << "\n";
    }
    std::ofstream questions(argv[4]);
    for (const std::string& line : questionsFor(recipe, 10000)) {
        questions << line << "\n";
    }
    return rowsFile && questions ? 0 : 1;
}
