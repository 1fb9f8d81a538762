// SPDX-License-Identifier: Apache-2.0
#include "serve/WorkbenchApi.h"

#include <sstream>
#include <stdexcept>

#include "AskBatch.h"
#include "BatchmlCommands.h"
#include "BlockJson.h"
#include "ChartAnswers.h"
#include "Commands.h"
#include "FindingFormat.h"
#include "JsonOutput.h"
#include "RecipeFile.h"
#include "RecipeImport.h"
#include "RecipeNotation.h"
#include "ZRSharedClasses.h"
#include "dataio/ModelStore.h"
#include "dataio/ReadStatus.h"
#include "dataio/StepRows.h"
#include "serve/StepText.h"

namespace zrtool {

namespace {

// Ends a request with a status and a message, and any keys to add beside
// "error" (the current version and the diff of a conflict).
class ApiError : public std::runtime_error {
  public:
    // With no `extra` given it is an empty object, so merging it into the answer adds nothing. It
    // must stay a JSON object, because WorkbenchApi::answer merges it key by key.
    ApiError(int status, const std::string& message,
             nlohmann::json extra = nlohmann::json::object())
        : std::runtime_error(message), m_status(status), m_extra(std::move(extra)) {}
    int status() const { return m_status; }
    const nlohmann::json& extra() const { return m_extra; }

