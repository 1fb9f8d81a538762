/*
 * Starts a program as a child process with posix_spawn and gives the tests its output and exit
 * status. A single run passes its three streams through files in a temporary folder and reads them
 * back once the child has ended. A conversation keeps the child alive behind two pipes and trades
 * one line at a time until its input is closed. Both build the argument list and environment with
 * the same helpers and collect the exit status in the same way.
 */
#include "ToolRunner.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>

#include "support/TempDir.h"

// Declared at global scope, because inside the namespace it would name a different variable.
extern char** environ;

namespace zrtest {

namespace {

std::vector<std::string> environmentOf(const ToolEnvironment& overrides) {
    std::vector<std::string> entries;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text = *entry;
        const std::string name = text.substr(0, text.find('='));
        // A name that is overridden is dropped here and appended below, so it occurs once: PATH=/a
        // with an override of /b leaves only PATH=/b.
        if (name != "ZRDATAIO_MODEL" && name != "ZR_MATERIALS_DB" && overrides.count(name) == 0) {
            entries.push_back(text);
        }
    }
    for (const auto& [name, value] : overrides) {
        entries.push_back(name + "=" + value);
    }
    return entries;
}

// The pointers lead into the strings of `texts`, which must stay alive and unchanged while they
// are used. The closing null is how posix_spawn finds the end of the list.
std::vector<char*> pointersTo(std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    for (std::string& text : texts) {
        pointers.push_back(text.data());
    }
    pointers.push_back(nullptr);
    return pointers;
}

std::vector<std::string> commandLine(const std::vector<std::string>& args,
                                     const std::string& program = ZRSHARED_TOOL_PATH) {
    std::vector<std::string> line = {program};
    line.insert(line.end(), args.begin(), args.end());
    return line;
}

int exitStatusOf(pid_t pid) {
    int status = 0;
    // A signal can interrupt the wait before the child ends, so EINTR means wait again.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string contentsOf(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

}  // namespace

ToolRun runTool(const std::vector<std::string>& args, const std::string& input,
                const ToolEnvironment& environment, const std::string& workDir,
                const std::string& program) {
    TempDir streams;
    const std::string inPath = streams.file("stdin");
    const std::string outPath = streams.file("stdout");
    const std::string errPath = streams.file("stderr");
    // The temporary stream closes at the end of this statement, so the input is complete before
    // the child opens it.
    std::ofstream(inPath, std::ios::binary) << input;

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, inPath.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT, 0600);
    // The child performs these actions in order, so the stream files are opened before its folder
    // changes.
    if (!workDir.empty()) {
        posix_spawn_file_actions_addchdir_np(&actions, workDir.c_str());
    }
    std::vector<std::string> argv =
        program.empty() ? commandLine(args) : commandLine(args, program);
    std::vector<std::string> envp = environmentOf(environment);
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, argv[0].c_str(), &actions, nullptr,
                                    pointersTo(argv).data(), pointersTo(envp).data());
    posix_spawn_file_actions_destroy(&actions);
    ToolRun run;
    if (spawned != 0) {
        // posix_spawn returns the error number itself, so that is what strerror gets. The run goes
        // back with status -1 and empty texts.
        ADD_FAILURE() << "cannot start " << argv[0] << ": " << std::strerror(spawned);
        return run;
    }
    run.status = exitStatusOf(pid);
    run.out = contentsOf(outPath);
    run.err = contentsOf(errPath);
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
    // If the child kept the writing end of its own input, it would never see the end of that
    // input.
    posix_spawn_file_actions_addclose(&actions, input[1]);
    posix_spawn_file_actions_addclose(&actions, output[0]);
    std::vector<std::string> argv = commandLine(args);
    std::vector<std::string> envp = environmentOf(environment);
    const int spawned = posix_spawn(&m_pid, argv[0].c_str(), &actions, nullptr,
                                    pointersTo(argv).data(), pointersTo(envp).data());
    posix_spawn_file_actions_destroy(&actions);
    // The parent likewise drops the child's ends; holding output[1] open would keep reads from
    // ever reaching the end.
    close(input[0]);
    close(output[1]);
    if (spawned != 0) {
        ADD_FAILURE() << "cannot start " << argv[0] << ": " << std::strerror(spawned);
        m_pid = -1;
    }
    m_toTool = fdopen(input[1], "w");
    m_fromTool = fdopen(output[0], "r");
}

ToolConversation::~ToolConversation() {
    finish();
}

std::string ToolConversation::ask(const std::string& line) {
    std::fputs((line + "\n").c_str(), m_toTool);
    // The stream to a pipe is buffered; without the flush the tool would wait for the line and the
    // test for the answer.
    std::fflush(m_toTool);
    std::string answer;
    int c = 0;
    while ((c = std::fgetc(m_fromTool)) != EOF && c != '\n') {
        answer += static_cast<char>(c);
    }
    return answer;
}

// The order matters: closing the input tells the tool to end, draining its output keeps it from
// blocking on a full pipe, and only then is it safe to wait. A second call, such as the
// destructor's, returns -1.
int ToolConversation::finish() {
    if (m_toTool != nullptr) {
        std::fclose(m_toTool);
        m_toTool = nullptr;
    }
    if (m_fromTool != nullptr) {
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

}  // namespace zrtest
