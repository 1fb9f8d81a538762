// SPDX-License-Identifier: Apache-2.0
// Every command that writes a store, run on a disk that fills up (or fails
// once) at each of its writes in turn: it either does all it says or fails
// and leaves every file as it was, and its exit status says which. Every
// command that reads, run on a disk that fails at each of its reads in turn:
// it answers as on a sound disk or fails without an answer. The commands run
// in this process, whose SQLite files go through a failing file layer.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "InProcessTool.h"
#include "dataio/ModelDump.h"
#include "support/FailingDisk.h"
#include "support/ModelFixture.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using zrtest::FailingDisk;
using zrtest::runInProcess;

// Everything a database file holds, as text: each table's rows in rowid
// order, its version and application id; "absent" when there is no file.
// The file is opened for writing so that a journal left by a failed write
// is rolled back, as the next user of the store would.
std::string contentsOf(const std::string& path) {
    if (!fs::exists(path)) {
        return "absent";
    }
    sqlite3* db = nullptr;
    std::string text;
    // SQLite gives back a handle even when the open fails; it holds the error text and must still
    // be closed, so the message is copied first.
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        text = std::string("unreadable: ") + sqlite3_errmsg(db);
        sqlite3_close(db);
        return text;
    }
    // A lambda that captures nothing converts to the C callback that sqlite3_exec takes; the text
    // to append to comes in through the void pointer. Returning 0 lets the query go on.
    const auto collect = [](void* out, int columns, char** values, char**) {
        auto& into = *static_cast<std::string*>(out);
        for (int i = 0; i < columns; ++i) {
            into += values[i] != nullptr ? values[i] : "NULL";
            into += '|';
        }
        into += '\n';
        return 0;
    };
    std::vector<std::string> tables;
    sqlite3_exec(
        db, "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name",
        [](void* out, int, char** values, char**) {
            static_cast<std::vector<std::string>*>(out)->emplace_back(values[0]);
            return 0;
        },
        &tables, nullptr);
    sqlite3_exec(db, "PRAGMA user_version", collect, &text, nullptr);
    sqlite3_exec(db, "PRAGMA application_id", collect, &text, nullptr);
    for (const std::string& table : tables) {
        text += "table " + table + '\n';
        // %w doubles a double quote in the name, as a quoted SQL identifier needs. SQLite
        // allocates the string, so sqlite3_free() has to release it.
        char* sql = sqlite3_mprintf("SELECT * FROM \"%w\"", table.c_str());
        // A table that cannot be read leaves its error in the text, so it cannot pass for an empty
        // one.
        if (sqlite3_exec(db, sql, collect, &text, nullptr) != SQLITE_OK) {
            text += std::string("unreadable: ") + sqlite3_errmsg(db) + '\n';
        }
        sqlite3_free(sql);
    }
    sqlite3_close(db);
    return text;
}

void writeText(const std::string& path, const std::string& text) {
    // The temporary stream closes at the end of the statement, so the text is in the file before a
    // command reads it. Binary mode keeps the newlines as they are.
    std::ofstream(path, std::ios::binary) << text;
}

// The files one attempt works on, each its own copy, so that no attempt
// sees another's store or a connection kept to it.
struct Attempt {
    std::string model;
    std::string materials;
    std::string fresh;  // a path where nothing is yet
};

// A command that writes, as words with the attempt's files put in.
struct WritingCommand {
    const char* name;
    // Called anew for each attempt, because each has its own paths. The lambdas in the table
    // capture nothing and so convert to this pointer.
    std::vector<std::string> (*words)(const Attempt&, const std::string& inputs);
    std::string input;
    // A pointer to member: attempt.*target picks the model, materials or fresh path whose contents
    // are compared.
    std::string Attempt::*target;  // the file it writes
};

class FailingDiskCommands : public testing::Test {
  protected:
    // SetUp() rather than a constructor, where the ASSERT macros cannot be used. It runs before
    // the test body makes its FailingDisk, so the files prepared here are made on a sound disk.
    void SetUp() override {
        // Step 1 leaves its block open, which gives fix something to change and lint something to
        // find; step 2 is closed.
        m_model.setRows(1, "Start Parallel, Series, Operation 1, Series, Operation 2");
        m_model.setRows(2,
                        "Start Parallel 9, Series, Operation 3, Series, Operation 4, "
                        "End Parallel, Operation 5");
        const std::string inputs = m_inputs.path();
        writeText(inputs + "/recipe.txt",
                  "# step Charging\nStart Parallel 7\nSeries\nOperation 11: Charge solvent\n"
                  "Series\nOperation 12: Charge catalyst\nEnd Parallel\n");
        writeText(inputs + "/materials.csv",
                  "MaterialID,MaterialName,CASCode\n301,Citric Acid,5949-29-1\n"
                  "302,Glycerol,56-81-5\n");
        // Material 303 is not in the first file, so importing this one has to change the store.
        writeText(inputs + "/more-materials.csv",
                  "MaterialID,MaterialName,CASCode\n303,Chalk,471-34-1\n");
        ASSERT_EQ(runInProcess({"--model", m_model.path(), "dump"}), 0);
        m_materials = m_inputs.file("pristine-materials.db");
        ASSERT_EQ(runInProcess({"materials", "init", m_materials}), 0);
        ASSERT_EQ(runInProcess({"materials", "import", m_materials, inputs + "/materials.csv"}), 0);
        std::string dump;
        ASSERT_TRUE(zrdataio::dumpModel(m_model.path(), {}, dump));
        writeText(inputs + "/model.dump", dump);
    }

