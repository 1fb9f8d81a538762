// SPDX-License-Identifier: Apache-2.0
#include "support/PgServer.h"

#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>

namespace zrtest {

namespace {

// Runs one PostgreSQL cluster for the whole test program by calling initdb and pg_ctl through the
// shell. PgServer::get makes the single attempt to set it up and keeps the object behind
// theServer(), where the gtest environment finds it at the end to stop the server and delete the
// folder. setUp has to find the programs, make the folder and settle the user and port before it
// runs initdb and then start, because the commands are built from those members. Tests then take
// separate databases of that shared cluster from newDatabase.
std::string firstLineOf(const std::string& command) {
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    std::array<char, 512> buffer{};
    if (!pipe || fgets(buffer.data(), buffer.size(), pipe.get()) == nullptr) {
        return {};
    }
    std::string line = buffer.data();
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) {
        line.pop_back();
    }
    return line;
}

// The folder of initdb and pg_ctl: pg_config's, else the newest under
// /usr/lib/postgresql; empty when there is none.
std::string findBinDir() {
    std::string dir = firstLineOf("pg_config --bindir 2>/dev/null");
    // pg_config can be installed without the server's programs, so its folder counts only when
    // initdb is in it.
    if (!dir.empty() && std::filesystem::exists(dir + "/initdb")) {
        return dir;
    }
    dir.clear();
    // With an error_code a missing folder gives an empty range instead of an exception.
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator("/usr/lib/postgresql", ignored)) {
        const std::string candidate = entry.path().string() + "/bin";
        if (std::filesystem::exists(candidate + "/initdb") && candidate > dir) {
            dir = candidate;
        }
    }
    return dir;
}

// Hands out a reference to the pointer, so that get can set it; it stays null until a set-up
// succeeds.
PgServer*& theServer() {
    static PgServer* server = nullptr;
    return server;
}

}  // namespace

class PgServerEnvironment : public ::testing::Environment {
  public:
    void TearDown() override {
        PgServer* server = theServer();
        if (server != nullptr) {
            // Immediate mode will do because the data is deleted next; -w waits for the server to
            // be gone before its folder is removed.
            server->runAsServerUser("'" + server->m_binDir + "/pg_ctl' -D '" + server->m_folder +
                                    "/data' -m immediate -w stop >/dev/null 2>&1");
            std::error_code ignored;
            std::filesystem::remove_all(server->m_folder, ignored);
        }
    }
};

namespace {
// Registered in every test program that links the cluster in.
[[maybe_unused]] ::testing::Environment* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new PgServerEnvironment());
}  // namespace

// The statics make later calls repeat the first outcome without another attempt. When setUp fails,
// the caller gets null and the reason; if programs were found, each call also fails the calling
// test, not just the first.
PgServer* PgServer::get(std::string& why) {
    static std::string failure;
    static bool missing = false;
    static bool tried = false;
    if (!tried) {
        tried = true;
        auto* server = new PgServer();
        if (server->setUp(failure)) {
            theServer() = server;
        } else {
            // Read before the delete: m_binDir is empty only when findBinDir found nothing, which
            // tells missing programs from a failed set-up.
            missing = server->m_binDir.empty();
            delete server;
        }
    }
    // Only missing programs skip: a cluster that fails to start is a fault.
    if (theServer() == nullptr && !missing) {
        ADD_FAILURE() << failure;
    }
    why = failure;
    return theServer();
}

// With m_user set, the command lands inside double quotes, so callers put paths in single quotes
// and must use no double quotes of their own. Redirections inside it are then opened as that user.
int PgServer::runAsServerUser(const std::string& command) const {
    const std::string full =
        m_user.empty() ? command : "runuser -u " + m_user + " -- sh -c \"" + command + "\"";
    return std::system(full.c_str());
}

