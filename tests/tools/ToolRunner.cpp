// SPDX-License-Identifier: Apache-2.0
#include "ToolRunner.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>

#include "support/TempDir.h"

// Runs the tool as a child process and hands back what it printed and how it ended. runTool and
// runToolInto both go through spawnTool, which keeps the streams in temporary files, waits for the
// end and differs between the two only in where standard output goes. ToolConversation instead
// keeps one child alive behind two pipes: ask sends a line and reads one back, and finish closes
// the input, drains the output and collects the status. Every child gets its environment from
// environmentOf.
extern char** environ;

namespace zrtest {

namespace {

// Copies the test's own environment without the two model variables, so that a setting in the
// developer's shell cannot change a result. Overridden names are left out of the copy and added
// once afterwards, which avoids duplicate entries. An override may itself set one of the two
// variables, as the second loop filters nothing.
std::vector<std::string> environmentOf(const ToolEnvironment& overrides) {
    std::vector<std::string> entries;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text = *entry;
        const std::string name = text.substr(0, text.find('='));
        if (name != "ZRDATAIO_MODEL" && name != "ZR_MATERIALS_DB" && overrides.count(name) == 0) {
            entries.push_back(text);
        }
    }
    for (const auto& [name, value] : overrides) {
        entries.push_back(name + "=" + value);
    }
    return entries;
}

// The pointers refer to the strings inside `texts`, so that vector must stay alive and unchanged
// until the spawn returns. The closing null is how posix_spawn finds the end of the array.
std::vector<char*> pointersTo(std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    for (std::string& text : texts) {
        pointers.push_back(text.data());
    }
    pointers.push_back(nullptr);
    return pointers;
}

// The program path comes first because the callers use element 0 both as the file to run and as
// the child's own argv[0].
std::vector<std::string> commandLine(const std::vector<std::string>& args,
                                     const std::string& program = ZRSHARED_TOOL_PATH) {
    std::vector<std::string> line = {program};
    line.insert(line.end(), args.begin(), args.end());
    return line;
}

int waitFor(pid_t pid) {
    int status = 0;
    // A signal can interrupt the wait before the child ends; EINTR therefore means wait again.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
}

// Gives -1 for a child that did not exit by itself, such as one ended by a signal.
int exitStatusOf(pid_t pid) {
    const int status = waitFor(pid);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A file that cannot be opened reads as an empty string, which spawnTool relies on when no
// "stdout" file was made.
std::string contentsOf(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

}  // namespace

namespace {

// Spawns the tool with standard input from a file holding `input`, standard
// error into a file, and standard output as `addOutput` sets it up; waits
// for it to end.
template <typename AddOutput>
ToolRun spawnTool(const std::vector<std::string>& argv, const std::string& input,
                  const ToolEnvironment& environment, const std::string& workDir,
                  const AddOutput& addOutput) {
    TempDir streams;
    const std::string inPath = streams.file("stdin");
    const std::string errPath = streams.file("stderr");
    // The temporary stream closes at the end of this statement, so the whole input is on disk
    // before the child opens it.
    std::ofstream(inPath, std::ios::binary) << input;

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, inPath.c_str(), O_RDONLY, 0);
    addOutput(actions, streams);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT, 0600);
    if (!workDir.empty()) {
        // File actions run in the order they were added, so the streams are opened before the
        // directory changes. The program is started after it, so a relative program path would be
        // looked up from workDir.
        posix_spawn_file_actions_addchdir_np(&actions, workDir.c_str());
    }
    std::vector<std::string> arguments = argv;
    std::vector<std::string> envp = environmentOf(environment);
    pid_t pid = -1;
    // posix_spawn returns the error number instead of setting errno, hence strerror(spawned)
    // below.
    const int spawned = posix_spawn(&pid, arguments[0].c_str(), &actions, nullptr,
                                    pointersTo(arguments).data(), pointersTo(envp).data());
    posix_spawn_file_actions_destroy(&actions);
    ToolRun run;
    if (spawned != 0) {
        ADD_FAILURE() << "cannot start " << arguments[0] << ": " << std::strerror(spawned);
        return run;
    }
    const int status = waitFor(pid);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    run.err = contentsOf(errPath);
    // Exists only if addOutput opened it. After runToolInto the output went elsewhere and run.out
    // is empty.
    const std::string outPath = streams.file("stdout");
    run.out = contentsOf(outPath);
    return run;
}

}  // namespace

