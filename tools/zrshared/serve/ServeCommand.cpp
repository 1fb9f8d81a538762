// SPDX-License-Identifier: Apache-2.0
// serve: the workbench, a page in the user's browser over a local HTTP
// server, until SIGINT or SIGTERM.
#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <iostream>
#include <memory>
#include <string>
#include <thread>

#include <sodium.h>

#include "Commands.h"
#include "serve/WorkbenchServer.h"

extern char** environ;

namespace zrtool {

namespace {

struct ServeArguments {
    int port = 8600;
    std::string host = "127.0.0.1";
    bool open = false;
};

// 32 random bytes as 64 hex digits.
std::string newToken() {
    if (sodium_init() < 0) {
        throw ToolError("cannot start the random number generator");
    }
    unsigned char bytes[32];
    randombytes_buf(bytes, sizeof bytes);
    char hex[2 * sizeof bytes + 1];
    sodium_bin2hex(hex, sizeof hex, bytes, sizeof bytes);
    return hex;
}

// Starts the user's browser on the address, as its own process with the
// address as its one argument (never through a shell): $BROWSER when set,
// else xdg-open. The browser is not waited for; a failure to start it is
// noted on standard error and the server goes on.
void openBrowser(const std::string& url) {
    const char* browser = std::getenv("BROWSER");
    const std::string program = browser != nullptr && *browser != '\0' ? browser : "xdg-open";
    std::string argument = url;
    std::string name = program;
    char* argv[] = {name.data(), argument.data(), nullptr};
    pid_t pid = -1;
    if (posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ) != 0) {
        std::cerr << "zrshared: serve: cannot start " << program << "; open " << url
                  << " yourself\n";
        return;
    }
    // Reaped by a thread of its own, so that no zombie stays behind.
    std::thread([pid] { ::waitpid(pid, nullptr, 0); }).detach();
}

// Blocks SIGINT and SIGTERM in every thread started from here on, and waits
// for them on a thread of its own, which stops the server.
class StopSignals {
  public:
    StopSignals() {
        sigemptyset(&m_signals);
        sigaddset(&m_signals, SIGINT);
        sigaddset(&m_signals, SIGTERM);
        pthread_sigmask(SIG_BLOCK, &m_signals, &m_before);
    }
    ~StopSignals() {
        finish();
        pthread_sigmask(SIG_SETMASK, &m_before, nullptr);
    }
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    void stopOnSignal(WorkbenchServer& server) {
        m_waiter = std::thread([this, &server] {
            const timespec tenth = {0, 100000000};
            while (!m_done) {
                if (sigtimedwait(&m_signals, nullptr, &tenth) > 0) {
                    stopUntilEnded(server);
                    return;
                }
            }
        });
    }

    // A signal that comes before the server listens would find nothing to
    // stop: it is stopped until it has ended.
    void stopUntilEnded(WorkbenchServer& server) {
        while (!m_done) {
            server.stop();
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }

    // Ends the waiting once the server has ended, before it goes.
    void finish() {
        m_done = true;
        if (m_waiter.joinable()) {
            m_waiter.join();
        }
    }

  private:
    sigset_t m_signals{};
    sigset_t m_before{};
    std::atomic<bool> m_done{false};
    std::thread m_waiter;
};

int runServe(const GlobalOptions& options, const ServeArguments& arguments) {
    const ModelChoice model = useModelFromOptions(options);
    const std::string token = newToken();
    StopSignals signals;
    WorkbenchServer server(model, arguments.host, token);
    const int port = server.bind(arguments.port);
    const std::string host =
        arguments.host.find(':') != std::string::npos ? "[" + arguments.host + "]" : arguments.host;
    const std::string url = "http://" + host + ":" + std::to_string(port) + "/?token=" + token;
    std::cout << url << std::endl;
    // Nothing else goes to a terminal while serving: no progress lines.
    setQuiet(true);
    if (arguments.open) {
        openBrowser(url);
    }
    signals.stopOnSignal(server);
    const bool served = server.serve();
    signals.finish();
    if (!served) {
        throw ToolError("the server stopped: cannot accept connections");
    }
    return kExitSuccess;
}

}  // namespace

void addServeCommand(CLI::App& app, const GlobalOptions& options, CommandAction& action) {
    auto arguments = std::make_shared<ServeArguments>();
    CLI::App* serve = app.add_subcommand(
        "serve",
        "The workbench: a local web server for a page in the browser that edits a step's rows "
        "with lint, chart and fixes beside them, and saves them as import does. Prints the "
        "address to open, with its token, on one line, and serves until interrupted (SIGINT or "
        "SIGTERM); docs/serve.md describes the page's HTTP API and its safety rules");
    serve->add_option("--port", arguments->port, "Port to listen on; 0 picks a free one")
        ->check(CLI::Range(0, 65535))
        ->default_str("8600");
    serve
        ->add_option("--host", arguments->host,
                     "Address to listen on; default 127.0.0.1, loopback only. Another address "
                     "lets other machines reach the server (each still needs the token)")
        ->default_str("127.0.0.1");
    serve->add_flag("--open", arguments->open,
                    "Open the address in the browser: $BROWSER, else xdg-open");
    serve->callback([&action, &options, arguments] {
        action = [&options, arguments] { return runServe(options, *arguments); };
    });
}

}  // namespace zrtool