bool PgServer::setUp(std::string& why) {
    m_binDir = findBinDir();
    if (m_binDir.empty()) {
        why =
            "the PostgreSQL server's programs (initdb, pg_ctl) are not installed: "
            "scripts/install-deps.sh test installs them";
        return false;
    }
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern =
        std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/zrpg-XXXXXX";
    // mkdtemp replaces the X's in place, so pattern holds the real folder name afterwards.
    if (mkdtemp(pattern.data()) == nullptr) {
        why = "cannot make a temporary folder for the cluster";
        return false;
    }
    m_folder = pattern;
    if (geteuid() == 0) {
        // The server refuses to run as root: it runs as postgres, or nobody.
        const passwd* user = getpwnam("postgres");
        user = user != nullptr ? user : getpwnam("nobody");
        // The folder must belong to the server's user, or initdb could not create the data folder
        // in it.
        if (user == nullptr || chown(m_folder.c_str(), user->pw_uid, user->pw_gid) != 0) {
            why = "running as root, and no user postgres or nobody to run the server as";
            return false;
        }
        m_user = user->pw_name;
        chmod(m_folder.c_str(), 0755);
    }
    std::random_device random;
    // Gives a port from 20000 to 49999: a random 30001 leaves the remainder 1 and so 20001.
    m_port = 20000 + static_cast<int>(random() % 30000);
    // The superuser made here is the one uriOf names, and trust lets it connect without a
    // password.
    const std::string init = "'" + m_binDir + "/initdb' -D '" + m_folder +
                             "/data' -A trust -U zrtest -E UTF8 --locale=C --no-sync >'" +
                             m_folder + "/initdb.log' 2>&1";
    if (runAsServerUser(init) != 0) {
        why = "initdb failed: see " + m_folder + "/initdb.log";
        return false;
    }
    start();
    return true;
}

// Waits with -w, so that clients can connect on return. The folder and port are those of the first
// start, so URIs given out before stopAtOnce still work.
void PgServer::start() {
    // The port only names the socket file: the server listens on no network.
    // Without fsync, yet every commit written before it is acknowledged, so
    // that a server stopped at once keeps what was committed.
    const std::string command = "'" + m_binDir + "/pg_ctl' -D '" + m_folder + "/data' -l '" +
                                m_folder + "/server.log' -w -o '-k " + m_folder +
                                " -c listen_addresses= -c fsync=off "
                                "-p " +
                                std::to_string(m_port) + "' start >/dev/null 2>&1";
    if (runAsServerUser(command) != 0) {
        ADD_FAILURE() << "the test cluster did not start: see " << m_folder << "/server.log";
    }
}

// Immediate mode writes no shutdown checkpoint, so the next start has to recover from the
// write-ahead log.
void PgServer::stopAtOnce() {
    runAsServerUser("'" + m_binDir + "/pg_ctl' -D '" + m_folder +
                    "/data' -m immediate -w stop >/dev/null 2>&1");
}

// The host parameter is a folder, which libpq takes as the place of the unix socket; the port
// picks the socket file in it.
std::string PgServer::uriOf(const std::string& database) const {
    return "postgresql://zrtest@/" + database + "?host=" + m_folder +
           "&port=" + std::to_string(m_port);
}

void PgServer::exec(const std::string& uri, const std::string& sql) const {
    PGconn* connection = PQconnectdb(uri.c_str());
    // After a failed connection PQexec gives null, whose status is PGRES_FATAL_ERROR, so the one
    // check below reports that case too.
    PGresult* result = PQexec(connection, sql.c_str());
    const ExecStatusType status = PQresultStatus(result);
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
        ADD_FAILURE() << "SQL on the test cluster failed: " << PQerrorMessage(connection) << sql;
    }
    PQclear(result);
    PQfinish(connection);
}

// The counter goes up first, so the names run model1, model2 and so on; the statement runs on the
// database postgres, which initdb creates.
std::string PgServer::newDatabase() {
    const std::string name = "model" + std::to_string(++m_databases);
    exec(uriOf("postgres"), "CREATE DATABASE " + name);
    return uriOf(name);
}

}  // namespace zrtest