    // The counter in the name keeps the paths of one test apart. The copies are made by the
    // filesystem library and not by SQLite, so the failing disk has no part in them. The fresh
    // path is only named: nothing is made there.
    Attempt nextAttempt() {
        const std::string stem = m_work.file("attempt-" + std::to_string(++m_attempts));
        Attempt attempt{stem + "-model.db", stem + "-materials.db", stem + "-new.db"};
        fs::copy_file(m_model.path(), attempt.model);
        fs::copy_file(m_materials, attempt.materials);
        return attempt;
    }

    // Runs the command on a disk that fails at each of its writes in turn.
    void expectAllOrNothing(const WritingCommand& command, FailingDisk::Fault fault) {
        FailingDisk disk;
        // A first run on the sound disk gives the expected result and the number of writes. If it
        // makes 12, the loop below runs the command 12 more times, with the fault set at write 1,
        // then 2, and so on to 12.
        const Attempt clean = nextAttempt();
        const std::string before = contentsOf(clean.*command.target);
        disk.heal();
        ASSERT_EQ(runInProcess(command.words(clean, m_inputs.path()), command.input), 0);
        // Read before contentsOf() opens the file again, as that could add writes of its own.
        const long writes = disk.writes();
        const std::string after = contentsOf(clean.*command.target);
        // If both were equal, the checks below could not tell a finished command from one that did
        // nothing.
        ASSERT_NE(after, before) << "the command changes its file";
        ASSERT_GT(writes, 0);
        for (long n = 1; n <= writes; ++n) {
            SCOPED_TRACE("write " + std::to_string(n) + " of " + std::to_string(writes));
            const Attempt attempt = nextAttempt();
            disk.failFrom(n, fault);
            const int status = runInProcess(command.words(attempt, m_inputs.path()), command.input);
            // The order matters: failed() is read before heal() ends the fault, and heal() comes
            // before contentsOf(), which must open the file and roll back a journal on a sound
            // disk.
            const bool failed = disk.failed();
            disk.heal();
            const std::string now = contentsOf(attempt.*command.target);
            // Status 0 can be right after a single failed write, if the command got over it, but
            // then the file must hold the full result.
            if (status == 0) {
                EXPECT_EQ(now, after) << "a command that says it wrote wrote it all";
            } else {
                EXPECT_TRUE(failed) << "it fails only when a write failed";
                EXPECT_EQ(now, before) << "a failed command leaves the file as it was";
            }
            // A disk that stays full fails the writes after the first failed one too, so success
            // cannot be true.
            if (fault == FailingDisk::Fault::kFull) {
                EXPECT_NE(status, 0) << "a full disk is never reported as written";
            }
        }
    }

    zrtest::ModelFixture m_model;
    // Holds the command inputs and the first materials store; after SetUp() the attempts only read
    // or copy them, and work on their own files in m_work.
    zrtest::TempDir m_inputs;
    zrtest::TempDir m_work;
    std::string m_materials;
    long m_attempts = 0;
};

const WritingCommand kWritingCommands[] = {
    {"import",
     [](const Attempt& a, const std::string& in) {
         return std::vector<std::string>{"-q", "import", a.model, "1", in + "/recipe.txt"};
     },
     "", &Attempt::model},
    {"import a new step",
     [](const Attempt& a, const std::string& in) {
         // SetUp() makes steps 1 and 2 only, so this adds a step, where the entry above replaces
         // one.
         return std::vector<std::string>{"-q", "import", a.model, "5", in + "/recipe.txt"};
     },
     "", &Attempt::model},
    {"import --batchml",
     [](const Attempt& a, const std::string&) {
         return std::vector<std::string>{
             "-q", "import",    a.model,
             "2",  "--batchml", ZR_SOURCE_DIR "/data/batchml/nested-parallel.xml"};
     },
     "", &Attempt::model},
    {"fix",
     [](const Attempt& a, const std::string&) {
         return std::vector<std::string>{"-q", "--model", a.model, "fix", "1"};
     },
     "", &Attempt::model},
    {"init",
     [](const Attempt& a, const std::string&) {
         return std::vector<std::string>{"-q", "init", a.fresh};
     },
     "", &Attempt::fresh},
    {"load",
     [](const Attempt& a, const std::string& in) {
         return std::vector<std::string>{"-q", "load", a.fresh, in + "/model.dump"};
     },
     "", &Attempt::fresh},
    {"materials init",
     [](const Attempt& a, const std::string&) {
         return std::vector<std::string>{"-q", "materials", "init", a.fresh};
     },
     "", &Attempt::fresh},
    {"materials import",
     [](const Attempt& a, const std::string& in) {
         return std::vector<std::string>{"-q", "materials", "import", a.materials,
                                         in + "/more-materials.csv"};
     },
     "", &Attempt::materials},
    {"materials set-password",
     [](const Attempt& a, const std::string&) {
         return std::vector<std::string>{"-q", "materials", "set-password", a.materials};
     },
     "a new secret\n", &Attempt::materials},
};

