// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <chrono>
#include <memory>
#include <mutex>
#include <set>
#include <string>

#include "serve/StoreChanges.h"
#include "serve/WorkbenchApi.h"

namespace httplib {
class Server;
struct Request;
struct Response;
}  // namespace httplib

// The workbench's HTTP server: the page built into the tool and the API,
// behind the checks that keep other sites and other users out (docs/serve.md):
// a token, the Host and Origin headers, and bounds on size and rate.
namespace zrtool {

// Lets through `perSecond` requests a second, with bursts of twice that.
class RequestRate {
  public:
    explicit RequestRate(double perSecond) : m_perSecond(perSecond), m_tokens(2 * perSecond) {}
    // Whether a request now stays within the rate; counts it when it does.
    bool admit();

  private:
    double m_perSecond;
    double m_tokens;
    std::chrono::steady_clock::time_point m_last = std::chrono::steady_clock::now();
    std::mutex m_lock;
};

class WorkbenchServer {
  public:
    static constexpr std::size_t kMaxBody = std::size_t{16} * 1024 * 1024;
    static constexpr double kRequestsPerSecond = 50;
    // The longest a page's question for the next change waits.
    static constexpr std::chrono::seconds kChangesWait{15};

    // A server over the model in use, which `model` names, for the page that
    // presents `token`; `host` is the address to listen on.
    WorkbenchServer(const ModelChoice& model, std::string host, std::string token);
    ~WorkbenchServer();
    WorkbenchServer(const WorkbenchServer&) = delete;
    WorkbenchServer& operator=(const WorkbenchServer&) = delete;

    // Binds to the host and `port` (0: a free one); the port bound. Throws
    // ToolError when it cannot.
    int bind(int port);
    // Serves until stop(); false when serving failed.
    bool serve();
    // Ends serve() from any thread.
    void stop();

  private:
    enum class Gate { kPass, kHandled };
    // Headers, bounds, timeouts and socket options.
    void configureConnections();
    // The checks before every request, the one handler, and errors as JSON.
    void configureRoutes();
    Gate checkRequest(const httplib::Request& request, httplib::Response& response);
    bool allowedOrigin(const std::string& origin) const;
    bool tokenGiven(const httplib::Request& request, std::string& token) const;
    void answer(const httplib::Request& request, httplib::Response& response);
    void answerPage(const httplib::Request& request, httplib::Response& response) const;
    void answerApi(const httplib::Request& request, httplib::Response& response);
    // GET /api/changes?after=N: once the store has had more than N commits
    // (or after kChangesWait), how many; outside the API's one lock, so
    // that a page waiting to hear of a change holds no other request up.
    void answerChanges(const httplib::Request& request, httplib::Response& response);

    WorkbenchApi m_api;
    StoreChanges m_changes;
    std::string m_host;
    std::string m_token;
    std::set<std::string> m_allowedHosts;
    RequestRate m_rate;
    std::unique_ptr<httplib::Server> m_server;
};

}  // namespace zrtool