  private:
    int m_status;
    nlohmann::json m_extra;
};

// The first four go out where a request is refused, and kFault where the store or the tool fails.
// A ToolError that nothing converts also ends as kBadInput, so code whose failure is not the
// caller's doing has to throw ApiError with kFault itself.
constexpr int kBadInput = 400;
constexpr int kNotFound = 404;
constexpr int kBadMethod = 405;
constexpr int kConflict = 409;
constexpr int kFault = 500;

// The status stays at the default 200 and the type at application/json; a caller that reports an
// error sets the status afterwards.
ApiAnswer jsonAnswer(const nlohmann::json& document) {
    std::ostringstream text;
    printJson(text, document);
    ApiAnswer answer;
    answer.body = text.str();
    return answer;
}

nlohmann::json errorDocument(const std::string& message) {
    nlohmann::json document = jsonDocument();
    document["error"] = message;
    return document;
}

// The string under `key` of the body; 400 when it is missing or not a string.
std::string stringField(const nlohmann::json& body, const char* key) {
    // On a body that is null, find gives end() instead of throwing, so a missing body ends in the
    // same 400 as a missing key.
    const auto found = body.find(key);
    if (found == body.end() || !found->is_string()) {
        throw ApiError(kBadInput, std::string("the body needs \"") + key + "\" as a string");
    }
    return found->get<std::string>();
}

// The whole number under `key`, within 32 bits; 400 otherwise.
long numberField(const nlohmann::json& body, const char* key) {
    const auto found = body.find(key);
    // The type is tested before the bounds are compared. 3.0 is refused although it is whole,
    // since JSON parsing stores it as a floating-point number; 2147483648 is refused as one past
    // the upper bound.
    if (found == body.end() || !found->is_number_integer() ||
        *found < std::numeric_limits<std::int32_t>::min() ||
        *found > std::numeric_limits<std::int32_t>::max()) {
        throw ApiError(kBadInput, std::string("the body needs \"") + key + "\" as a whole number");
    }
    return found->get<long>();
}

// The recipe text of a request, read as import reads it; 400 with import's
// message when a line is not a row.
RecipeText recipeOfBody(const nlohmann::json& body, const std::string& tail) {
    // Both callers, check and fix, pass an empty tail because they write nothing anyway; saveRows
    // calls readRecipeText itself, with a tail that says nothing was written.
    return readRecipeText(stringField(body, "text"), "text", tail);
}

// Names are compared exactly, so HEAD does not count as GET: the server hands HEAD requests to the
// same handler, and under /api/ they end here with 405.
void requireMethod(const ApiRequest& request, std::initializer_list<const char*> methods) {
    for (const char* method : methods) {
        if (request.method == method) {
            return;
        }
    }
    throw ApiError(kBadMethod, "method " + request.method + " is not allowed on " + request.path);
}

// The path's segments after "/api/": "steps/3/rows" gives steps, 3, rows.
std::vector<std::string> segmentsOf(const std::string& path) {
    std::vector<std::string> segments;
    // The prefix is not checked here. The server sends only paths that begin with "/api/" this
    // way; a path shorter than 5 characters would give no segments.
    std::size_t start = 5;  // after "/api/"
    // The bound includes size() so that a trailing slash counts as an empty last segment.
    // "/api/steps/" has 11 characters: "steps" ends at 10, start becomes 11, and "" is added. That
    // makes two segments, which route answers with 404.
    while (start <= path.size()) {
        const std::size_t end = path.find('/', start);
        // Without a further slash, end is npos, and passing it as the length takes the rest of the
        // path.
        segments.push_back(path.substr(start, end == std::string::npos ? end : end - start));
        if (end == std::string::npos) {
            break;
        }
        start = end + 1;
    }
    return segments;
}

// The chart of rows held in memory, as `diagram --format svg` draws a stored
// step's.
std::string recipeSvg(const RecipeText& recipe, long stepID) {
    // The findings are worked out from the given rows and not from the store, so the picture
    // matches text that has not been saved. stepID serves only for the title and the records built
    // from the rows.
    const std::vector<CRowFinding> found =
        zradvice::findInRows(recipe.rows, CRowFinding::Level::Both);
    Array<CRowFinding> findings(static_cast<int>(found.size()));
    for (const CRowFinding& finding : found) {
        findings.add(finding);
    }
    zrchart::DiagramOptions options;
    options.title = "step " + std::to_string(stepID);
    return zrchart::diagramSvg(zrchart::RecipeTree::fromRows(recipeRecords(recipe, stepID)),
                               findings, options);
}

// The row rules' block lists of rows held in memory, as `blocks` writes a
// stored step's.
std::string recipeBlocksText(const zrdataio::StepSnapshot& read) {
    CSharedParallelBlockStructure structure;
    structure.buildFromRead(read);
    return formatBlockList(structure.m_parallelBlockList);
}

// The picture of the same lists, as `diagram --reading rules` draws a
// stored step's.
std::string recipeRulesSvg(const zrdataio::StepSnapshot& read, long stepID) {
    // The level is Operation, the same that chart uses for ?reading=rules, so the pictures of
    // edited and stored rows can be compared.
    zrchart::DiagramOptions options;
    options.title = "step " + std::to_string(stepID) + ", the rules' blocks";
    return zrchart::rulesSvg(zrchart::readRules(read, CRowFinding::Level::Operation), options);
}

}  // namespace

// Outside the unnamed namespace because WorkbenchServer also uses it, for requests it refuses
// before the API sees them.
ApiAnswer errorAnswer(int status, const std::string& message) {
    ApiAnswer answer = jsonAnswer(errorDocument(message));
    answer.status = status;
    return answer;
}

// Every failure below becomes an answer here, so the private methods simply throw. The ApiError
// handler has to stand before the one for std::exception, its base; the other way round, each
// refusal would turn into a 500.
ApiAnswer WorkbenchApi::answer(const ApiRequest& request, const nlohmann::json& body) {
    // Held for the whole request, so the several store reads of one method are not mixed with
    // another request's write. The private methods rely on it and take no lock; calling answer
    // from one of them would deadlock, as std::mutex is not recursive.
    const std::lock_guard<std::mutex> turn(m_turns);
    try {
        return route(request, body);
    } catch (const ApiError& error) {
        nlohmann::json document = errorDocument(error.what());
        // A key in extra replaces one of the same name, so extra must not hold "error" unless the
        // message is to be replaced. A conflict ends up with "error", "version" and "diff" side by
        // side.
        document.update(error.extra());
        ApiAnswer answer = jsonAnswer(document);
        answer.status = error.status();
        return answer;
    } catch (const ToolError& error) {
        return errorAnswer(kBadInput, error.what());
    } catch (const std::exception& error) {
        return errorAnswer(kFault, std::string("internal error: ") + error.what());
    }
}

// The path is matched before the method: an unknown path is 404 whatever the method, and a known
// one with the wrong method is 405.
ApiAnswer WorkbenchApi::route(const ApiRequest& request, const nlohmann::json& body) {
    const std::vector<std::string> segments = segmentsOf(request.path);
    if (segments.size() == 1 && segments[0] == "steps") {
        requireMethod(request, {"GET"});
        return steps();
    }
    if (segments.size() == 3 && segments[0] == "steps") {
        return answerStep(request, body, parseLong(segments[1], "STEP"), segments[2]);
    }
    if (segments.size() == 2 && segments[0] == "batchml" && segments[1] == "list") {
        requireMethod(request, {"POST"});
        return batchmlList(body);
    }
    if (segments.size() == 1 && segments[0] == "import") {
        requireMethod(request, {"POST", "PUT"});
        return importBatchml(body);
    }
    throw ApiError(kNotFound, "no such path: " + request.path);
}

// The checks run in the order action, step, method. A DELETE on the lint of a step that the store
// does not hold is therefore a 404, not a 405. The methods called from here can count on the step
// having been found.
ApiAnswer WorkbenchApi::answerStep(const ApiRequest& request, const nlohmann::json& body,
                                   long stepID, const std::string& action) {
    using Reader = ApiAnswer (WorkbenchApi::*)(long) const;
    using Writer = ApiAnswer (WorkbenchApi::*)(long, const nlohmann::json&) const;
    // These tables hold the actions that need nothing beyond the step, or the step and the body.
    // "rows" stays out because its method chooses between reading and the non-const saveRows, and
    // "chart" because it needs the query.
    static const std::map<std::string, Reader> readers = {{"lint", &WorkbenchApi::lint},
                                                          {"blocks", &WorkbenchApi::blocks},
                                                          {"export", &WorkbenchApi::exportStep}};
    static const std::map<std::string, Writer> writers = {{"check", &WorkbenchApi::check},
                                                          {"ask", &WorkbenchApi::ask},
                                                          {"fix", &WorkbenchApi::fix},
                                                          {"diff", &WorkbenchApi::diff}};
    // An action added to either table is known at once; one handled by its own branch below must
    // also be named here, or it is answered with 404.
    const bool known = action == "rows" || action == "chart" || readers.count(action) != 0 ||
                       writers.count(action) != 0;
    if (!known) {
        throw ApiError(kNotFound, "no such path: " + request.path);
    }
    if (!holdsStep(m_model, stepID)) {
        throw ApiError(kNotFound, "the model store " + m_model.label + " holds no step " +
                                      std::to_string(stepID));
    }
    if (action == "rows") {
        if (request.method == "GET") {
            return rows(stepID);
        }
        requireMethod(request, {"PUT", "POST"});
        return saveRows(stepID, body);
    }
    if (action == "chart") {
        requireMethod(request, {"GET"});
        return chart(stepID, request);
    }
    if (readers.count(action) != 0) {
        requireMethod(request, {"GET"});
        return (this->*readers.at(action))(stepID);
    }
    requireMethod(request, {"POST"});
    // Only the keys of writers get this far, so at() finds an entry. An action named in `known`
    // but handled nowhere would throw here and end as a 500.
    return (this->*writers.at(action))(stepID, body);
}

ApiAnswer WorkbenchApi::steps() const {
    nlohmann::json document = jsonDocument();
    // Set before the loop so that a store without steps answers an empty array and not a missing
    // key.
    document["steps"] = nlohmann::json::array();
    for (const zrdataio::StepSummary& step : stepSummaries(m_model)) {
        // Made anew for each step, before its rows are read, and tested right after the findings
        // are gathered, so that counts from a failed read are not sent as if they were complete.
        const zrdataio::ReadFailureWatch watch;
        Array<CRowFinding> findings;
        CStepAdvice::findInStep(step.stepID, CRowFinding::Level::Both, findings);
        requireSoundReads(watch, m_model);
        FindingCounts counts;
        counts.add(findings);
        document["steps"].push_back({{"step", step.stepID},
                                     {"name", step.name},
                                     {"rows", step.rowCount},
                                     {"errors", counts.errors},
                                     {"warnings", counts.warnings}});
    }
    return jsonAnswer(document);
}

// Version and text come from one StepText. A client keeps the version and sends it back as a
// string with its save, where saveRows compares it.
ApiAnswer WorkbenchApi::rows(long stepID) const {
    const StepText stored = storedStepText(stepID, m_model);
    nlohmann::json document = jsonDocument();
    document["step"] = stepID;
    document["version"] = stored.version;
    document["text"] = stored.text;
    return jsonAnswer(document);
}

namespace {

// The refusal of a save made against a step that changed in the store since
// the page read it: the step's version now, and the diff from it to the text.
ApiError changedSinceRead(const std::string& step, const StepText& stored,
                          const std::string& given) {
    // Returned and not thrown, so that the call site shows the throw. The version sent is the
    // store's present one, which a client needs to save again after looking at the diff.
    return ApiError(kConflict, "step " + step + " changed in the store since it was read",
                    {{"version", stored.version},
                     {"diff", textDiff("step " + step + " as stored", stored.text,
                                       "step " + step + " as given", given)}});
}

}  // namespace

std::uint64_t WorkbenchApi::storedStepVersion(long stepID) const {
    std::uint64_t version = 0;
    std::string error;
    // The version is set to 0 beforehand but used only when the call succeeds; a failed read is a
    // 500 and never passes for version 0.
    if (!zrdataio::stepVersion(m_model.path, stepID, version, &error)) {
        throw ApiError(kFault, "cannot read the model store " + m_model.label + ": " + error);
    }
    return version;
}

ApiAnswer WorkbenchApi::saveRows(long stepID, const nlohmann::json& body) {
    // Both fields are taken before the store is touched, so a malformed body is refused without a
    // read.
    const std::string version = stringField(body, "version");
    const std::string text = stringField(body, "text");
    // The store's version of the step, read before and after its text: the
    // text compared is the one the write is made against, and the write
    // lands only while the step is still at that version, whoever else
    // writes the store meanwhile.
    const std::uint64_t before = storedStepVersion(stepID);
    const StepText stored = storedStepText(stepID, m_model);
    // If the version was 7 before the text was read and is 8 after, the text may belong to either
    // one. The save is then refused even when the client's version matches the text.
    const bool steady = storedStepVersion(stepID) == before;
    const std::string step = std::to_string(stepID);
    if (version != stored.version || !steady) {
        throw changedSinceRead(step, stored, text);
    }
    // Parsed only after the version check, so an outdated save gets its 409 and diff even when its
    // text also has a line that is not a row.
    const RecipeText recipe = readRecipeText(text, "text", "; nothing was written");
    refuseEmptyRecipe(recipe, "text", false);
    try {
        // The name is passed only when the text gives one, otherwise null. &before is the version
        // that the write is conditional on.
        writeRecipeToStep(m_model.path, m_model.label, stepID, step, recipe,
                          recipe.named ? &recipe.name : nullptr, &before);
    } catch (const ToolError& error) {
        // The ToolError alone does not tell a lost race from another failure, so the version is
        // read again. If it moved, the answer is a 409 built from freshly read text, because
        // `stored` is out of date by now. If not, it is a 500, where an uncaught ToolError would
        // have become a 400.
        if (storedStepVersion(stepID) != before) {
            throw changedSinceRead(step, storedStepText(stepID, m_model), text);
        }
        throw ApiError(kFault, error.what());
    }
    nlohmann::json document = jsonDocument();
    document["step"] = stepID;
    // Read again after the write, so that the client holds the new version and its next save is
    // not refused as outdated.
    document["version"] = storedStepText(stepID, m_model).version;
    document["written"] = recipe.rows.size();
    return jsonAnswer(document);
}

// Works on the body's text alone and writes nothing; the stored rows are not consulted, and stepID
// only labels the results.
ApiAnswer WorkbenchApi::check(long stepID, const nlohmann::json& body) const {
    const RecipeText recipe = recipeOfBody(body, "");
    nlohmann::json document = jsonDocument();
    document["lint"] = lintTextJson(recipe, "text");
    document["chart"] = recipeSvg(recipe, stepID);
    // One snapshot feeds both the block text and the picture, so the two describe the same rows.
    const zrdataio::StepSnapshot read = zrdataio::StepRows::fromStoredRows(recipe.rows);
    document["rules"] = recipeBlocksText(read);
    document["rulesPicture"] = recipeRulesSvg(read, stepID);
    return jsonAnswer(document);
}

ApiAnswer WorkbenchApi::lint(long stepID) const {
    return jsonAnswer(lintStepJson(stepID, m_model));
}

ApiAnswer WorkbenchApi::chart(long stepID, const ApiRequest& request) const {
    const auto reading = request.query.find("reading");
    // Without the parameter this is false and the chart is drawn, the same as for ?reading=chart.
    // The test against end() comes first because there is no value to look at otherwise.
    const bool rules = reading != request.query.end() && reading->second == "rules";
    if (reading != request.query.end() && !rules && reading->second != "chart") {
        throw ApiError(kNotFound, "no picture of the reading \"" + reading->second +
                                      "\"; ?reading=chart and ?reading=rules are drawn");
    }
    const zrdataio::ReadFailureWatch watch;
    ApiAnswer answer;
    answer.body =
        rules ? stepRulesSvg(stepID, CRowFinding::Level::Operation) : stepSvg(stepID, false);
    requireSoundReads(watch, m_model);
    // Set only after the reads have proved sound; a failure leaves as a JSON error instead of a
    // broken picture. The server adds the charset, since the type names none.
    answer.contentType = "image/svg+xml";
    return answer;
}

ApiAnswer WorkbenchApi::blocks(long stepID) const {
    const zrdataio::ReadFailureWatch watch;
    CSharedParallelBlockStructure structure;
    // The step is read once and both lists are taken from that structure, so "blocks" and
    // "upBlocks" belong to the same state of the step.
    structure.buildFromRead(readStepOnce(stepID, m_model));
    requireSoundReads(watch, m_model);
    nlohmann::json document = jsonDocument();
    document["step"] = stepID;
    document["level"] = "operation";
    document["blocks"] = blockListJson(structure.m_parallelBlockList);
    document["upBlocks"] = blockListJson(structure.m_upParallelBlockList);
    return jsonAnswer(document);
}

// Reuses the line-based batch command: the questions become input lines in a string, and its
// output lines are parsed back into one array.
ApiAnswer WorkbenchApi::ask(long stepID, const nlohmann::json& body) const {
    const auto questions = body.find("questions");
    if (questions == body.end() || !questions->is_array()) {
        throw ApiError(kBadInput, "the body needs \"questions\" as an array of strings");
    }
    std::string lines;
    for (const nlohmann::json& question : *questions) {
        // A line break would split one question in two and let the second half name its own step:
        // for step 3, "a\n4 b" would become the lines "3 a" and "4 b".
        if (!question.is_string() ||
            question.get<std::string>().find_first_of("\r\n") != std::string::npos) {
            throw ApiError(kBadInput, "each question is a string of one line");
        }
        lines += std::to_string(stepID) + " " + question.get<std::string>() + "\n";
    }
    GlobalOptions options;
    // The loop below parses each output line as JSON, so this must be on; a line that is not JSON
    // would throw and end as a 500.
    options.json = true;
    std::istringstream in(lines);
    std::ostringstream out;
    answerQuestionLines(options, m_model, in, out);
    nlohmann::json document = jsonDocument(kAskJsonSchema);
    document["answers"] = nlohmann::json::array();
    for (const std::string& line : textLines(out.str())) {
        document["answers"].push_back(nlohmann::json::parse(line));
    }
    return jsonAnswer(document);
}

// The fix is applied to the text in the body, so the step number goes unused, though answerStep
// has already required the step to exist. The result is only returned; storing it takes a separate
// save.
ApiAnswer WorkbenchApi::fix(long /*stepID*/, const nlohmann::json& body) const {
    const RecipeText recipe = recipeOfBody(body, "");
    const long findingIndex = numberField(body, "finding");
    const long fixIndex = numberField(body, "fix");
    // Worked out afresh from the text sent, so both indexes must refer to that same text. They
    // count from 0: with 3 findings, 0 to 2 are accepted and 3 is refused.
    const std::vector<CRowFinding> findings =
        zradvice::adviseRows(recipe.rows, CRowFinding::Level::Both);
    if (findingIndex < 0 || static_cast<std::size_t>(findingIndex) >= findings.size()) {
        throw ApiError(kBadInput, "the text has no finding " + std::to_string(findingIndex) +
                                      " (it has " + std::to_string(findings.size()) + ")");
    }
    const CRowFinding& finding = findings[static_cast<std::size_t>(findingIndex)];
    if (fixIndex < 0 || fixIndex >= finding.fixes.getSize()) {
        throw ApiError(kBadInput, "finding " + std::to_string(findingIndex) + " has no fix " +
                                      std::to_string(fixIndex) + " (it has " +
                                      std::to_string(finding.fixes.getSize()) + ")");
    }
    // Written out from the parsed rows and not taken from the body, so both sides have the same
    // layout and the diff shows the fix alone, not differences in how the text was typed.
    const std::string before = recipeTextOf(recipe, recipe.rows);
    const std::string after = recipeTextOf(
        recipe, zradvice::applyFix(recipe.rows, finding.fixes[static_cast<int>(fixIndex)]));
    nlohmann::json document = jsonDocument();
    document["text"] = after;
    document["diff"] = textDiff("text", before, "text fixed", after);
    return jsonAnswer(document);
}

// The text is compared as it stands, without being parsed, so a diff is also possible for text
// that check or a save would refuse.
ApiAnswer WorkbenchApi::diff(long stepID, const nlohmann::json& body) const {
    const std::string text = stringField(body, "text");
    const std::string step = std::to_string(stepID);
    nlohmann::json document = jsonDocument();
    document["diff"] = textDiff("step " + step + " as stored", storedStepText(stepID, m_model).text,
                                "step " + step + " as given", text);
    return jsonAnswer(document);
}

ApiAnswer WorkbenchApi::exportStep(long stepID) const {
    std::string xml;
    std::vector<std::string> notes;
    const zrbatchml::Status status = zrbatchml::exportSteps({stepID}, xml, notes);
    if (!status.ok()) {
        // A 500, because the step was found before this method was called and the request carries
        // nothing else that could be wrong.
        throw ApiError(kFault, status.message());
    }
    ApiAnswer answer;
    answer.contentType = "application/xml";
    answer.body = xml;
    // Makes a browser save the answer as a file, such as step-3.xml, instead of showing it.
    answer.headers.emplace_back("Content-Disposition",
                                "attachment; filename=\"step-" + std::to_string(stepID) + ".xml\"");
    return answer;
}

ApiAnswer WorkbenchApi::batchmlList(const nlohmann::json& body) const {
    zrbatchml::BatchmlFile file;
    const zrbatchml::Status status =
        zrbatchml::BatchmlFile::parse(stringField(body, "batchml"), "batchml", file);
    if (!status.ok()) {
        // A 400, since the text that failed to parse came from the body.
        throw ApiError(kBadInput, status.message());
    }
    return jsonAnswer(chartListJson(file));
}

// The step comes from the body and not from the path, so this request does not pass the holdsStep
// check in answerStep.
ApiAnswer WorkbenchApi::importBatchml(const nlohmann::json& body) {
    BatchmlImportArguments arguments;
    arguments.model = m_model.path;
    arguments.stepID = numberField(body, "step");
    // Optional, but when the key is there it must be a string: a null value is refused with 400
    // and not treated as missing.
    if (body.contains("chart")) {
        arguments.chartID = stringField(body, "chart");
    }
    zrbatchml::BatchmlFile file;
    const zrbatchml::Status status =
        zrbatchml::BatchmlFile::parse(stringField(body, "batchml"), "batchml", file);
    // Checked before the import, so text that does not parse never gets as far as the model.
    if (!status.ok()) {
        throw ApiError(kBadInput, status.message());
    }
    const zrbatchml::ImportedRecipe recipe = importBatchmlFile(file, "batchml", arguments);
    nlohmann::json document = jsonDocument();
    document["step"] = arguments.stepID;
    // Read back from the store after the import, so that a following save of this step can send it
    // as its version.
    document["version"] = storedStepText(arguments.stepID, m_model).version;
    document["written"] = recipe.rows.size();
    return jsonAnswer(document);
}

}  // namespace zrtool
