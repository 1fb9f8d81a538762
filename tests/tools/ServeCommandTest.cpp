// SPDX-License-Identifier: Apache-2.0
// zrshared serve: the workbench's HTTP API, asked over loopback of a server
// started as the user starts it, on a port of its own, over a model store in
// a temporary folder of the test's own.
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "ToolRunner.h"
#include "support/TempDir.h"

namespace {

using nlohmann::json;
using zrtest::runTool;
using zrtest::ToolRun;

// Asks a running server process for pages and JSON over loopback and checks status, headers and
// body. The fixture fills a fresh store with step 1 (kRecipe) and step 2 (kUnclosed), starts the
// server, and takes port and token from the address it prints, so a request can go out only after
// that line is read. The request helpers add the token, and documentOf checks and parses the
// answer. Many tests then run the command line tool on the same store and expect the same result.
// The ServeSignals tests use no fixture: they start servers of their own to check signals, the
// browser start and a taken port.
constexpr const char* kRecipe =
    "# step Reaction\n"
    "Start Parallel 3\n"
    "Series\n"
    "Operation 105: Charge <script>alert(1)</script>\n"
    "Series\n"
    "Operation 106\n"
    "End Parallel\n"
    "Operation 107\n";

// A step whose block is never closed: lint finds an error with a fix.
constexpr const char* kUnclosed = "Start Parallel 3\nSeries\nOperation 1\nSeries\nOperation 2\n";

// Each test gets a new fixture object, and with it a store and a server of its own, so a test may
// overwrite steps or use up the request limit without disturbing the next one.
class ServeCommand : public ::testing::Test {
  protected:
    // The store must exist before the imports, and both steps must be in it before the server
    // starts. A failed ASSERT here keeps the test body from running, but TearDown still runs.
    void SetUp() override {
        ASSERT_EQ(runTool({"init", m_model}).status, 0);
        ASSERT_EQ(runTool({"import", m_model, "1", "-"}, kRecipe).status, 0);
        ASSERT_EQ(runTool({"import", m_model, "2", "-"}, kUnclosed).status, 0);
        m_server = std::make_unique<zrtest::ToolConversation>(
            std::vector<std::string>{"--model", m_model, "serve", "--port", "0"},
            zrtest::ToolEnvironment{});
        // Port 0 leaves the choice of port to the system, so this printed line is the one place to
        // learn it. The tests count on the server accepting requests once the line is out.
        m_url = m_server->readLine();
        const std::string prefix = "http://127.0.0.1:";
        ASSERT_EQ(m_url.compare(0, prefix.size(), prefix), 0) << m_url;
        const std::size_t slash = m_url.find('/', prefix.size());
        m_port = std::stoi(m_url.substr(prefix.size(), slash - prefix.size()));
        // "?token=" has 7 characters, and what follows up to the end of the line is taken as the
        // token, so the address must not carry another parameter after it.
        m_token = m_url.substr(m_url.find("?token=") + 7);
        m_client = std::make_unique<httplib::Client>("127.0.0.1", m_port);
    }

    // The server is null when SetUp failed before starting it. Otherwise every fixture test also
    // demands that the server, whatever it was asked, exits with 0 on SIGTERM.
    void TearDown() override {
        if (m_server) {
            EXPECT_EQ(m_server->stop(SIGTERM), 0);
        }
    }

    // The headers come by value, so a caller's table entry stays unchanged, and emplace adds to
    // the multimap without replacing anything. Tests of a missing or wrong token must therefore
    // call m_client directly.
    httplib::Headers authorized(httplib::Headers headers = {}) const {
        headers.emplace("Authorization", "Bearer " + m_token);
        return headers;
    }

    httplib::Result get(const std::string& path) {
        return m_client->Get(path.c_str(), authorized());
    }

    httplib::Result post(const std::string& path, const std::string& body,
                         const char* type = "application/json") {
        return m_client->Post(path.c_str(), authorized(), body, type);
    }

    httplib::Result put(const std::string& path, const json& body) {
        return m_client->Put(path.c_str(), authorized(), body.dump(), "application/json");
    }

    // The document of a JSON answer, which must have the status.
    static json documentOf(const httplib::Result& result, int status) {
        // ASSERT cannot be used in a function that returns a value, so a missing answer is
        // recorded as a failure and then handled by hand: without the early return the next lines
        // would dereference an empty result.
        EXPECT_TRUE(result) << "no answer";
        if (!result) {
            return nullptr;
        }
        EXPECT_EQ(result->status, status) << result->body;
        EXPECT_EQ(result->get_header_value("Content-Type"), "application/json; charset=utf-8");
        // A body that is not JSON makes parse throw, which ends the test as a failure.
        return json::parse(result->body);
    }

