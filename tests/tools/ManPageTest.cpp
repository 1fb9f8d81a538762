// SPDX-License-Identifier: Apache-2.0
// The manual page written at build time from the tool's help texts.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "ToolRunner.h"
#include "ToolTestSupport.h"
#include "support/TempDir.h"

namespace {

using zrtest::runTool;
using zrtest::ToolRun;

TEST(ManPage, ReadsWithoutWarningsAndHoldsEveryCommandsHelp) {
    if (std::string(ZR_MAN_EXECUTABLE).empty()) {
        GTEST_SKIP() << "no man program";
    }
    // The last argument of runTool replaces the program, so this runs man on the built page
    // itself. Its width, pager and language are set so that the caller's terminal settings cannot
    // change the line breaks that the fragments depend on.
    const ToolRun page =
        runTool({"--warnings", "-l", ZR_MAN_PAGE}, "",
                {{"MANWIDTH", "100"}, {"MANPAGER", "cat"}, {"PAGER", "cat"}, {"LANG", "C"}}, "",
                ZR_MAN_EXECUTABLE);
    EXPECT_EQ(page.status, 0) << page.err;
    EXPECT_EQ(page.err, "") << "no formatting warning";
    const char* const fragments[] = {
        "zrshared - questions to the shared-classes library about a model",
        "SYNOPSIS",
        "EXIT STATUS",
        "ZR_MATERIALS_DB_PASSWORD",
        "zrshared ask\n",
        "STEP getSeries OP",  // the questions of ask
        "zrshared materials import\n",
        "Usage: zrshared materials import [OPTIONS] DB CSV",
        "zrshared help\n",
        "zrshared completion\n",
        "--quiet",
    };
    for (const char* fragment : fragments) {
        SCOPED_TRACE(fragment);
        EXPECT_NE(page.out.find(fragment), std::string::npos) << page.out;
    }
    // Every command that the tool's help lists has its section.
    const std::string help = runTool({"--help"}).out;
    const size_t listed = help.find("Subcommands:\n");
    ASSERT_NE(listed, std::string::npos);
    std::istringstream lines(help.substr(listed));
    std::string line;
    std::getline(lines, line);
    int commands = 0;
    while (std::getline(lines, line)) {
        // A command stands after exactly two blanks; lines indented further are passed over. The
        // name runs to the next blank: for rows that blank is at 6, and 6 - 2 gives its four
        // letters.
        if (line.size() > 2 && line[0] == ' ' && line[1] == ' ' && line[2] != ' ') {
            const std::string name = line.substr(2, line.find(' ', 2) - 2);
            SCOPED_TRACE(name);
            EXPECT_NE(page.out.find("zrshared " + name + "\n"), std::string::npos);
            ++commands;
        }
    }
    // Keeps the loop from passing without a check if the layout of the help changes and no line
    // matches.
    EXPECT_GT(commands, 10);
}

TEST(ManPage, IsStampedWithTheMonthOfSourceDateEpoch) {
    const zrtest::TempDir folder;
    // The page is written afresh into a scratch folder by the CMake script. 3456000 seconds are 40
    // times 86400; January takes 31 days of them, which leaves 10 February.
    const std::string page = folder.file("zrshared.1");
    // 40 days after the epoch: February 1970, whenever the page is written.
    const ToolRun written = runTool({"-DTOOL=" ZRSHARED_TOOL_PATH, "-DHELP2MAN=" ZR_HELP2MAN,
                                     "-DSECTIONS=" ZR_SOURCE_DIR "/tools/zrshared/zrshared.h2m",
                                     "-DOUTPUT=" + page, "-DSCRATCH=" + folder.file("sections.h2m"),
                                     "-P", ZR_SOURCE_DIR "/tools/zrshared/ManPage.cmake"},
                                    "", {{"SOURCE_DATE_EPOCH", "3456000"}}, "", ZR_CMAKE_COMMAND);
    ASSERT_EQ(written.status, 0) << written.err;
    std::ifstream file(page);
    std::string heading;
    // The condition does the reading and stops at the .TH line, which carries the date, so the
    // loop needs no body.
    while (std::getline(file, heading) && heading.rfind(".TH ", 0) != 0) {
    }
    EXPECT_NE(heading.find("\"February 1970\""), std::string::npos) << heading;
}

}  // namespace
