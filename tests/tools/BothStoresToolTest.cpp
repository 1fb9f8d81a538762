// SPDX-License-Identifier: Apache-2.0
// The tool's commands on the sample model in a store file and in a store on a
// PostgreSQL server: the same output, status and message (the store's name
// apart) for every command that reads, and copy between any two stores.
#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "ToolRunner.h"
#include "ToolTestSupport.h"
#include "support/PgServer.h"
#include "support/TempDir.h"

namespace {

using zrtest::runTool;
using zrtest::ToolRun;

std::string replaced(std::string text, const std::string& from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos;
         at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

class BothStoresToolTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string why;
        m_server = zrtest::PgServer::get(why);
        if (m_server == nullptr) {
            GTEST_SKIP() << why;
        }
        m_file = m_folder.file("sample.db");
        ASSERT_EQ(runTool({"init", "-q", m_file}).status, 0);
        sqliteLoad();
        m_uri = m_server->newDatabase();
        const ToolRun copied = runTool({"copy", "-q", m_file, m_uri});
        ASSERT_EQ(copied.status, 0) << copied.err;
    }

    // The sample model's data into the file, as its header says to load it.
    void sqliteLoad() {
        const ToolRun run =
            runTool({"-c", "sqlite3 '" + m_file + "' < '" ZR_SOURCE_DIR "/data/sample-model.sql'"},
                    "", {}, "", "/bin/sh");
        ASSERT_EQ(run.status, 0) << run.err;
    }

    // Runs the command on both stores and expects the same.
    void expectSame(const std::vector<std::string>& command, const std::string& input = "") {
        std::vector<std::string> onFile = {"--model", m_file};
        std::vector<std::string> onServer = {"--model", m_uri};
        onFile.insert(onFile.end(), command.begin(), command.end());
        onServer.insert(onServer.end(), command.begin(), command.end());
        const ToolRun file = runTool(onFile, input);
        const ToolRun server = runTool(onServer, input);
        const std::string shown = command.empty() ? "" : command[0];
        // A report names the store in HTML.
        const std::string uriInHtml = replaced(m_uri, "&", "&amp;");
        EXPECT_EQ(file.status, server.status) << shown << ": " << server.err;
        EXPECT_EQ(replaced(file.out, m_file, "MODEL"),
                  replaced(replaced(server.out, uriInHtml, "MODEL"), m_uri, "MODEL"))
            << shown;
        EXPECT_EQ(replaced(file.err, m_file, "MODEL"), replaced(server.err, m_uri, "MODEL"))
            << shown;
    }

    zrtest::PgServer* m_server = nullptr;
    zrtest::TempDir m_folder;
    std::string m_file;
    std::string m_uri;
};

TEST_F(BothStoresToolTest, EveryReadingCommandAnswersAlikeOnBothStores) {
    const std::vector<std::vector<std::string>> commands = {
        {"steps"},
        {"--json", "steps"},
        {"rows", "1", "--descriptions"},
        {"rows", "2", "--lint"},
        {"blocks", "1", "--origins"},
        {"blocks", "4", "--up"},
        {"where", "1", "103"},
        {"where", "1", "999"},
        {"ask", "1", "chart.parallelOperationSet", "103"},
        {"ask", "99", "blocks"},
        {"rows", "99"},
        {"lint", "--all", "--json"},
        {"fix", "2", "--dry-run", "--allow-chart-changes"},
        {"variables", "1"},
        {"variables", "3"},
        {"equipment", "501"},
        {"equipment", "--tag", "r-101"},
        {"equipment-state", "2"},
        {"diagram", "1", "--format", "dot", "-o", "-"},
        {"report", "1", "2", "-o", "-"},
        {"export", "-o", "-"},
        {"dump"},
        {"check", "4", "2500", "K"},
    };
    for (const std::vector<std::string>& command : commands) {
        expectSame(command);
    }
    expectSame({"ask", "-"},
               "1 blocks\n1 getPrevOpIDInSeries 103\n2 getSeries 201\n# nothing\n\n99 blocks\n");
}

TEST_F(BothStoresToolTest, WritesAnswerAlikeAndDiffComparesAcrossStores) {
    const std::string recipe = m_folder.file("recipe.txt");
    zrtest::writeFile(recipe,
                      "# step Washed\nOperation 101: Charge\nStart Parallel 900\nSeries\n"
                      "Operation 102\nOperation 103 (hidden)\nEnd Parallel\n");
    for (const std::string& store : {m_file, m_uri}) {
        const ToolRun run = runTool({"import", store, "7", recipe});
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(replaced(run.out, store, "MODEL"),
                  "step 7: 6 rows written to MODEL\nlint: 0 errors, 1 warning, 0 notes "
                  "(zrshared --model MODEL lint 7 lists them)\n");
    }
    expectSame({"rows", "7", "--descriptions"});
    expectSame({"fix", "2"});
    expectSame({"rows", "2"});
    const ToolRun same = runTool({"diff", m_file, m_uri});
    EXPECT_EQ(same.status, 0) << same.out << same.err;
    zrtest::writeFile(recipe, "Operation 101\n");
    ASSERT_EQ(runTool({"import", "-q", m_uri, "7", recipe}).status, 0);
    const ToolRun changed = runTool({"diff", m_file, m_uri});
    EXPECT_EQ(changed.status, 1);
    EXPECT_NE(changed.out.find("step 7"), std::string::npos) << changed.out;
}