    // The one JSON line of a tool run that succeeded.
    static json toolJson(const ToolRun& run) {
        // Status 1 passes as well as 0, so a command that prints its JSON and still reports
        // findings through its status can be compared. From 2 up it fails, with the tool's error
        // text shown.
        EXPECT_LE(run.status, 1) << run.err;
        return json::parse(run.out);
    }

    std::string hostHeader() const { return "127.0.0.1:" + std::to_string(m_port); }

    // The order of these members matters. m_model is initialized from m_folder, so the folder must
    // be declared first; and since members are destroyed in reverse, the client and the server go
    // before the folder that holds their store.
    zrtest::TempDir m_folder;
    std::string m_model = m_folder.file("model.db");
    std::unique_ptr<zrtest::ToolConversation> m_server;
    std::unique_ptr<httplib::Client> m_client;
    std::string m_url;
    std::string m_token;
    int m_port = 0;
};

TEST_F(ServeCommand, TheAddressServesThePageAndSetsTheTokenCookie) {
    const std::string path = m_url.substr(m_url.find('/', 7));
    const auto page = m_client->Get(path.c_str());
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200);
    EXPECT_EQ(page->get_header_value("Content-Type"), "text/html; charset=utf-8");
    EXPECT_NE(page->body.find("/static/app.js"), std::string::npos);
    EXPECT_EQ(page->get_header_value("Set-Cookie"),
              "zr_token=" + m_token + "; HttpOnly; SameSite=Strict; Path=/");

    // The page's script and style are asked for with the cookie alone, as a browser would after
    // loading the page. The other cookie in front makes the server pick zr_token out of a list.
    const httplib::Headers cookie = {{"Cookie", "other=1; zr_token=" + m_token}};
    const auto script = m_client->Get("/static/app.js", cookie);
    ASSERT_TRUE(script);
    EXPECT_EQ(script->status, 200);
    EXPECT_EQ(script->get_header_value("Content-Type"), "text/javascript; charset=utf-8");
    const auto style = m_client->Get("/static/app.css", cookie);
    ASSERT_TRUE(style);
    EXPECT_EQ(style->get_header_value("Content-Type"), "text/css; charset=utf-8");
}

// Four paths, each with and without the token, give eight answers, among them successes, unknown
// paths and refusals. The headers must be on all of them, so they cannot be set only where a
// request succeeds.
TEST_F(ServeCommand, EveryAnswerCarriesTheSafetyHeaders) {
    for (const std::string path : {"/api/steps", "/static/app.js", "/api/nothing", "/x"}) {
        for (const bool withToken : {true, false}) {
            const auto answer = withToken ? get(path) : m_client->Get(path.c_str());
            ASSERT_TRUE(answer) << path;
            EXPECT_EQ(answer->get_header_value("Content-Security-Policy"),
                      "default-src 'self'; img-src 'self' data:; style-src 'self'; "
                      "script-src 'self'; frame-ancestors 'none'")
                << path;
            EXPECT_EQ(answer->get_header_value("X-Content-Type-Options"), "nosniff") << path;
            EXPECT_EQ(answer->get_header_value("Referrer-Policy"), "no-referrer") << path;
            EXPECT_EQ(answer->get_header_value("Cache-Control"), "no-store") << path;
        }
    }
}

TEST_F(ServeCommand, WithoutTheTokenOrWithAnotherTheAnswerIs401Or403) {
    struct Case {
        std::string path;
        httplib::Headers headers;
        int status;
    };
    // As long as a real token, which has 64 characters, so it is not refused for its length. The
    // case with m_token.substr(1) covers the other side: a token short by its first character is
    // refused too.
    const std::string wrong(64, '0');
    const std::vector<Case> cases = {
        {"/api/steps", {}, 401},
        {"/static/app.js", {}, 401},
        {"/", {}, 401},
        {"/api/steps", {{"Authorization", "Bearer " + wrong}}, 403},
        {"/api/steps", {{"Authorization", "Bearer " + m_token.substr(1)}}, 403},
        {"/api/steps", {{"Cookie", "zr_token=" + wrong}}, 403},
        {"/?token=" + wrong, {}, 403},
        {"/api/steps", {{"Cookie", "zr_token=" + m_token}}, 200},
        {"/", {{"Cookie", "zr_token=" + m_token}}, 200},
    };
    for (const Case& one : cases) {
        const auto answer = m_client->Get(one.path.c_str(), one.headers);
        ASSERT_TRUE(answer) << one.path;
        EXPECT_EQ(answer->status, one.status) << one.path;
        // A refusal is a JSON document with schema and error even for "/", which answers with HTML
        // when it is let in.
        if (one.status != 200) {
            const json document = json::parse(answer->body);
            EXPECT_EQ(document["schema"], 1);
            EXPECT_TRUE(document["error"].is_string());
        }
    }
}

