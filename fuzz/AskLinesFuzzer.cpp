// SPDX-License-Identifier: Apache-2.0
// Feeds arbitrary lines to the conversation of "ask -" over the built-in
// sample model and materials: any words as a step, a question and its
// arguments, or a catalogue lookup with any tag. Every line that asks
// something (not blank, not a "#" comment) must get exactly one answer line
// (in JSON, one document per line), whatever it holds, and
// nothing may crash, throw out of the batch, show a message box or trip a
// sanitizer. The first byte picks text or JSON output.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "AskBatch.h"
#include "mfc/MessageBox.h"

namespace {

constexpr size_t kMaxInput = 4096;

[[noreturn]] void fail(const char* what, const std::string& text) {
    std::fprintf(stderr, "%s: \"%s\"\n", what, text.c_str());
    std::abort();
}

int showNoBox(const char* text, unsigned int) {
    fail("message box", text);
}

// Whether "ask -" answers the line: a blank line, or one whose first word
// starts with "#", asks nothing.
bool asksSomething(const std::string& line) {
    const size_t first = line.find_first_not_of(" \t\r");
    return first != std::string::npos && line[first] != '#';
}

// The number of lines std::getline reads from `text` that ask something.
size_t questionsIn(const std::string& text) {
    size_t questions = 0;
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = text.find('\n', start);
        const size_t stop = end == std::string::npos ? text.size() : end;
        questions += asksSomething(text.substr(start, stop - start)) ? 1 : 0;
        start = stop + 1;
    }
    return questions;
}

void checkAnswers(const std::string& questions, const std::string& answers, bool json) {
    std::istringstream lines(answers);
    std::string line;
    size_t count = 0;
    while (std::getline(lines, line)) {
        ++count;
        if (json && !nlohmann::json::accept(line)) {
            fail("an answer line is not one JSON document", line);
        }
    }
    if (count != questionsIn(questions) || (!answers.empty() && answers.back() != '\n')) {
        fail("the answers are not one line per question", answers);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const zrtool::ModelChoice model = [] {
        AfxSetMessageBoxHandler(showNoBox);
        // The built-in samples, whatever the environment names.
        unsetenv("ZRDATAIO_MODEL");
        unsetenv("ZR_MATERIALS_DB");
        unsetenv("ZR_MATERIALS_DB_PASSWORD");
        return zrtool::useModelFromOptions(zrtool::GlobalOptions());
    }();
    if (size == 0 || size > kMaxInput) {
        return 0;
    }
    zrtool::GlobalOptions options;
    options.json = (data[0] & 1) != 0;
    const std::string questions(reinterpret_cast<const char*>(data) + 1, size - 1);
    std::istringstream in(questions);
    std::ostringstream out;
    zrtool::answerQuestionLines(options, model, in, out);
    checkAnswers(questions, out.str(), options.json);
    return 0;
}
