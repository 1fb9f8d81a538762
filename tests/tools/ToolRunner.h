// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <sys/types.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

// Runs the built zrshared binary as a separate process, the way a user or
// another program would.
namespace zrtest {

struct ToolRun {
    int status = -1;  // exit status; -1 when the process did not exit normally
    int signal = 0;   // the signal that ended the process; 0 when it exited
    std::string out;  // standard output
    std::string err;  // standard error
};

// The environment of a run: the parent's, without the variables that choose
// a model or materials database, plus these.
using ToolEnvironment = std::map<std::string, std::string>;

// Runs the tool with these arguments and this standard input, in `workDir`
// (the current folder when empty); `program` runs instead of the tool when
// given.
ToolRun runTool(const std::vector<std::string>& args, const std::string& input = "",
                const ToolEnvironment& environment = {}, const std::string& workDir = "",
                const std::string& program = "");

// Where the standard output of runToolInto goes.
struct OutputTarget {
    std::string path;         // a file or device opened for writing ("/dev/full")
    bool closedPipe = false;  // or a pipe whose reading end is closed before the tool starts
};

// Runs the tool like runTool, its standard output going to `target` instead
// (run.out stays empty).
ToolRun runToolInto(const OutputTarget& target, const std::vector<std::string>& args,
                    const std::string& input = "", const ToolEnvironment& environment = {});

// A running tool whose standard input and output are pipes, for a
// conversation line by line.
class ToolConversation {
  public:
    ToolConversation(const std::vector<std::string>& args, const ToolEnvironment& environment);
    ~ToolConversation();
    ToolConversation(const ToolConversation&) = delete;
    ToolConversation& operator=(const ToolConversation&) = delete;

    // Writes one line and waits for one line of answer (without its newline).
    std::string ask(const std::string& line);
    // Waits for one line of output (without its newline), writing nothing.
    std::string readLine();
    // Closes the tool's input and waits for it to end; its exit status.
    int finish();
    // Sends the signal to the tool, then finishes; its exit status (-1 when
    // the signal killed it).
    int stop(int signal);

  private:
    pid_t m_pid = -1;
    FILE* m_toTool = nullptr;
    FILE* m_fromTool = nullptr;
};

}  // namespace zrtest
