// SPDX-License-Identifier: Apache-2.0
// End-to-end tests of standard output that cannot be written: a full disk is
// an error of one line, never a success with a short answer, and a reader
// that went away ends the tool quietly, as it ends a pipeline's writer.
#include <signal.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ToolRunner.h"
#include "ToolTestSupport.h"

namespace {

using zrtest::expectUsageError;
using zrtest::OutputTarget;
using zrtest::runToolInto;
using zrtest::ToolRun;

const struct {
    std::vector<std::string> args;
    std::string input;
    std::string command;  // as the error line names it
} kWriters[] = {
    {{"rows", "1"}, "", "rows"},       {{"rows", "1", "--json"}, "", "rows"},
    {{"steps"}, "", "steps"},          {{"ask", "-"}, "1 blocks\n1 getSeries 103\n", "ask"},
    {{"diagram", "1"}, "", "diagram"}, {{"lint", "--all"}, "", "lint"},
};

TEST(StandardOutput, AFullDiskIsAnErrorOfOneLine) {
    for (const auto& c : kWriters) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        const ToolRun run = runToolInto({"/dev/full"}, c.args, c.input);
        expectUsageError(run, "zrshared: " + c.command +
                                  ": cannot write to standard output: No space left on device");
    }
    // The help text too, which no command writes.
    expectUsageError(runToolInto({"/dev/full"}, {"--help"}),
                     "zrshared: cannot write to standard output: No space left on device");
}

TEST(StandardOutput, AClosedPipeEndsTheToolQuietlyAsSigpipeEndsAWriter) {
    for (const auto& c : kWriters) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        OutputTarget closedPipe;
        closedPipe.closedPipe = true;
        const ToolRun run = runToolInto(closedPipe, c.args, c.input);
        EXPECT_EQ(run.signal, SIGPIPE) << run.err;
        EXPECT_EQ(run.err, "");
    }
}

TEST(StandardOutput, ALongConversationStopsAtTheFirstAnswerThatCannotBeWritten) {
    std::string questions;
    for (int i = 0; i < 20000; ++i) {
        questions += "1 getSeries 103\n";
    }
    const ToolRun run = runToolInto({"/dev/full"}, {"ask", "-"}, questions);
    expectUsageError(run,
                     "zrshared: ask: cannot write to standard output: No space left on device");
}

}  // namespace
