/*
 * Passes the request on to the zrask function of the same name and rethrows its AskError as
 * ToolError, text unchanged.
 */
#include "ChartAnswers.h"

#include "ToolContext.h"
#include "ask/AskError.h"
#include "ask/ChartAnswers.h"

namespace zrtool {

std::string stepDiagramDot(long stepID, bool labelFindings) {
    try {
        return zrask::stepDiagramDot(stepID, labelFindings);
    } catch (const zrask::AskError& error) {
        throw ToolError(error.what());
    }
}

}  // namespace zrtool