TEST_F(ServeCommand, OnlyTheServersOwnHostAndOriginAreLetIn) {
    struct Case {
        httplib::Headers headers;
        int status;
        std::string error;
    };
    const std::string port = std::to_string(m_port);
    const std::vector<Case> cases = {
        {{{"Host", "localhost:" + port}}, 200, ""},
        {{{"Host", "[::1]:" + port}}, 200, ""},
        {{{"Host", "evil.example:" + port}}, 403, "host not allowed"},
        {{{"Host", "127.0.0.1:1"}}, 403, "host not allowed"},
        {{{"Host", "127.0.0.1"}}, 403, "host not allowed"},
        {{{"Origin", "http://127.0.0.1:" + port}}, 200, ""},
        {{{"Origin", "http://localhost:" + port}}, 200, ""},
        {{{"Origin", "http://evil.example"}}, 403, "origin not allowed"},
        {{{"Origin", "https://127.0.0.1:" + port}}, 403, "origin not allowed"},
        {{{"Origin", "null"}}, 403, "origin not allowed"},
    };
    for (const Case& one : cases) {
        const auto answer = m_client->Get("/api/steps", authorized(one.headers));
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->status, one.status) << one.headers.begin()->second;
        if (!one.error.empty()) {
            EXPECT_EQ(json::parse(answer->body)["error"], one.error);
        }
    }
}

TEST_F(ServeCommand, StepsListsEachStepWithItsCounts) {
    const json document = documentOf(get("/api/steps"), 200);
    // kRecipe has 8 lines, but "# step Reaction" gives the step its name and is no row, which
    // leaves 7. kUnclosed has 5 rows and no such line, so its name is empty.
    EXPECT_EQ(document, json::parse(R"({"schema":1,"steps":[
        {"step":1,"name":"Reaction","rows":7,"errors":0,"warnings":0},
        {"step":2,"name":"","rows":5,"errors":2,"warnings":0}]})"));
}

TEST_F(ServeCommand, RowsGiveTheTextThatImportReadsAndAVersion) {
    const json document = documentOf(get("/api/steps/1/rows"), 200);
    EXPECT_EQ(document["schema"], 1);
    EXPECT_EQ(document["step"], 1);
    // The text comes back exactly as imported, with the "# step" line and without added
    // indentation, so a page can send it back unchanged.
    EXPECT_EQ(document["text"], kRecipe);
    EXPECT_EQ(document["version"].get<std::string>().size(), 32U);
    // Reading again without a write between must give the same version; otherwise a save based on
    // an earlier read would be taken for a conflict.
    EXPECT_EQ(documentOf(get("/api/steps/1/rows"), 200)["version"], document["version"]);
}

TEST_F(ServeCommand, SavedRowsAreWhatTheToolThenReads) {
    const json read = documentOf(get("/api/steps/2/rows"), 200);
    const std::string fixed = std::string(kUnclosed) + "End Parallel\n";
    // The save sends the version it was based on. The text has the 5 stored rows and one more,
    // hence 6 written, and the answer brings the new version, which the next save must send.
    const json saved =
        documentOf(put("/api/steps/2/rows", {{"version", read["version"]}, {"text", fixed}}), 200);
    EXPECT_EQ(saved["step"], 2);
    EXPECT_EQ(saved["written"], 6);
    EXPECT_NE(saved["version"], read["version"]);
    const json again = documentOf(get("/api/steps/2/rows"), 200);
    EXPECT_EQ(again["text"], fixed);
    EXPECT_EQ(again["version"], saved["version"]);
    const ToolRun rows = runTool({"--model", m_model, "rows", "2"});
    // The tool indents rows by their nesting, while the HTTP text stays flat, so the two are
    // compared with separate expected strings.
    EXPECT_EQ(rows.out,
              "Start Parallel 3\n  Series\n    Operation 1\n  Series\n    Operation 2\n"
              "End Parallel\n");
    // POST is taken as PUT.
    const auto posted =
        post("/api/steps/2/rows", json{{"version", saved["version"]}, {"text", kUnclosed}}.dump());
    EXPECT_EQ(documentOf(posted, 200)["written"], 5);
}

