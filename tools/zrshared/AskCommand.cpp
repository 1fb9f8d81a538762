// SPDX-License-Identifier: Apache-2.0
// ask: one question, or a conversation of questions read from standard input,
// each answered by the library on a structure built afresh for it.
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "AskBatch.h"
#include "Commands.h"
#include "JsonOutput.h"
#include "LineReader.h"
#include "QuotedText.h"
#include "StoredText.h"
#include "ZRSharedClasses.h"
#include "ask/AskError.h"
#include "ask/AskQuestions.h"
#include "ask/BatchCache.h"
#include "foundation/Suggestions.h"

namespace zrtool {

namespace {

// What the questions of this process keep while the store is unchanged.
zrask::BatchCache& batchCache() {
    static zrask::BatchCache cache;
    return cache;
}

// The questions take each step's structure from what ask keeps.
CSharedParallelBlockStructure& keptStructure(long step, bool withUnitProcedures) {
    return batchCache().structure(step, withUnitProcedures);
}

// The answer with its line as the output prints it: with --json, the typed
// values and the line as it is; else the line alone, shown (control bytes
// escaped, unless --raw), since text output prints nothing else. What is
// kept is this, so that a big step's answer is shown once, not at every
// question that asks for it again, and a batch in text mode keeps no values
// it never prints: kept, their memory made `ask -` of 10,000 questions on a
// 100,000-row step 1.09x the time of a tool keeping lines alone (117 ms
// against 107); without them, 1.03x (112 ms against 108).
zrask::SharedAnswer printable(const GlobalOptions& options, const zrask::AnswerShape& shape,
                              zrask::Answer value) {
    std::string text = zrask::answerText(shape, value);
    if (!options.json) {
        return std::make_shared<const zrask::AnswerWithText>(
            zrask::AnswerWithText{zrask::Answer(), shown(text)});
    }
    return std::make_shared<const zrask::AnswerWithText>(
        zrask::AnswerWithText{std::move(value), std::move(text)});
}

// The answer to one question given as words: STEP QUESTION ARG..., with its
// line as printed; throws ToolError with the reason when the words are not
// such a question, or the model holds no such step.
zrask::SharedAnswer answerWords(const GlobalOptions& options, const std::vector<std::string>& words,
                                const ModelChoice& model) {
    if (words.size() < 2) {
        throw ToolError("a question is STEP QUESTION ARG...");
    }
    const zrask::Question* found = zrask::findQuestion(words[1]);
    const zrask::Question* first = zrask::findQuestion(words[0]);
    if (found == nullptr && first != nullptr) {
        // The question came first: the step was left out.
        throw ToolError("the step comes first: the question is " +
                        zrask::questionUsage(words[0], *first));
    }
    if (found == nullptr) {
        throw ToolError("unknown question " + quotedText(words[1]) +
                        zrsuggest::didYouMean(words[1], stepQuestionNames()));
    }
    const zrask::Question& question = *found;
    if (words.size() - 2 != question.arguments.size()) {
        throw ToolError("the question is " + zrask::questionUsage(words[1], question));
    }
    const long step = parseLong(words[0], "STEP");
    std::vector<long> args;
    for (size_t i = 0; i < question.arguments.size(); ++i) {
        args.push_back(parseLong(words[i + 2], question.arguments[i]));
    }
    try {
        // A step that is not there is a mistake, not a question answered
        // "false" or empty, as every command on a step reports it.
        if (!zrask::holdsStep(step)) {
            throw ToolError("the model store " + model.label + " holds no step " +
                            std::to_string(step));
        }
        return printable(options, question.shape, question.answer(keptStructure, step, args));
    } catch (const zrask::AskError& error) {
        throw ToolError(error.what());
    }
}

std::vector<std::string> wordsOf(const std::string& line) {
    std::vector<std::string> words;
    size_t start = 0;
    while (start < line.size()) {
        const size_t end = line.find_first_of(" \t\r", start);
        const size_t stop = end == std::string::npos ? line.size() : end;
        if (stop > start) {
            words.push_back(line.substr(start, stop - start));
        }
        start = stop + 1;
    }
    return words;
}

// The JSON document of one answer line: the question's words, the answer's
// typed values and its line, or, without an answer, the error.
nlohmann::json answerDocument(const std::vector<std::string>& words,
                              const zrask::SharedAnswer& answer, const std::string& error) {
    nlohmann::json document = jsonDocument(kAskJsonSchema);
    document["question"] = words;
    if (answer == nullptr) {
        document["error"] = error;
    } else {
        document["answer"] = answer->value;
        document["text"] = answer->text;
    }
    return document;
}

// The key of a catalogue lookup line: what follows the question word and
// the blanks after it, up to the end of the line (a tag may hold blanks).
std::string catalogueKeyOf(const std::string& line) {
    const size_t wordStart = line.find_first_not_of(" \t");
    const size_t wordEnd = line.find_first_of(" \t\r", wordStart);
    const size_t keyStart = line.find_first_not_of(" \t", wordEnd);
    if (keyStart == std::string::npos || line[keyStart] == '\r') {
        return std::string();
    }
    std::string key = line.substr(keyStart);
    if (!key.empty() && key.back() == '\r') {
        key.pop_back();
    }
    return key;
}

// The answer to one line of a batch: a catalogue lookup or a question about
// a step, its line as the text output shows it (control bytes escaped,
// unless --raw) or, with --json, as it is. Throws ToolError also when a read
// of the store that the answer needed failed: an answer built on a failed
// read would look like any other.
zrask::SharedAnswer answerLine(const GlobalOptions& options, const std::string& line,
                               const std::vector<std::string>& words, const ModelChoice& model) {
    // Catalogue lookups read the materials database too, which the store's
    // version does not cover: they are answered afresh every time.
    if (!words.empty() && isCatalogueQuestion(words[0])) {
        const zrdataio::ReadFailureWatch watch;
        zrask::Answer answer = answerCatalogueQuestion(options, words[0], catalogueKeyOf(line));
        requireSoundReads(watch, model);
        return printable(options, catalogueAnswerShape(words[0]), std::move(answer));
    }
    // What is kept is the answer as it is printed: a big step's answer is
    // shown once, not at every question that asks for it again.
    const auto checked = [&options, &words, &model] {
        const zrdataio::ReadFailureWatch watch;
        try {
            zrask::SharedAnswer answer = answerWords(options, words, model);
            requireSoundReads(watch, model);
            return answer;
        } catch (const ToolError&) {
            // A read of the store that failed is the reason, whatever the
            // question made of it.
            requireSoundReads(watch, model);
            throw;
        }
    };
    zrask::BatchCache& cache = batchCache();
    std::string key;
    for (const std::string& word : words) {
        key += word + ' ';
    }
    return cache.answer(key, checked);
}

}  // namespace

namespace {

// A line that asks nothing: blank, or a comment starting with "#", as in a
// recipe that import reads.
bool asksNothing(const std::vector<std::string>& words) {
    return words.empty() || words.front().front() == '#';
}

}  // namespace

// Each line answered with one line, flushed at once, so that another program
// can converse with the tool through a pipe; a line that asks nothing gets
// no answer line.
int answerQuestionLines(const GlobalOptions& options, const ModelChoice& model, std::istream& in,
                        std::ostream& out) {
    const bool json = options.json;
    LineReader lines(*in.rdbuf());
    std::string line;
    bool allAnswered = true;
    for (LineReader::Got got = lines.next(line); got != LineReader::Got::kEnd;
         got = lines.next(line)) {
        std::vector<std::string> words;
        zrask::SharedAnswer answer;
        std::string error;
        bool failed = false;
        const bool tooLong = got == LineReader::Got::kTooLong;
        if (tooLong) {
            error = "line " + std::to_string(lines.lineNumber()) + " is " + tooLongText();
            failed = true;
        } else {
            words = wordsOf(line);
            if (asksNothing(words)) {
                continue;
            }
            try {
                answer = answerLine(options, line, words, model);
            } catch (const ToolError& refusal) {
                error = refusal.what();
                failed = true;
            }
        }
        allAnswered = allAnswered && !failed;
        if (json) {
            printJson(out, answerDocument(words, answer, error));
        } else {
            // A kept answer is printed as kept: it was shown when it was made.
            if (failed) {
                out << "error: " << shown(error) << '\n' << std::flush;
            } else {
                out << answer->text << '\n' << std::flush;
            }
        }
        if (tooLong) {
            // Answered at once; the rest of the line is skipped, never kept.
            lines.skipRest();
        }
    }
    return allAnswered ? kExitSuccess : kExitUsage;
}

namespace {

int runAsk(const GlobalOptions& options, const std::vector<std::string>& words) {
    const ModelChoice model = useModelFromOptions(options);
    if (!words.empty() && words[0] == "-") {
        if (words.size() > 1) {
            const std::string extra = quotedText(words[1]);
            throw ToolError(
                "- reads the questions from standard input and takes no more words, got " + extra);
        }
        return answerQuestionLines(options, model, std::cin, std::cout);
    }
    std::string line;
    for (const std::string& word : words) {
        line += (line.empty() ? "" : " ") + word;
    }
    const zrask::SharedAnswer answer = answerLine(options, line, words, model);
    if (options.json) {
        printJson(std::cout, answerDocument(words, answer, std::string()));
    } else {
        std::cout << answer->text << "\n";
    }
    return answer->text == "false" ? kExitNegative : kExitSuccess;
}

std::string questionList() {
    std::string text = "Questions (STEP QUESTION ARG...):";
    for (const auto& [name, question] : zrask::questions()) {
        text += "\n  " + zrask::questionUsage(name, question);
    }
    text += "\nCatalogue lookups (no STEP; a TAG is the rest of the line):";
    for (const std::string& usage : catalogueQuestionUsages()) {
        text += "\n  " + usage;
    }
    return text;
}

}  // namespace

std::vector<std::string> stepQuestionNames() {
    std::vector<std::string> names;
    for (const auto& entry : zrask::questions()) {
        names.push_back(entry.first);
    }
    return names;
}

void addAskCommand(CLI::App& app, const GlobalOptions& options, CommandAction& action) {
    auto words = std::make_shared<std::vector<std::string>>();
    CLI::App* ask = app.add_subcommand(
        "ask",
        "Ask the library one question (STEP QUESTION ARG...), or, with \"-\", answer one line "
        "of standard input per question, in order; blank lines and lines starting with # ask "
        "nothing. A step that the model does not hold is an error");
    ask->add_option("QUESTION", *words, "STEP QUESTION ARG..., or - to read questions")->required();
    ask->footer(questionList());
    offerJson(*ask);
    offerRaw(*ask);
    ask->callback([&action, &options, words] {
        action = [&options, words] { return runAsk(options, *words); };
    });
}

}  // namespace zrtool
