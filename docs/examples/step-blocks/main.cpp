// SPDX-License-Identifier: Apache-2.0
// step-blocks: the parallel blocks of one step of a model store, each named
// by the ID of the "Start Parallel" row that opened it and with the rows it
// spans.
//
//   step-blocks MODEL STEP [--up]
//
// --up shows the unit-procedure level instead of the operation level. Exit
// status 0 with the blocks, 2 when the arguments or the store are wrong.
#include <ZRSharedClasses.h>
#include <dataio/ModelStore.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

int usage() {
    std::fprintf(stderr, "usage: step-blocks MODEL STEP [--up]\n");
    return 2;
}

// Prints "[102, 103]".
void printSeries(const Array<long>& series) {
    std::printf("[");
    const char* separator = "";
    for (long id : series) {
        std::printf("%s%ld", separator, id);
        separator = ", ";
    }
    std::printf("]");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3 || argc > 4 || (argc == 4 && std::string(argv[3]) != "--up")) {
        return usage();
    }
    const std::string model = argv[1];
    char* end = nullptr;
    const long step = std::strtol(argv[2], &end, 10);
    if (end == argv[2] || *end != '\0') {
        return usage();
    }
    const CRowFinding::Level level =
        argc == 4 ? CRowFinding::Level::UnitProcedure : CRowFinding::Level::Operation;

    // A store that cannot be read would read as steps without rows: ask the
    // data library first, so that a failure is never shown as an answer.
    std::vector<zrdataio::StepSummary> steps;
    std::string error;
    if (!zrdataio::listSteps(model, steps, &error)) {
        std::fprintf(stderr, "step-blocks: cannot read %s: %s\n", model.c_str(), error.c_str());
        return 2;
    }
    zrdataio::setModelPath(model);

    Array<Array<Array<long>>> blocks;
    Array<CBlockOrigin> origins;
    if (!CBlockOrigins::buildWithOrigins(step, level, blocks, origins)) {
        std::fprintf(stderr, "step-blocks: cannot read the rows of step %ld\n", step);
        return 2;
    }
    int index = 0;
    for (const Array<Array<long>>& block : blocks) {
        const CBlockOrigin& origin = origins[index++];
        std::printf("block %ld (rows %d to %d):", origin.blockID, origin.startRow, origin.endRow);
        for (const Array<long>& series : block) {
            std::printf(" ");
            printSeries(series);
        }
        std::printf("\n");
    }
    if (blocks.getSize() == 0) {
        std::printf("no blocks\n");
    }
    return 0;
}