TEST_F(ServeCommand, AStepChangedByTheToolSinceItWasReadIsAConflict) {
    const json read = documentOf(get("/api/steps/2/rows"), 200);
    // The tool writes between the read and the save, so the version in the PUT is out of date by
    // the time it arrives.
    ASSERT_EQ(runTool({"import", m_model, "2", "-"}, "Operation 9\n").status, 0);
    const json conflict = documentOf(
        put("/api/steps/2/rows", {{"version", read["version"]}, {"text", "Operation 8\n"}}), 409);
    EXPECT_EQ(conflict["error"], "step 2 changed in the store since it was read");
    // The conflict answer carries the version now stored, not the one sent, so a client can decide
    // on the diff and save again without another read.
    EXPECT_EQ(conflict["version"], documentOf(get("/api/steps/2/rows"), 200)["version"]);
    EXPECT_EQ(conflict["diff"],
              "--- step 2 as stored\n+++ step 2 as given\n@@ -1,1 +1,1 @@\n-Operation 9\n"
              "+Operation 8\n");
    // Nothing was written: the tool's change stands.
    EXPECT_EQ(runTool({"--model", m_model, "rows", "2"}).out, "Operation 9\n");
}

TEST_F(ServeCommand, BadRequestsAreRefusedWithTheirStatus) {
    struct Case {
        std::string method;
        std::string path;
        std::string body;
        std::string type;
        int status;
        std::string error;  // its start; empty: any
    };
    // This path serves the cases about body and content type: step 1 exists, so a refusal there is
    // not about the step.
    const std::string check = "/api/steps/1/check";
    // Bad bodies and step numbers give 400, unknown steps and paths 404, other methods 405, other
    // body types 415. In the text "Operation 1\nParalel 2\n" the second line is wrong, so the
    // error starts with "text:2:". The fix case uses step 2, whose stored rows have findings, with
    // a text that has none: "no finding 0" shows that findings are counted in the given text.
    const std::vector<Case> cases = {
        {"POST", check, "{\"text\": ", "application/json", 400, "the body is not a JSON object"},
        {"POST", check, "[1, 2]", "application/json", 400, "the body is not a JSON object"},
        {"POST", check, "{\"text\": 5}", "application/json", 400,
         "the body needs \"text\" as a string"},
        {"POST", check, "{}", "application/json", 400, "the body needs \"text\""},
        {"POST", check, "{\"text\": \"Operation 1\\nParalel 2\\n\"}", "application/json", 400,
         "text:2: \"Paralel\" is not a row type"},
        {"POST", check, "{\"text\": \"\"}", "text/plain", 415, ""},
        {"POST", check, "{\"text\": \"\"}", "application/x-www-form-urlencoded", 415, ""},
        {"POST", "/api/steps/1/fix",
         "{\"text\": \"Operation 1\\n\", \"finding\": \"0\", \"fix\": 0}", "application/json", 400,
         "the body needs \"finding\" as a whole number"},
        {"POST", "/api/steps/2/fix", "{\"text\": \"Operation 1\\n\", \"finding\": 0, \"fix\": 0}",
         "application/json", 400, "the text has no finding 0"},
        {"POST", "/api/steps/1/ask", "{\"questions\": [\"blocks\\n1 blocks\"]}", "application/json",
         400, "each question is a string of one line"},
        {"PUT", "/api/steps/1/rows", "{\"version\": 1, \"text\": \"\"}", "application/json", 400,
         "the body needs \"version\" as a string"},
        {"GET", "/api/steps/abc/rows", "", "", 400, "STEP \"abc\" is not"},
        {"GET", "/api/steps/99999999999/rows", "", "", 400, "STEP"},
        {"GET", "/api/steps/99/rows", "", "", 404, "the model store"},
        {"POST", "/api/steps/99/check", "{\"text\": \"\"}", "application/json", 404, ""},
        {"GET", "/api/steps/1/nothing", "", "", 404, "no such path"},
        {"GET", "/api/nothing", "", "", 404, "no such path"},
        {"GET", "/static/../../etc/passwd", "", "", 404, ""},
        {"GET", "/static/", "", "", 404, ""},
        {"GET", "/api/steps/1/chart?reading=other", "", "", 404, ""},
        {"DELETE", "/api/steps/1/rows", "", "application/json", 405, "method DELETE"},
        {"GET", check, "", "", 405, "method GET"},
        {"POST", "/api/steps", "{}", "application/json", 405, "method POST"},
        {"POST", "/", "{}", "application/json", 405, ""},
    };
    for (const Case& one : cases) {
        const httplib::Headers headers = authorized(
            one.type.empty() ? httplib::Headers{} : httplib::Headers{{"Content-Type", one.type}});
        // Any method other than GET, PUT and DELETE is sent as POST, so a case with a new method
        // needs a branch of its own here.
        const auto answer =
            one.method == "GET" ? m_client->Get(one.path.c_str(), headers)
            : one.method == "PUT"
                ? m_client->Put(one.path.c_str(), headers, one.body, one.type.c_str())
            : one.method == "DELETE"
                ? m_client->Delete(one.path.c_str(), headers, one.body, one.type.c_str())
                : m_client->Post(one.path.c_str(), headers, one.body, one.type.c_str());
        ASSERT_TRUE(answer) << one.method << " " << one.path;
        EXPECT_EQ(answer->status, one.status)
            << one.method << " " << one.path << ": " << answer->body;
        // With false as third argument a bad body gives a discarded value instead of an exception,
        // so the next check can fail with the path and the body in its message.
        const json document = json::parse(answer->body, nullptr, false);
        ASSERT_TRUE(document.is_object()) << one.path << ": " << answer->body;
        EXPECT_EQ(document["schema"], 1) << one.path;
        const std::string error = document.value("error", "");
        // Compares only as many characters as the case gives. An empty expectation compares none
        // and so always matches.
        EXPECT_EQ(error.compare(0, one.error.size(), one.error), 0)
            << one.method << " " << one.path << ": " << error;
    }
}

