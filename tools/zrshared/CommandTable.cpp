// SPDX-License-Identifier: Apache-2.0
// Every command of the tool, in the order its help lists them.
#include "Commands.h"

namespace zrtool {

void addEveryCommand(CLI::App& app, const GlobalOptions& options, CommandAction& action) {
    addModelCommands(app, options, action);
    addStructureCommands(app, options, action);
    addDiagramCommand(app, options, action);
    addReportCommand(app, options, action);
    addAskCommand(app, options, action);
    addValueCommands(app, options, action);
    addCatalogueCommands(app, options, action);
    addLintCommand(app, options, action);
    addFixCommand(app, options, action);
    addDiffCommand(app, options, action);
    addCompletionCommand(app, action);
    addBatchmlCommands(app, options, action);
    addDumpCommands(app, options, action);
    addServeCommand(app, options, action);
    addHelpCommand(app, action);
}

}  // namespace zrtool
