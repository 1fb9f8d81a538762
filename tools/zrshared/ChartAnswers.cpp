// SPDX-License-Identifier: Apache-2.0
#include "ChartAnswers.h"

#include "ToolContext.h"
#include "ask/AskError.h"
#include "ask/ChartAnswers.h"

namespace zrtool {

std::string stepDiagramDot(long stepID, bool labelFindings, const zrchart::ChartPartChoice& part) {
    try {
        return zrask::stepDiagramDot(stepID, labelFindings, part);
    } catch (const zrask::AskError& error) {
        throw ToolError(error.what());
    }
}

bool stepPicture(long stepID, bool labelFindings, const std::string& format, std::string& picture,
                 std::string& error, const zrchart::ChartPartChoice& part) {
    try {
        return zrask::stepPicture(stepID, labelFindings, format, picture, error, part);
    } catch (const zrask::AskError& failure) {
        throw ToolError(failure.what());
    }
}

std::string stepSvg(long stepID, bool labelFindings, const zrchart::ChartPartChoice& part) {
    try {
        return zrask::stepSvg(stepID, labelFindings, part);
    } catch (const zrask::AskError& error) {
        throw ToolError(error.what());
    }
}

std::string stepRulesDot(long stepID, CRowFinding::Level level) {
    try {
        return zrask::stepRulesDot(stepID, level);
    } catch (const zrask::AskError& error) {
        throw ToolError(error.what());
    }
}

std::string stepRulesSvg(long stepID, CRowFinding::Level level) {
    try {
        return zrask::stepRulesSvg(stepID, level);
    } catch (const zrask::AskError& error) {
        throw ToolError(error.what());
    }
}

bool stepRulesPicture(long stepID, CRowFinding::Level level, const std::string& format,
                      std::string& picture, std::string& error) {
    try {
        return zrask::stepRulesPicture(stepID, level, format, picture, error);
    } catch (const zrask::AskError& failure) {
        throw ToolError(failure.what());
    }
}

}  // namespace zrtool
