// SPDX-License-Identifier: Apache-2.0
// dump and load: a whole model as one text (docs/model-dump.md), and a new
// model store made from one.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iostream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "Commands.h"
#include "LineReader.h"
#include "OutputFile.h"
#include "UsageErrors.h"
#include "dataio/ModelCopy.h"
#include "dataio/ModelDump.h"
#include "dataio/ModelStore.h"

namespace zrtool {

namespace {

// No steps means the whole model, and an empty output or "-" means standard output.
struct DumpArguments {
    std::vector<std::string> steps;
    std::string output;  // -o FILE
};

struct CopyArguments {
    std::string source;
    std::string destination;
    bool replace = false;  // --replace: a destination that holds steps is emptied first
};

struct LoadArguments {
    std::string model;
    std::string file;  // FILE, or standard input when missing or "-"
};

int runDump(const GlobalOptions& options, const DumpArguments& arguments) {
    const ModelChoice model = useModelFromOptions(options);
    // chosenSteps is asked just when steps were named; otherwise dumpModel gets an empty list,
    // which stands for the whole model.
    const std::vector<long> steps =
        arguments.steps.empty() ? std::vector<long>() : chosenSteps(arguments.steps, false, model);
    std::string text;
    std::string error;
    // The text is complete before any of it goes out, so a failed dump leaves neither half a text
    // on standard output nor a changed output file.
    if (!zrdataio::dumpModel(model.path, steps, text, &error)) {
        throw ToolError("cannot dump the model store " + model.label + ": " + error);
    }
    if (arguments.output.empty() || arguments.output == "-") {
        std::cout << text;
        return kExitSuccess;
    }
    writeOutputFile(arguments.output, text);
    notes() << "wrote the dump of " << model.label << " to " << arguments.output << "\n";
    return kExitSuccess;
}

// Stream buffer iterators take the bytes as they are, blanks and line ends included, where
// formatted input would skip them. Closing the descriptor is left to the caller.
std::string readWhole(int fd, const std::string& source) {
    DescriptorInput input(fd, source);
    return std::string(std::istreambuf_iterator<char>(&input), std::istreambuf_iterator<char>());
}

// The dump that load reads, and how messages name where it came from.
std::string readDumpText(const std::string& file, std::string& source) {
    // `source` is set on each path before reading, because both the reader and the messages of
    // runLoad name the input by it. Standard input is not closed here, unlike an opened file.
    if (file.empty() || file == "-") {
        source = "standard input";
        return readWhole(STDIN_FILENO, source);
    }
    source = file;
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        throw ToolError("cannot open " + file + ": " + std::strerror(errno));
    }
    // Reading may throw, and a bare descriptor has no destructor to close it, so both ways out
    // close it and the exception then goes on to the caller.
    try {
        std::string text = readWhole(fd, source);
        ::close(fd);
        return text;
    } catch (...) {
        ::close(fd);
        throw;
    }
}

int runLoad(const LoadArguments& arguments) {
    std::string source;
    const std::string text = readDumpText(arguments.file, source);
    zrdataio::DumpLoadFault fault;
    if (!zrdataio::loadModel(arguments.model, text, &fault)) {
        const std::string where = fault.line == 0
                                      ? "cannot create the model store " +
                                            zrdataio::shownModelName(arguments.model) + ": "
                                      : source + ":" + std::to_string(fault.line) + ":" +
                                            std::to_string(fault.column) + ": ";
        throw ToolError(where + fault.reason + "; nothing was written");
    }
    notes() << "created the model store " << zrdataio::shownModelName(arguments.model) << " from "
            << source << "\n";
    return kExitSuccess;
}

// Both names go through shownModelName first, and each message, on success or failure, uses that
// form instead of the argument as typed.
int runCopy(const CopyArguments& arguments) {
    zrdataio::CopySummary summary;
    std::string error;
    const std::string source = zrdataio::shownModelName(arguments.source);
    const std::string destination = zrdataio::shownModelName(arguments.destination);
    if (!zrdataio::copyModel(arguments.source, arguments.destination, arguments.replace, &summary,
                             &error)) {
        throw ToolError("cannot copy " + source + " to " + destination + ": " + error +
                        "; nothing was written");
    }
    // Each count picks its own singular or plural: "1 row of 1 table", "0 rows of 2 tables".
    notes() << "copied " << summary.rows << (summary.rows == 1 ? " row" : " rows") << " of "
            << summary.tables << (summary.tables == 1 ? " table" : " tables") << " from " << source
            << " to " << destination;
    // This counts the steps that the destination held before, so a copy that replaced none ends
    // without the bracket.
    if (summary.steps > 0) {
        notes() << " (replacing " << summary.steps << (summary.steps == 1 ? " step" : " steps")
                << ")";
    }
    notes() << "\n";
    return kExitSuccess;
}

}  // namespace

// Each command has its own shared arguments, kept alive by the lambdas that outlast this function.
// Parsing just stores the run in `action`.
void addDumpCommands(CLI::App& app, const GlobalOptions& options, CommandAction& action) {
    auto dump = std::make_shared<DumpArguments>();
    CLI::App* dumpCommand = app.add_subcommand(
        "dump", "Write the whole model as one text, every table in key order (docs/model-dump.md)");
    dumpCommand->add_option("STEP", dump->steps,
                            "Only these steps: their rows, row details and names");
    dumpCommand->add_option("-o,--output", dump->output,
                            "File to write; standard output when missing");
    dumpCommand->callback([&action, &options, dump] {
        action = [&options, dump] { return runDump(options, *dump); };
    });

    auto load = std::make_shared<LoadArguments>();
    CLI::App* loadCommand =
        app.add_subcommand("load", "Create a new model store holding what a dump holds");
    // MODEL has no check while parsing, so a path that cannot be used comes to light in runLoad,
    // as a fault from loadModel.
    loadCommand
        ->add_option("MODEL", load->model,
                     "Path of the new model store; an existing file is refused")
        ->required();
    loadCommand->add_option("FILE", load->file, "The dump; standard input when missing or -");
    // Here, as for copy, the global options are not captured: the stores come from the command's
    // own arguments, and the model chosen globally has no influence.
    loadCommand->callback([&action, load] { action = [load] { return runLoad(*load); }; });

    auto copy = std::make_shared<CopyArguments>();
    CLI::App* copyCommand = app.add_subcommand(
        "copy",
        "Copy a whole model from one store to another, each a file or a server's URI "
        "(postgresql://...), in one transaction; a destination that holds steps only with "
        "--replace");
    copyCommand->add_option("SOURCE", copy->source, "The model store to read")
        ->required()
        ->check(storeFilePath());
    copyCommand
        ->add_option("DEST", copy->destination,
                     "The model store to write; made when it is a missing file or an empty schema")
        ->required()
        ->check(storeFilePath());
    copyCommand->add_flag("--replace", copy->replace,
                          "Replace the model of a destination that holds steps");
    copyCommand->callback([&action, copy] { action = [copy] { return runCopy(*copy); }; });
}

}  // namespace zrtool
