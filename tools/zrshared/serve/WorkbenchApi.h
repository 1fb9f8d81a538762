// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "ToolContext.h"

// The workbench's HTTP API over the model in use, apart from HTTP itself:
// each request's method, path, query and JSON body in, an answer out, built
// by the same functions the tool's commands use (docs/serve.md).
namespace zrtool {

struct ApiAnswer {
    int status = 200;
    std::string contentType = "application/json";
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;  // beside the usual ones
};

// What a request to the API asks.
struct ApiRequest {
    std::string method;
    std::string path;
    std::map<std::string, std::string> query;
};

// The answer {"schema":1,"error":MESSAGE} with that status.
ApiAnswer errorAnswer(int status, const std::string& message);

class WorkbenchApi {
  public:
    // Serves the model that `model` names, which must be the one in use.
    explicit WorkbenchApi(ModelChoice model) : m_model(std::move(model)) {}

    // The answer to a request under /api/, with its body: an object for
    // POST and PUT, null for any other method. The data library keeps one model
    // in use per process, so requests take turns.
    ApiAnswer answer(const ApiRequest& request, const nlohmann::json& body);

  private:
    ApiAnswer route(const ApiRequest& request, const nlohmann::json& body);
    ApiAnswer answerStep(const ApiRequest& request, const nlohmann::json& body, long stepID,
                         const std::string& action);
    ApiAnswer steps() const;
    ApiAnswer rows(long stepID) const;
    ApiAnswer saveRows(long stepID, const nlohmann::json& body);
    // The step's version in the store (zrdataio::stepVersion).
    std::uint64_t storedStepVersion(long stepID) const;
    ApiAnswer check(long stepID, const nlohmann::json& body) const;
    ApiAnswer lint(long stepID) const;
    ApiAnswer chart(long stepID, const ApiRequest& request) const;
    ApiAnswer blocks(long stepID) const;
    ApiAnswer ask(long stepID, const nlohmann::json& body) const;
    ApiAnswer fix(long stepID, const nlohmann::json& body) const;
    ApiAnswer diff(long stepID, const nlohmann::json& body) const;
    ApiAnswer exportStep(long stepID) const;
    ApiAnswer batchmlList(const nlohmann::json& body) const;
    ApiAnswer importBatchml(const nlohmann::json& body);

    ModelChoice m_model;
    std::mutex m_turns;
};

}  // namespace zrtool