ToolRun runTool(const std::vector<std::string>& args, const std::string& input,
                const ToolEnvironment& environment, const std::string& workDir,
                const std::string& program) {
    const std::vector<std::string> argv =
        program.empty() ? commandLine(args) : commandLine(args, program);
    return spawnTool(argv, input, environment, workDir,
                     [](posix_spawn_file_actions_t& actions, const TempDir& streams) {
                         posix_spawn_file_actions_addopen(
                             &actions, 1, streams.file("stdout").c_str(), O_WRONLY | O_CREAT, 0600);
                     });
}

// Sends standard output to an existing path or to a pipe without a reader, to show how the tool
// copes when writing fails.
ToolRun runToolInto(const OutputTarget& target, const std::vector<std::string>& args,
                    const std::string& input, const ToolEnvironment& environment) {
    int pipeEnds[2] = {-1, -1};
    if (target.closedPipe) {
        if (pipe(pipeEnds) != 0) {
            ADD_FAILURE() << "cannot make a pipe";
            return {};
        }
        // Closed before the spawn, so the child inherits no read end either and its writes to the
        // pipe fail from the start.
        close(pipeEnds[0]);  // nobody will ever read
    }
    const ToolRun run = spawnTool(
        commandLine(args), input, environment, "",
        [&](posix_spawn_file_actions_t& actions, const TempDir&) {
            if (target.closedPipe) {
                posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 1);
            } else {
                // Without O_CREAT the target must already exist.
                posix_spawn_file_actions_addopen(&actions, 1, target.path.c_str(), O_WRONLY, 0);
            }
        });
    if (target.closedPipe) {
        close(pipeEnds[1]);
    }
    return run;
}

ToolConversation::ToolConversation(const std::vector<std::string>& args,
                                   const ToolEnvironment& environment) {
    int input[2];
    int output[2];
    if (pipe(input) != 0 || pipe(output) != 0) {
        ADD_FAILURE() << "cannot make pipes";
        return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input[0], 0);
    posix_spawn_file_actions_adddup2(&actions, output[1], 1);
    // The child must not keep the parent's ends: holding the write end of its own input, it would
    // never see that input end.
    posix_spawn_file_actions_addclose(&actions, input[1]);
    posix_spawn_file_actions_addclose(&actions, output[0]);
    std::vector<std::string> argv = commandLine(args);
    std::vector<std::string> envp = environmentOf(environment);
    const int spawned = posix_spawn(&m_pid, argv[0].c_str(), &actions, nullptr,
                                    pointersTo(argv).data(), pointersTo(envp).data());
    posix_spawn_file_actions_destroy(&actions);
    // The parent drops the child's ends in turn. With output[1] still open here, the draining loop
    // in finish would never reach end of file.
    close(input[0]);
    close(output[1]);
    if (spawned != 0) {
        ADD_FAILURE() << "cannot start " << argv[0] << ": " << std::strerror(spawned);
        // Marks that there is no child, so finish returns -1 and stop sends no signal.
        m_pid = -1;
    }
    m_toTool = fdopen(input[1], "w");
    m_fromTool = fdopen(output[0], "r");
}

ToolConversation::~ToolConversation() {
    finish();
}

// Expects one line of answer for each line sent, and blocks until it comes or the output ends. The
// flush is needed because a stream on a pipe is buffered, and the tool would otherwise wait for a
// question still held here.
std::string ToolConversation::ask(const std::string& line) {
    std::fputs((line + "\n").c_str(), m_toTool);
    std::fflush(m_toTool);
    return readLine();
}

// Drops the newline. End of file also ends the line, so an empty result can mean an empty line or
// a closed output.
std::string ToolConversation::readLine() {
    std::string answer;
    int c = 0;
    while ((c = std::fgetc(m_fromTool)) != EOF && c != '\n') {
        answer += static_cast<char>(c);
    }
    return answer;
}

// Can be called again, as the destructor does: closed streams are skipped and the second call
// returns -1. Closing the input comes first, since its end is what tells a tool reading it to
// stop.
int ToolConversation::finish() {
    if (m_toTool != nullptr) {
        std::fclose(m_toTool);
        m_toTool = nullptr;
    }
    if (m_fromTool != nullptr) {
        // Reads the rest away so that a tool with much left to print does not block on a full pipe
        // while the parent waits for it.
        while (std::fgetc(m_fromTool) != EOF) {
        }
        std::fclose(m_fromTool);
        m_fromTool = nullptr;
    }
    if (m_pid < 0) {
        return -1;
    }
    const int status = exitStatusOf(m_pid);
    m_pid = -1;
    return status;
}

// The guard matters because kill with -1 would signal every process the user may signal. A tool
// that dies of the signal gives -1, one that handles it gives its own exit status.
int ToolConversation::stop(int signal) {
    if (m_pid > 0) {
        kill(m_pid, signal);
    }
    return finish();
}

}  // namespace zrtest
