// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <string>

namespace zrtest {

// A PostgreSQL cluster of the test program's own, in a temporary folder,
// listening on a unix socket there only. It starts at the first test that
// asks for it and stops when the program's tests end (a gtest Environment);
// when the program runs as root, the server runs as the user postgres (or
// nobody), owner of the folder. Tests skip, saying why, only when the
// server's programs are missing.
class PgServer {
  public:
    // The cluster, started if it is not yet; null, with the reason in
    // `why`, when it cannot be (a failure of the test, unless the server's
    // programs are missing).
    static PgServer* get(std::string& why);

    // A URI naming a new, empty database of the cluster.
    std::string newDatabase();
    // The URI of a database of the cluster.
    std::string uriOf(const std::string& database) const;
    // Runs fixed SQL on a database through a connection of its own; fails
    // the test on an error.
    void exec(const std::string& uri, const std::string& sql) const;

    // Stops the server at once, as a crash would, and starts it again.
    void stopAtOnce();
    void start();

    const std::string& binDir() const { return m_binDir; }
    const std::string& folder() const { return m_folder; }

  private:
    PgServer() = default;
    bool setUp(std::string& why);
    // Runs a program of the server as the user the server runs as.
    int runAsServerUser(const std::string& command) const;

    std::string m_binDir;
    std::string m_folder;
    std::string m_user;  // empty: the user running the tests
    int m_port = 0;
    int m_databases = 0;

    friend class PgServerEnvironment;
};

}  // namespace zrtest