TEST_F(ServeCommand, ABodyOver16MiBIsRefusedWith413) {
    // One byte over the limit: 16777217 spaces. They are no JSON object either, so a server that
    // parsed before it looked at the size would answer 400 instead of 413.
    const std::string text(16 * 1024 * 1024 + 1, ' ');
    const auto answer = post("/api/steps/1/check", text);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 413);
    EXPECT_EQ(json::parse(answer->body)["error"], "the body is larger than 16 MiB");
}

TEST_F(ServeCommand, CheckLintsAndDrawsUnsavedText) {
    // The text differs from the stored step 2 by its last row, so the chart can show that row only
    // if it is drawn from the request. The markup in it must come out escaped in the SVG.
    const std::string text = std::string(kUnclosed) + "Operation 3: heat <b>&</b>\n";
    const json document = documentOf(post("/api/steps/2/check", json{{"text", text}}.dump()), 200);
    EXPECT_EQ(document["schema"], 1);
    const json& lint = document["lint"];
    EXPECT_EQ(lint["files"], json::array({"text"}));
    ASSERT_FALSE(lint["findings"].empty());
    EXPECT_EQ(lint["findings"][0]["code"], "unclosed-block");
    EXPECT_EQ(lint["findings"][0]["line"], 1);
    EXPECT_FALSE(lint["findings"][0]["fixes"].empty());
    EXPECT_GE(lint["summary"]["errors"], 1);
    const std::string chart = document["chart"];
    EXPECT_EQ(chart.compare(0, 5, "<?xml"), 0);
    EXPECT_NE(chart.find("heat &lt;b&gt;&amp;&lt;/b&gt;"), std::string::npos);
    EXPECT_EQ(chart.find("<b>"), std::string::npos);
    // The block is still open here, and the rules read nothing from it. Once End Parallel is added
    // below, the same two series give "{[1], [2]}".
    EXPECT_EQ(document["rules"], "empty");
    // A text the rules read whole.
    const json closed =
        documentOf(post("/api/steps/2/check",
                        json{{"text", std::string(kUnclosed) + "End Parallel\n"}}.dump()),
                   200);
    EXPECT_EQ(closed["rules"], "{[1], [2]}");
    const std::string rulesPicture = closed["rulesPicture"];
    EXPECT_EQ(rulesPicture.compare(0, 5, "<?xml"), 0);
    EXPECT_NE(rulesPicture.find("Left out of every block"), std::string::npos);
    EXPECT_EQ(closed["lint"]["summary"]["errors"], 0);
}

