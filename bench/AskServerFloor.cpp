// SPDX-License-Identifier: Apache-2.0
// The least that an answer of `zrshared ask -` on a model store on a
// PostgreSQL server can cost while keeping its freshness rule: per line of
// standard input, one prepared SELECT of the store version on a connection
// kept open, then one line written and flushed (bench/server-store.sh).
#include <libpq-fe.h>

#include <iostream>
#include <string>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: ask_server_floor URI < QUESTIONS\n";
        return 2;
    }
    PGconn* connection = PQconnectdb(argv[1]);
    if (PQstatus(connection) != CONNECTION_OK) {
        std::cerr << "ask_server_floor: " << PQerrorMessage(connection);
        PQfinish(connection);
        return 2;
    }
    PQclear(PQprepare(connection, "version", "SELECT version FROM model_store_version", 0,
                      nullptr));
    std::string line;
    while (std::getline(std::cin, line)) {
        PGresult* version = PQexecPrepared(connection, "version", 0, nullptr, nullptr, nullptr, 0);
        const bool read = PQresultStatus(version) == PGRES_TUPLES_OK && PQntuples(version) == 1;
        PQclear(version);
        std::cout << (read ? "true" : "false") << '\n' << std::flush;
    }
    PQfinish(connection);
    return 0;
}