TEST_F(FailingDiskCommands, EveryWriteIsWholeOrNothingAndSaysWhich) {
    for (const WritingCommand& command : kWritingCommands) {
        SCOPED_TRACE(command.name);
        expectAllOrNothing(command, FailingDisk::Fault::kFull);
    }
}

TEST_F(FailingDiskCommands, AWriteThatFailsOnceIsWholeOrNothingAndSaysWhich) {
    for (const WritingCommand& command : kWritingCommands) {
        SCOPED_TRACE(command.name);
        // Only one write fails and the next ones work, so a command that overlooked the error
        // could go on and leave a half-written file.
        expectAllOrNothing(command, FailingDisk::Fault::kOnce);
    }
}

// A command that reads, as words with the attempt's files put in.
struct ReadingCommand {
    const char* name;
    std::vector<std::string> (*words)(const Attempt&);
};

std::vector<std::string> onModel(const Attempt& a, std::vector<std::string> words) {
    words.insert(words.begin(), {"--model", a.model, "--materials", a.materials});
    return words;
}

const ReadingCommand kReadingCommands[] = {
    {"steps", [](const Attempt& a) { return onModel(a, {"steps"}); }},
    {"rows",
     [](const Attempt& a) {
         return onModel(a, {"rows", "2", "--descriptions"});
     }},
    {"blocks",
     [](const Attempt& a) {
         return onModel(a, {"blocks", "2"});
     }},
    {"where",
     [](const Attempt& a) {
         return onModel(a, {"where", "2", "3"});
     }},
    {"lint",
     [](const Attempt& a) {
         return onModel(a, {"lint", "1"});
     }},
    {"diagram",
     [](const Attempt& a) {
         return onModel(a, {"diagram", "2"});
     }},
    {"ask",
     [](const Attempt& a) {
         return onModel(a, {"ask", "2", "areTwoOperationsInParallel", "3", "4"});
     }},
    {"dump", [](const Attempt& a) { return onModel(a, {"dump"}); }},
    {"export",
     [](const Attempt& a) {
         return onModel(a, {"export", "2", "--batchml"});
     }},
    {"diff",
     [](const Attempt& a) {
         // A store compared with itself differs in no step, so the output has no file names; these
         // change from one attempt to the next and would break the comparison of answers.
         return onModel(a, {"diff", "--against", a.model});
     }},
    {"material",
     [](const Attempt& a) {
         return onModel(a, {"material", "301"});
     }},
    {"material --tag",
     [](const Attempt& a) {
         return onModel(a, {"material", "--tag", "Glycerol"});
     }},
};

TEST_F(FailingDiskCommands, AFailedReadIsAnErrorNeverAnAnswer) {
    FailingDisk disk;
    for (const ReadingCommand& command : kReadingCommands) {
        SCOPED_TRACE(command.name);
        const Attempt clean = nextAttempt();
        disk.heal();
        std::string answer;
        const int answered = runInProcess(command.words(clean), "", answer);
        ASSERT_LT(answered, 2) << "lint's 1 is an answer too";
        ASSERT_FALSE(answer.empty());
        const long reads = disk.reads();
        ASSERT_GT(reads, 0);
        for (long n = 1; n <= reads; ++n) {
            SCOPED_TRACE("read " + std::to_string(n) + " of " + std::to_string(reads));
            const Attempt attempt = nextAttempt();
            disk.failFrom(n, FailingDisk::Fault::kUnreadable);
            std::string out;
            const int status = runInProcess(command.words(attempt), "", out);
            const bool failed = disk.failed();
            disk.heal();
            // A read may fail without harm to the answer, but then the output must be that of the
            // sound disk to the byte.
            if (status == answered) {
                EXPECT_EQ(out, answer) << "an answer despite a failed read is the right one";
            } else {
                EXPECT_TRUE(failed);
                EXPECT_EQ(status, 2) << "a failed read is an error";
                // A command therefore has to finish its reads before it prints, as one line
                // already out would fail this.
                EXPECT_EQ(out, "") << "no answer follows a failed read";
            }
        }
    }
}

}  // namespace