TEST_F(ServeCommand, StoredStepAnswersAreTheCommandsJson) {
    const std::vector<std::string> model = {"--model", m_model};
    // Puts --model and the store's path in front of the arguments, so each command reads the store
    // that the server is serving.
    auto tool = [&](std::vector<std::string> args) {
        args.insert(args.begin(), model.begin(), model.end());
        return runTool(args);
    };
    EXPECT_EQ(documentOf(get("/api/steps/2/lint"), 200), toolJson(tool({"lint", "2", "--json"})));
    const json blocks = documentOf(get("/api/steps/1/blocks"), 200);
    const json toolBlocks = toolJson(tool({"blocks", "1", "--json"}));
    // Compared key by key, because the HTTP document also holds upBlocks, for which the tool needs
    // a second run with --up.
    for (const char* key : {"schema", "step", "level", "blocks"}) {
        EXPECT_EQ(blocks[key], toolBlocks[key]) << key;
    }
    EXPECT_EQ(blocks["upBlocks"], toolJson(tool({"blocks", "1", "--up", "--json"}))["blocks"]);

    const auto chart = get("/api/steps/1/chart");
    ASSERT_TRUE(chart);
    EXPECT_EQ(chart->status, 200);
    EXPECT_EQ(chart->get_header_value("Content-Type"), "image/svg+xml; charset=utf-8");
    EXPECT_EQ(chart->body, tool({"diagram", "1", "--format", "svg", "-o", "-"}).out);
    const auto rules = get("/api/steps/1/chart?reading=rules");
    ASSERT_TRUE(rules);
    EXPECT_EQ(rules->status, 200);
    EXPECT_EQ(rules->body,
              tool({"diagram", "1", "--reading", "rules", "--format", "svg", "-o", "-"}).out);
    // Operation 105 in kRecipe has a script tag in its text for this check: it must appear escaped
    // in the chart, and no raw tag may be left.
    EXPECT_NE(chart->body.find("Charge &lt;script&gt;alert(1)&lt;/script&gt;"), std::string::npos);
    EXPECT_EQ(chart->body.find("<script>"), std::string::npos);

    const auto exported = get("/api/steps/1/export");
    ASSERT_TRUE(exported);
    EXPECT_EQ(exported->status, 200);
    EXPECT_EQ(exported->get_header_value("Content-Type"), "application/xml; charset=utf-8");
    // Asked as a browser asks, the answers come uncompressed: compressing
    // them costs more than loopback saves.
    httplib::Headers compressedToo = authorized();
    compressedToo.emplace("Accept-Encoding", "gzip, deflate, br");
    const auto offered = m_client->Get("/api/steps/1/chart", compressedToo);
    ASSERT_TRUE(offered);
    // A header that is absent reads as an empty string, so this holds when the server sends no
    // Content-Encoding at all.
    EXPECT_EQ(offered->get_header_value("Content-Encoding"), "");
    EXPECT_EQ(offered->body, chart->body);
    EXPECT_EQ(exported->get_header_value("Content-Disposition"),
              "attachment; filename=\"step-1.xml\"");
    EXPECT_EQ(exported->body, tool({"export", "1", "--batchml"}).out);
    EXPECT_EQ(exported->body.find("<script>"), std::string::npos);
}

TEST_F(ServeCommand, AskAnswersAsAskJson) {
    const json document = documentOf(
        post("/api/steps/1/ask",
             json{{"questions", {"areTwoOperationsInParallel 105 106", "getSeries 105", "nope"}}}
                 .dump()),
        200);
    EXPECT_EQ(document["schema"], 2);
    // Over HTTP the step is in the path, while the tool wants it in front of each question:
    // "getSeries 105" becomes "1 getSeries 105".
    const ToolRun run = runTool({"--model", m_model, "ask", "-", "--json"},
                                "1 areTwoOperationsInParallel 105 106\n1 getSeries 105\n1 nope\n");
    std::vector<json> expected;
    std::size_t start = 0;
    // The tool prints one JSON document per line. Each round parses the characters from start up
    // to the newline and moves start behind it; text after the last newline would be left out.
    for (std::size_t end = run.out.find('\n'); end != std::string::npos;
         start = end + 1, end = run.out.find('\n', start)) {
        expected.push_back(json::parse(run.out.substr(start, end - start)));
    }
    EXPECT_EQ(document["answers"], json(expected));
    // An unknown question fails alone: its error takes its place in the list, the other answers
    // stand, and the whole request is still 200.
    EXPECT_EQ(document["answers"][2]["error"], "unknown question \"nope\"");
}