TEST_F(BothStoresToolTest, CopyGoesBetweenAnyTwoStoresAndRefusesOneThatHoldsSteps) {
    const std::string second = m_server->newDatabase();
    const std::string back = m_folder.file("back.db");
    const std::string again = m_folder.file("again.db");
    struct Case {
        std::string source;
        std::string destination;
    };
    const Case cases[] = {{m_uri, second}, {second, back}, {back, again}};
    for (const Case& c : cases) {
        const ToolRun run = runTool({"copy", c.source, c.destination});
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out.rfind("copied ", 0), 0U) << run.out;
    }
    EXPECT_EQ(runTool({"--model", m_file, "dump"}).out, runTool({"--model", again, "dump"}).out);

    const ToolRun refused = runTool({"copy", back, m_uri});
    EXPECT_EQ(refused.status, 2);
    EXPECT_EQ(refused.err, "zrshared: copy: cannot copy " + back + " to " + m_uri +
                               ": the destination holds 4 steps; --replace replaces its model; "
                               "nothing was written\n");
    const std::string recipe = m_folder.file("one.txt");
    zrtest::writeFile(recipe, "Operation 5\n");
    ASSERT_EQ(runTool({"import", "-q", back, "1", recipe}).status, 0);
    const ToolRun replacedRun = runTool({"copy", back, m_uri, "--replace"});
    EXPECT_EQ(replacedRun.status, 0) << replacedRun.err;
    EXPECT_NE(replacedRun.out.find("(replacing 4 steps)"), std::string::npos) << replacedRun.out;
    EXPECT_EQ(runTool({"--model", m_uri, "rows", "1"}).out, "Operation 5\n");

    const std::string dump = m_folder.file("model.dump");
    zrtest::writeFile(dump, runTool({"--model", m_file, "dump"}).out);
    const std::string loaded = m_server->newDatabase();
    ASSERT_EQ(runTool({"load", "-q", loaded, dump}).status, 0);
    EXPECT_EQ(runTool({"--model", loaded, "dump"}).out, zrtest::readFile(dump));
    const ToolRun again2 = runTool({"load", loaded, dump});
    EXPECT_EQ(again2.status, 2);
    EXPECT_EQ(again2.err, "zrshared: load: cannot create the model store " + loaded +
                              ": the schema public already holds tables; nothing was written\n");

    zrtest::expectUsageError(runTool({"copy", "-", again}),
                             "SOURCE: - is standard input or output, never a database file");

    const ToolRun missing = runTool({"copy", m_folder.file("none.db"), again, "--replace"});
    EXPECT_EQ(missing.status, 2);
    EXPECT_NE(missing.err.find("does not exist"), std::string::npos) << missing.err;
}

TEST_F(BothStoresToolTest, APasswordInTheUriIsNeverShown) {
    const std::string withPassword = replaced(m_server->uriOf("nosuchdb"), "postgresql://zrtest@",
                                              "postgresql://zrtest:hunter2@");
    for (const std::vector<std::string>& command :
         std::vector<std::vector<std::string>>{{"--model", withPassword, "steps"},
                                               {"init", withPassword},
                                               {"copy", m_file, withPassword}}) {
        const ToolRun run = runTool(command);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.err.find("hunter2"), std::string::npos) << run.err;
        EXPECT_NE(run.err.find("postgresql://zrtest@"), std::string::npos) << run.err;
    }
}

TEST_F(BothStoresToolTest, AServerStoppedDuringAnImportLeavesTheStepAsItWas) {
    const std::string before = runTool({"--model", m_uri, "rows", "1"}).out;
    std::string recipe = "# step Renamed\n";
    for (int i = 0; i < 2000; ++i) {
        recipe += "Operation " + std::to_string(i + 1) + "\n";
    }
    const std::string file = m_folder.file("big.txt");
    zrtest::writeFile(file, recipe);
    // Another session holds the table of names: the import deletes the
    // step's rows, then waits for it there, inside its transaction.
    PGconn* holder = PQconnectdb(m_uri.c_str());
    PQclear(PQexec(holder, "BEGIN"));
    PQclear(PQexec(holder, "LOCK TABLE steps IN SHARE MODE"));
    ToolRun import;
    std::thread importing([&] { import = runTool({"import", m_uri, "1", file}); });
    // Watched from a session of its own: a transaction sees the activity as
    // it was at its first look.
    PGconn* watcher = PQconnectdb(m_uri.c_str());
    bool waiting = false;
    for (int tries = 0; tries < 400 && !waiting; ++tries) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        PGresult* found = PQexec(watcher,
                                 "SELECT count(*) FROM pg_stat_activity WHERE wait_event_type = "
                                 "'Lock' AND query LIKE 'INSERT INTO steps%'");
        waiting = PQntuples(found) == 1 && std::string(PQgetvalue(found, 0, 0)) == "1";
        PQclear(found);
    }
    EXPECT_TRUE(waiting) << "the import never reached the lock";
    m_server->stopAtOnce();
    importing.join();
    PQfinish(holder);
    PQfinish(watcher);
    m_server->start();

    EXPECT_EQ(import.status, 2);
    const std::string prefix = "zrshared: import: cannot write step 1 of the model store " + m_uri +
                               ": the connection to the server was lost";
    EXPECT_EQ(import.err.rfind(prefix, 0), 0U) << import.err;
    EXPECT_EQ(std::count(import.err.begin(), import.err.end(), '\n'), 1) << import.err;
    EXPECT_EQ(runTool({"--model", m_uri, "rows", "1"}).out, before);
    EXPECT_NE(runTool({"--model", m_uri, "steps"}).out.find("\"Reaction\""), std::string::npos);
}

}  // namespace
