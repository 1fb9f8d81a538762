// SPDX-License-Identifier: Apache-2.0
#include "ChartAnswers.h"

#include "ToolContext.h"
#include "ask/AskError.h"
#include "ask/ChartAnswers.h"

namespace zrtool {

namespace {

// The answer of zrask's that `answer` gives, its AskError (a step whose rows
// cannot be read) thrown as the tool's error.
template <typename Answer>
auto asToolAnswer(const Answer& answer) -> decltype(answer()) {
    // The call must stay inside the try, since the work happens when the lambda runs. Only
    // AskError is translated; other exceptions pass through. The return type is that of the
    // lambda, so one template serves the functions returning text and those returning bool.
    try {
        return answer();
    } catch (const zrask::AskError& error) {
        throw ToolError(error.what());
    }
}

}  // namespace

// The zrask:: qualifier matters: without it the call would find this function again.
std::string stepDiagramDot(long stepID, bool labelFindings, const zrchart::ChartPartChoice& part) {
    return asToolAnswer([&] { return zrask::stepDiagramDot(stepID, labelFindings, part); });
}

// Has two ways to fail: a false result with `error` comes back to the caller, while an AskError
// leaves as a ToolError. The lambda captures by reference, so `picture` and `error` are the
// caller's own strings.
bool stepPicture(long stepID, bool labelFindings, const std::string& format, std::string& picture,
                 std::string& error, const zrchart::ChartPartChoice& part) {
    return asToolAnswer(
        [&] { return zrask::stepPicture(stepID, labelFindings, format, picture, error, part); });
}

std::string stepSvg(long stepID, bool labelFindings, const zrchart::ChartPartChoice& part) {
    return asToolAnswer([&] { return zrask::stepSvg(stepID, labelFindings, part); });
}

std::string stepRulesDot(long stepID, CRowFinding::Level level) {
    return asToolAnswer([&] { return zrask::stepRulesDot(stepID, level); });
}

std::string stepRulesSvg(long stepID, CRowFinding::Level level) {
    return asToolAnswer([&] { return zrask::stepRulesSvg(stepID, level); });
}

// Reports failure in the same two ways as stepPicture, so a caller has to check the result as well
// as expect a ToolError.
bool stepRulesPicture(long stepID, CRowFinding::Level level, const std::string& format,
                      std::string& picture, std::string& error) {
    return asToolAnswer(
        [&] { return zrask::stepRulesPicture(stepID, level, format, picture, error); });
}

}  // namespace zrtool