TEST_F(ServeCommand, FixAndDiffWorkOnTheTextGiven) {
    const json lint =
        documentOf(post("/api/steps/2/check", json{{"text", kUnclosed}}.dump()), 200)["lint"];
    // Finding and fix are indexes from 0 into what lint reports for this same text, so the client
    // must send the text it had checked.
    const json fixed = documentOf(
        post("/api/steps/2/fix", json{{"text", kUnclosed}, {"finding", 0}, {"fix", 0}}.dump()),
        200);
    EXPECT_EQ(fixed["text"], std::string(kUnclosed) + "End Parallel\n");
    // The hunk begins at row 3 because three rows of context come before the insertion: rows 3 to
    // 5 on the old side, and the same with row 6 added on the new side, hence "-3,3 +3,4".
    EXPECT_EQ(fixed["diff"],
              "--- text\n+++ text fixed\n@@ -3,3 +3,4 @@\n Operation 1\n Series\n Operation 2\n"
              "+End Parallel\n");
    EXPECT_EQ(lint["findings"][0]["fixes"][0]["summary"], "insert End Parallel after row 5");

    const json diff = documentOf(
        post("/api/steps/2/diff", json{{"text", "Start Parallel 3\nSeries\nOperation 1\n"}}.dump()),
        200);
    EXPECT_EQ(diff["diff"],
              "--- step 2 as stored\n+++ step 2 as given\n@@ -1,5 +1,3 @@\n Start Parallel 3\n"
              " Series\n Operation 1\n-Series\n-Operation 2\n");
    // The stored step still equals kUnclosed, so the empty diff also shows that check, fix and
    // diff wrote nothing to the store.
    const json same = documentOf(post("/api/steps/2/diff", json{{"text", kUnclosed}}.dump()), 200);
    EXPECT_EQ(same["diff"], "");
}

