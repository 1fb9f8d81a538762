// SPDX-License-Identifier: Apache-2.0
#include "serve/WorkbenchServer.h"

#include <httplib.h>
#include <sodium.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <sstream>

#include "JsonOutput.h"
#include "serve/PageFiles.h"

namespace zrtool {

namespace {

constexpr const char* kJson = "application/json";

// The content type an answer is sent with: the API's answers name their
// charset, which also keeps the HTTP library from compressing them for a
// browser that offers to take compressed answers (every browser does).
// Compressed, a check of a 1,000-row step took 290 ms more on loopback,
// against the workbench's 100 ms for a refresh after typing (bench/README.md).
std::string uncompressedType(const std::string& type) {
    return type.find(';') == std::string::npos ? type + "; charset=utf-8" : type;
}

// What every answer carries: the page takes nothing from elsewhere, shows in
// no frame, and nothing of it is kept or sniffed.
httplib::Headers safetyHeaders() {
    return {{"Content-Security-Policy",
             "default-src 'self'; img-src 'self' data:; style-src 'self'; script-src 'self'; "
             "frame-ancestors 'none'"},
            {"X-Content-Type-Options", "nosniff"},
            {"Referrer-Policy", "no-referrer"},
            {"Cache-Control", "no-store"}};
}

void sendError(httplib::Response& response, int status, const std::string& message) {
    const ApiAnswer answer = errorAnswer(status, message);
    response.status = status;
    response.set_content(answer.body, uncompressedType(kJson).c_str());
}

std::string lowered(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// The Host form of an address: an IPv6 address in brackets.
std::string hostForm(const std::string& address) {
    return address.find(':') != std::string::npos && address.front() != '[' ? "[" + address + "]"
                                                                            : address;
}

// The content type of a page file by its ending.
std::string contentTypeOf(const std::string& name) {
    static const std::map<std::string, std::string> types = {
        {".html", "text/html; charset=utf-8"},
        {".js", "text/javascript; charset=utf-8"},
        {".css", "text/css; charset=utf-8"},
        {".svg", "image/svg+xml"},
        {".png", "image/png"},
        {".json", "application/json"},
        {".ico", "image/x-icon"},
        {".txt", "text/plain; charset=utf-8"}};
    const std::size_t dot = name.rfind('.');
    const auto found =
        dot == std::string::npos ? types.end() : types.find(lowered(name.substr(dot)));
    return found == types.end() ? "application/octet-stream" : found->second;
}

// The value of the cookie `name` in the Cookie header, if any.
bool cookieValue(const httplib::Request& request, const std::string& name, std::string& value) {
    const std::string header = request.get_header_value("Cookie");
    std::istringstream cookies(header);
    std::string cookie;
    while (std::getline(cookies, cookie, ';')) {
        const std::size_t start = cookie.find_first_not_of(' ');
        if (start != std::string::npos && cookie.compare(start, name.size() + 1, name + "=") == 0) {
            value = cookie.substr(start + name.size() + 1);
            return true;
        }
    }
    return false;
}

bool sameToken(const std::string& given, const std::string& token) {
    return given.size() == token.size() &&
           sodium_memcmp(given.data(), token.data(), token.size()) == 0;
}

bool isJsonContentType(const std::string& type) {
    const std::string media = lowered(type.substr(0, type.find(';')));
    return media.substr(0, media.find_last_not_of(' ') + 1) == kJson;
}

// The message of an error that the server answers before the API sees the
// request.
std::string serverErrorText(int status) {
    switch (status) {
        case 413:
            return "the body is larger than 16 MiB";
        case 404:
            return "no such path";
        case 400:
            return "the request cannot be read";
        default:
            return "the request failed with status " + std::to_string(status);
    }
}

}  // namespace

bool RequestRate::admit() {
    const std::lock_guard<std::mutex> hold(m_lock);
    const auto now = std::chrono::steady_clock::now();
    const double seconds = std::chrono::duration<double>(now - m_last).count();
    m_last = now;
    m_tokens = std::min(2 * m_perSecond, m_tokens + seconds * m_perSecond);
    if (m_tokens < 1) {
        return false;
    }
    m_tokens -= 1;
    return true;
}

WorkbenchServer::WorkbenchServer(const ModelChoice& model, std::string host, std::string token)
    : m_api(model),
      m_changes(model.path),
      m_host(std::move(host)),
      m_token(std::move(token)),
      m_rate(kRequestsPerSecond),
      m_server(std::make_unique<httplib::Server>()) {
    configureConnections();
    configureRoutes();
}

void WorkbenchServer::configureConnections() {
    m_server->set_default_headers(safetyHeaders());
    m_server->set_payload_max_length(kMaxBody);
    // An answer goes out at once, not held back for the browser's
    // acknowledgement: without, a lint answer of a 1,000-row step on a
    // connection kept open waited 40 ms more, 60 ms against 20 ms
    // (bench/README.md, serve-api.py).
    m_server->set_tcp_nodelay(true);
    // A connection kept open, or one that sends nothing, holds one of the
    // server's threads, and stopping waits for each: for 5 s by default,
    // for 1 s so. The page's next request opens a new one on loopback.
    m_server->set_keep_alive_timeout(1);
    m_server->set_read_timeout(1, 0);
    m_server->set_keep_alive_max_count(1000);
    // SO_REUSEADDR alone, without httplib's SO_REUSEPORT: a port that another
    // server listens on is refused, never shared with it.
    m_server->set_socket_options([](socket_t socket) {
        const int yes = 1;
        ::setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });
}

void WorkbenchServer::configureRoutes() {
    m_server->set_pre_routing_handler(
        [this](const httplib::Request& request, httplib::Response& response) {
            return checkRequest(request, response) == Gate::kHandled
                       ? httplib::Server::HandlerResponse::Handled
                       : httplib::Server::HandlerResponse::Unhandled;
        });
    const auto handler = [this](const httplib::Request& request, httplib::Response& response) {
        answer(request, response);
    };
    m_server->Get(".*", handler);
    m_server->Post(".*", handler);
    m_server->Put(".*", handler);
    m_server->Delete(".*", handler);
    m_server->Patch(".*", handler);
    m_server->Options(".*", handler);
    // An error that the server itself answers (a body too large, a request
    // it cannot read) gets the API's JSON too.
    m_server->set_error_handler([](const httplib::Request&, httplib::Response& response) {
        if (response.body.empty()) {
            sendError(response, response.status, serverErrorText(response.status));
        }
    });
}

WorkbenchServer::~WorkbenchServer() = default;

int WorkbenchServer::bind(int port) {
    const int bound = port == 0 ? m_server->bind_to_any_port(m_host)
                                : (m_server->bind_to_port(m_host, port) ? port : -1);
    if (bound < 0) {
        throw ToolError("cannot listen on " + hostForm(m_host) + ":" + std::to_string(port));
    }
    const std::string suffix = ":" + std::to_string(bound);
    m_allowedHosts = {"127.0.0.1" + suffix, "localhost" + suffix, "[::1]" + suffix,
                      lowered(hostForm(m_host)) + suffix};
    return bound;
}

bool WorkbenchServer::serve() {
    return m_server->listen_after_bind();
}

void WorkbenchServer::stop() {
    m_changes.stop();
    m_server->stop();
}

WorkbenchServer::Gate WorkbenchServer::checkRequest(const httplib::Request& request,
                                                    httplib::Response& response) {
    if (m_allowedHosts.count(lowered(request.get_header_value("Host"))) == 0) {
        sendError(response, 403, "host not allowed");
        return Gate::kHandled;
    }
    if (request.has_header("Origin") && !allowedOrigin(request.get_header_value("Origin"))) {
        sendError(response, 403, "origin not allowed");
        return Gate::kHandled;
    }
    if (!m_rate.admit()) {
        sendError(response, 429, "more than 50 requests a second");
        return Gate::kHandled;
    }
    std::string token;
    if (!tokenGiven(request, token)) {
        sendError(response, 401, "no token: open the address that zrshared serve printed");
        return Gate::kHandled;
    }
    if (!sameToken(token, m_token)) {
        sendError(response, 403, "wrong token");
        return Gate::kHandled;
    }
    if (request.method != "GET" && request.method != "HEAD" &&
        !isJsonContentType(request.get_header_value("Content-Type"))) {
        sendError(response, 415, "a write takes Content-Type: application/json");
        return Gate::kHandled;
    }
    return Gate::kPass;
}

bool WorkbenchServer::allowedOrigin(const std::string& origin) const {
    const std::string scheme = "http://";
    const std::string folded = lowered(origin);
    return folded.compare(0, scheme.size(), scheme) == 0 &&
           m_allowedHosts.count(folded.substr(scheme.size())) != 0;
}

bool WorkbenchServer::tokenGiven(const httplib::Request& request, std::string& token) const {
    if (request.path == "/" && request.has_param("token")) {
        token = request.get_param_value("token");
        return true;
    }
    const std::string authorization = request.get_header_value("Authorization");
    const std::string bearer = "Bearer ";
    if (authorization.compare(0, bearer.size(), bearer) == 0) {
        token = authorization.substr(bearer.size());
        return true;
    }
    return cookieValue(request, "zr_token", token);
}

void WorkbenchServer::answer(const httplib::Request& request, httplib::Response& response) {
    if (request.path == "/api/changes" && request.method == "GET") {
        answerChanges(request, response);
        return;
    }
    if (request.path.compare(0, 5, "/api/") == 0) {
        answerApi(request, response);
        return;
    }
    answerPage(request, response);
}

void WorkbenchServer::answerPage(const httplib::Request& request,
                                 httplib::Response& response) const {
    if (request.method != "GET" && request.method != "HEAD") {
        sendError(response, 405, "the page is read with GET");
        return;
    }
    const std::string prefix = "/static/";
    std::string name;
    if (request.path == "/") {
        name = "index.html";
        response.set_header("Set-Cookie",
                            "zr_token=" + m_token + "; HttpOnly; SameSite=Strict; Path=/");
    } else if (request.path.compare(0, prefix.size(), prefix) == 0) {
        name = request.path.substr(prefix.size());
    }
    const auto file = pageFiles().find(name);
    if (name.empty() || file == pageFiles().end()) {
        sendError(response, 404, "no such path: " + request.path);
        return;
    }
    response.set_content(std::string(file->second), contentTypeOf(name).c_str());
}

void WorkbenchServer::answerChanges(const httplib::Request& request, httplib::Response& response) {
    long after = -1;
    if (request.has_param("after")) {
        const std::string given = request.get_param_value("after");
        char* end = nullptr;
        errno = 0;
        after = std::strtol(given.c_str(), &end, 10);
        if (given.empty() || *end != '\0' || errno != 0 || after < -1) {
            sendError(response, 400, "after is a count of changes: a whole number from -1");
            return;
        }
    }
    nlohmann::json document = jsonDocument();
    document["changes"] = m_changes.waitPast(after, kChangesWait);
    document["watching"] = m_changes.watching();
    response.set_content(document.dump(), uncompressedType(kJson).c_str());
}

void WorkbenchServer::answerApi(const httplib::Request& request, httplib::Response& response) {
    ApiRequest asked;
    nlohmann::json body;
    asked.method = request.method;
    asked.path = request.path;
    for (const auto& param : request.params) {
        asked.query.emplace(param.first, param.second);
    }
    // Only POST and PUT carry a body to the API; any other method is
    // refused by the API's routing.
    if (request.method == "POST" || request.method == "PUT") {
        body = nlohmann::json::parse(request.body, nullptr, false);
        if (body.is_discarded() || !body.is_object()) {
            sendError(response, 400, "the body is not a JSON object");
            return;
        }
    }
    const ApiAnswer answer = m_api.answer(asked, body);
    response.status = answer.status;
    for (const auto& header : answer.headers) {
        response.set_header(header.first.c_str(), header.second);
    }
    response.set_content(answer.body, uncompressedType(answer.contentType).c_str());
}

}  // namespace zrtool
