#include "service/Store.h"

#include "history/DrawRecord.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstdint>
#include <ctime>

namespace cf::service {
namespace {

// A prepared statement that finalizes itself.
class Stmt {
public:
    Stmt(sqlite3* db, const char* sql) : db_(db) {
        if (sqlite3_prepare_v2(db, sql, -1, &st_, nullptr) != SQLITE_OK)
            throw StoreError(std::string("database error: ") + sqlite3_errmsg(db));
    }
    ~Stmt() { sqlite3_finalize(st_); }
    Stmt(const Stmt&) = delete;
    Stmt& operator=(const Stmt&) = delete;

    Stmt& bind(int i, std::string_view s) {
        check(sqlite3_bind_text(st_, i, s.data() ? s.data() : "", static_cast<int>(s.size()), SQLITE_TRANSIENT));
        return *this;
    }
    Stmt& bind(int i, std::int64_t v) {
        check(sqlite3_bind_int64(st_, i, v));
        return *this;
    }
    // true while a row is available
    bool step() {
        const int rc = sqlite3_step(st_);
        if (rc == SQLITE_ROW) return true;
        if (rc == SQLITE_DONE) return false;
        throw StoreError(std::string("database error: ") + sqlite3_errmsg(db_));
    }
    int stepRaw() { return sqlite3_step(st_); }
    std::string text(int col) {
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st_, col));
        return p ? std::string(p, static_cast<std::size_t>(sqlite3_column_bytes(st_, col))) : std::string();
    }
    std::int64_t int64(int col) { return sqlite3_column_int64(st_, col); }

private:
    void check(int rc) {
        if (rc != SQLITE_OK) throw StoreError(std::string("database error: ") + sqlite3_errmsg(db_));
    }
    sqlite3* db_;
    sqlite3_stmt* st_ = nullptr;
};

}  // namespace

Store::Store(const std::string& path) {
    if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        const std::string msg = db_ ? sqlite3_errmsg(db_) : "out of memory";
        sqlite3_close(db_);
        db_ = nullptr;
        throw StoreError("cannot open database " + path + ": " + msg);
    }
    sqlite3_busy_timeout(db_, 2000);
    try {
        exec("PRAGMA journal_mode=WAL");
        // A commit is safe from a crash of the program once it returns; only
        // the transactions of draws also wait for the disk (begin), so a
        // login's session is not held up by it.
        exec("PRAGMA synchronous=NORMAL");
        exec(
            "CREATE TABLE IF NOT EXISTS accounts("
            " id INTEGER PRIMARY KEY AUTOINCREMENT,"
            " name TEXT NOT NULL UNIQUE COLLATE NOCASE,"
            " pwhash TEXT NOT NULL,"
            " qq TEXT NOT NULL DEFAULT '',"
            " mobile TEXT NOT NULL DEFAULT '',"
            " email TEXT NOT NULL DEFAULT '',"
            " created INTEGER NOT NULL,"
            " session TEXT NOT NULL DEFAULT '',"
            " last_seen INTEGER NOT NULL DEFAULT 0)");
        exec(
            "CREATE TABLE IF NOT EXISTS draws("
            " key INTEGER PRIMARY KEY,"
            " issue TEXT NOT NULL UNIQUE,"
            " number TEXT NOT NULL)");
    } catch (...) {
        sqlite3_close(db_);
        db_ = nullptr;
        throw;
    }
}

Store::~Store() {
    sqlite3_close(db_);
}

void Store::exec(const char* sql) {
    char* err = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &err) != SQLITE_OK) {
        std::string msg = err ? err : "unknown error";
        sqlite3_free(err);
        throw StoreError("database error: " + msg);
    }
}

void Store::begin() {
    exec("PRAGMA synchronous=FULL");
    exec("BEGIN IMMEDIATE");
}
void Store::commit() {
    exec("COMMIT");
    exec("PRAGMA synchronous=NORMAL");
}
void Store::rollback() {
    exec("ROLLBACK");
    exec("PRAGMA synchronous=NORMAL");
}

AddAccount Store::addAccount(std::string_view name, std::string_view pwhash, std::string_view qq,
                             std::string_view mobile, std::string_view email) {
    Stmt st(db_,
            "INSERT INTO accounts(name, pwhash, qq, mobile, email, created) VALUES(?,?,?,?,?,?)"
            " ON CONFLICT(name) DO NOTHING");
    st.bind(1, name).bind(2, pwhash).bind(3, qq).bind(4, mobile).bind(5, email);
    st.bind(6, static_cast<std::int64_t>(std::time(nullptr)));
    st.step();
    return sqlite3_changes(db_) == 1 ? AddAccount::Added : AddAccount::Exists;
}

std::optional<Account> Store::findAccount(std::string_view name) {
    Stmt st(db_, "SELECT id, name, pwhash, session, last_seen FROM accounts WHERE name = ?");
    st.bind(1, name);
    if (!st.step()) return std::nullopt;
    Account a;
    a.id = st.int64(0);
    a.name = st.text(1);
    a.pwhash = st.text(2);
    a.session = st.text(3);
    a.lastSeen = st.int64(4);
    return a;
}

void Store::setSession(std::int64_t id, std::string_view session, std::int64_t lastSeen) {
    Stmt st(db_, "UPDATE accounts SET session = ?, last_seen = ? WHERE id = ?");
    st.bind(1, session).bind(2, lastSeen).bind(3, id);
    st.step();
}

bool Store::addDraw(std::string_view issue, std::string_view number) {
    Stmt st(db_, "INSERT INTO draws(key, issue, number) VALUES(?,?,?) ON CONFLICT DO NOTHING");
    st.bind(1, static_cast<std::int64_t>(issueKey(issue))).bind(2, issue).bind(3, number);
    st.step();
    return sqlite3_changes(db_) == 1;
}

std::vector<Draw> Store::drawsAfter(std::int64_t key) {
    Stmt st(db_, "SELECT issue, number FROM draws WHERE key > ? ORDER BY key");
    st.bind(1, key);
    std::vector<Draw> out;
    while (st.step()) out.push_back({st.text(0), st.text(1)});
    return out;
}

std::vector<Draw> Store::newestDrawsAfter(std::int64_t key, std::size_t limit) {
    Stmt st(db_, "SELECT issue, number FROM draws WHERE key > ? ORDER BY key DESC LIMIT ?");
    st.bind(1, key);
    st.bind(2, static_cast<std::int64_t>(std::min<std::size_t>(limit, static_cast<std::size_t>(INT64_MAX))));
    std::vector<Draw> out;
    while (st.step()) out.push_back({st.text(0), st.text(1)});
    return out;
}

std::optional<Draw> Store::newestDraw() {
    Stmt st(db_, "SELECT issue, number FROM draws ORDER BY key DESC LIMIT 1");
    if (!st.step()) return std::nullopt;
    return Draw{st.text(0), st.text(1)};
}

std::optional<Draw> Store::drawAt(std::int64_t key) {
    Stmt st(db_, "SELECT issue, number FROM draws WHERE key = ?");
    st.bind(1, key);
    if (!st.step()) return std::nullopt;
    return Draw{st.text(0), st.text(1)};
}

int Store::changeSocket() {
    return -1;
}

bool Store::takeChanges() {
    return false;
}

std::int64_t Store::drawCount() {
    Stmt st(db_, "SELECT COUNT(*) FROM draws");
    st.step();
    return st.int64(0);
}

}  // namespace cf::service