TEST_F(ServeCommand, BatchmlIsListedAndImportedAsTheCommandsDo) {
    const std::string file =
        std::string(ZR_SOURCE_DIR) + "/data/batchml/unit-procedures-in-parallel.xml";
    std::string text;
    {
        // Read as binary, so that the posted text has the same bytes as the file the tool reads
        // for itself below.
        std::ifstream in(file, std::ios::binary);
        text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(documentOf(post("/api/batchml/list", json{{"batchml", text}}.dump()), 200),
              toolJson(runTool({"batchml", "list", file, "--json"})));

    const json imported =
        documentOf(post("/api/import", json{{"step", 7}, {"batchml", text}}.dump()), 200);
    EXPECT_EQ(imported["step"], 7);
    // The same file goes into a second store through the import command, and the rows of step 7 in
    // both stores must then agree, descriptions included.
    const std::string copy = m_folder.file("copy.db");
    ASSERT_EQ(runTool({"init", copy}).status, 0);
    ASSERT_EQ(runTool({"import", copy, "7", "--batchml", file}).status, 0);
    EXPECT_EQ(runTool({"--model", m_model, "rows", "7", "--descriptions"}).out,
              runTool({"--model", copy, "rows", "7", "--descriptions"}).out);
    const json rows = documentOf(get("/api/steps/7/rows"), 200);
    EXPECT_EQ(imported["version"], rows["version"]);
    // Steps 1 and 2 come from SetUp, so the imported step 7 is third in the list, at index 2.
    EXPECT_EQ(imported["written"], documentOf(get("/api/steps"), 200)["steps"][2]["rows"]);

    EXPECT_EQ(
        documentOf(post("/api/batchml/list", json{{"batchml", "<nope"}}.dump()), 400)["schema"], 1);
    // Called only for its checks: a chart name that is not in the file must give 400 with a JSON
    // body.
    documentOf(post("/api/import", json{{"step", 8}, {"batchml", text}, {"chart", "none"}}.dump()),
               400);
}

// A page that asks for the next change hears of a commit by another tool;
// a count it has not seen yet is answered at once.
TEST_F(ServeCommand, ChangesTellOfCommitsByAnyone) {
    // Without "after" the answer comes at once with the present count, which is the starting point
    // for the waiting request.
    const json now = documentOf(get("/api/changes"), 200);
    EXPECT_EQ(now["watching"], true);
    const long seen = now["changes"];
    // The delay gives the request below time to be waiting when the commit comes. Should the
    // import win, the count is already past "seen" and the request is answered at once, so the
    // test holds either way.
    std::thread importer([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        EXPECT_EQ(runTool({"import", m_model, "3", "-"}, "Operation 9\n").status, 0);
    });
    httplib::Client waiting("127.0.0.1", m_port);
    // Bounds the wait: if the commit is never noticed, the request ends without an answer after 20
    // seconds and documentOf reports it.
    waiting.set_read_timeout(20, 0);
    const json next = documentOf(
        waiting.Get(("/api/changes?after=" + std::to_string(seen)).c_str(), authorized()), 200);
    importer.join();
    EXPECT_GT(next["changes"].get<long>(), seen);
    // -1 is below any count, so this does not wait for another change.
    EXPECT_EQ(documentOf(get("/api/changes?after=-1"), 200)["changes"], next["changes"]);
    // Not a number, empty, below the lowest value, and 20 digits, which is more than a 64-bit
    // integer holds: all four get the same error instead of being read as some count.
    for (const char* bad : {"x", "", "-2", "99999999999999999999"}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(documentOf(get(std::string("/api/changes?after=") + bad), 400)["error"],
                  "after is a count of changes: a whole number from -1");
    }
}

TEST_F(ServeCommand, ManyRequestsASecondAreRefusedWith429) {
    int refused = 0;
    // Stops at the first 429, so refused ends as 0 or 1; 1000 requests only bound the loop if no
    // limit ever applies. A refusal must be a real answer, not a dropped connection.
    for (int i = 0; i < 1000 && refused == 0; ++i) {
        const auto answer = get("/static/app.css");
        ASSERT_TRUE(answer);
        refused += answer->status == 429 ? 1 : 0;
    }
    EXPECT_EQ(refused, 1);
}

TEST(ServeSignals, SigintAndSigtermStopTheServerCleanly) {
    for (const int signal : {SIGINT, SIGTERM}) {
        zrtest::ToolConversation server({"serve", "--port", "0"}, {});
        const std::string url = server.readLine();
        EXPECT_EQ(url.compare(0, 17, "http://127.0.0.1:"), 0) << url;
        // The token must be the last 64 characters of the line: the position of "?token=", plus
        // its 7 characters, plus 64.
        EXPECT_EQ(url.size(), url.find("?token=") + 7 + 64) << url;
        EXPECT_EQ(server.stop(signal), 0) << signal;
    }
}

TEST(ServeSignals, OpenStartsTheBrowserWithTheAddressAsItsOneArgument) {
    const zrtest::TempDir folder;
    const std::string browser = folder.file("browser");
    const std::string seen = folder.file("seen");
    {
        std::ofstream script(browser);
        script << "#!/bin/sh\nprintf '%s|' \"$#\" \"$@\" > '" << seen << ".part'\nmv '" << seen
               << ".part' '" << seen << "'\n";
    }
    ASSERT_EQ(::chmod(browser.c_str(), 0700), 0);
    zrtest::ToolConversation server({"serve", "--port", "0", "--open"}, {{"BROWSER", browser}});
    const std::string url = server.readLine();
    std::string arguments;
    // The browser runs on its own time, so its file is polled: up to 500 tries, 10 milliseconds
    // apart, about 5 seconds. The file is opened anew each time, since it may not exist yet, and a
    // failed read leaves the string empty.
    for (int i = 0; i < 500 && arguments.empty(); ++i) {
        std::ifstream in(seen);
        std::getline(in, arguments);
        if (arguments.empty()) {
            ::usleep(10000);
        }
    }
    EXPECT_EQ(arguments, "1|" + url + "|");
    EXPECT_EQ(server.stop(SIGTERM), 0);
}

TEST(ServeSignals, APortInUseIsAnError) {
    httplib::Server holder;
    // The holder keeps this port bound until the end of the test, so the port is certain to be
    // taken when the tool asks for it.
    const int port = holder.bind_to_any_port("127.0.0.1");
    ASSERT_GT(port, 0);
    // Started as a conversation, so that a server that shared the port would
    // be stopped, not waited for.
    zrtest::ToolConversation server({"serve", "--port", std::to_string(port)}, {});
    const std::string url = server.readLine();
    EXPECT_EQ(url, "");
    // Status 2 is the tool's own error exit, given because it could not take the port; a server
    // that had started would have printed an address and ended with 0.
    EXPECT_EQ(server.stop(SIGTERM), 2);
}

}  // namespace
