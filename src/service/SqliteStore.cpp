/*
 * Keeps the accounts and draws in one SQLite file behind the StoreBackend interface, which Store
 * hands every call to. The constructor opens or creates the file, turns on write-ahead logging and
 * creates both tables when they are missing. Each method prepares one statement through Stmt,
 * binds its values, steps it and reads the columns. Stmt finalizes the statement when it goes out
 * of scope, including on a throw. Every SQLite failure surfaces as StoreError, and begin with
 * commit or rollback brackets a batch of writes, raising the sync level for its length.
 */
#include "service/StoreBackend.h"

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
    // A prepare failure throws before the object is complete, so the destructor never runs on a
    // half-made Stmt.
    Stmt(sqlite3* db, const char* sql) : db_(db) {
        if (sqlite3_prepare_v2(db, sql, -1, &st_, nullptr) != SQLITE_OK)
            throw StoreError(std::string("database error: ") + sqlite3_errmsg(db));
    }
    ~Stmt() { sqlite3_finalize(st_); }
    // Copying is forbidden because two copies would finalize the same handle twice.
    Stmt(const Stmt&) = delete;
    Stmt& operator=(const Stmt&) = delete;

    Stmt& bind(int i, std::string_view s) {
        // A default string_view has a null data(), which SQLite would bind as SQL NULL and the NOT
        // NULL columns would refuse, so it is replaced by an empty text. SQLITE_TRANSIENT makes
        // SQLite copy the bytes at once, so the view need not outlive the call.
        check(sqlite3_bind_text(st_, i, s.data() ? s.data() : "", static_cast<int>(s.size()), SQLITE_TRANSIENT));
        return *this;
    }
    Stmt& bind(int i, std::int64_t v) {
        check(sqlite3_bind_int64(st_, i, v));
        return *this;
    }
    // true while a row is available
    bool step() {
        // Any code other than ROW or DONE becomes a StoreError with the connection's message,
        // including SQLITE_BUSY once the busy timeout runs out.
        const int rc = sqlite3_step(st_);
        if (rc == SQLITE_ROW) return true;
        if (rc == SQLITE_DONE) return false;
        throw StoreError(std::string("database error: ") + sqlite3_errmsg(db_));
    }
    int stepRaw() { return sqlite3_step(st_); }
    std::string text(int col) {
        // A NULL column yields a null pointer and so an empty string. The byte count is read after
        // the text call and lets embedded NUL bytes through.
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st_, col));
        return p ? std::string(p, static_cast<std::size_t>(sqlite3_column_bytes(st_, col))) : std::string();
    }
    std::int64_t int64(int col) { return sqlite3_column_int64(st_, col); }

private:
    // Shared by both binds: any result other than SQLITE_OK, such as an index out of range,
    // throws.
    void check(int rc) {
        if (rc != SQLITE_OK) throw StoreError(std::string("database error: ") + sqlite3_errmsg(db_));
    }
    sqlite3* db_;
    sqlite3_stmt* st_ = nullptr;
};

}  // namespace

// One connection serves every call; it is opened in the constructor and closed in the destructor.
class SqliteStore final : public StoreBackend {
public:
    explicit SqliteStore(const std::string& path);
    ~SqliteStore() override;
    AddAccount addAccount(std::string_view name, std::string_view pwhash, std::string_view qq,
                          std::string_view mobile, std::string_view email) override;
    std::optional<Account> findAccount(std::string_view name) override;
    void setSession(std::int64_t id, std::string_view session, std::int64_t lastSeen) override;
    bool addDraw(std::string_view issue, std::string_view number) override;
    std::vector<Draw> drawsAfter(std::int64_t key) override;
    std::vector<Draw> newestDrawsAfter(std::int64_t key, std::size_t limit) override;
    std::optional<Draw> newestDraw() override;
    std::int64_t drawCount() override;
    std::optional<Draw> drawAt(std::int64_t key) override;
    // Nothing tells of another connection's writes: the store is looked at.
    int changeSocket() override { return -1; }
    bool takeChanges() override { return false; }
    void begin() override;
    void commit() override;
    void rollback() override;
    // One machine's instance has its file to itself.
    bool holdLead() override { return true; }

private:
    void exec(const char* sql);
    sqlite3* db_ = nullptr;
};


SqliteStore::SqliteStore(const std::string& path) {
    // sqlite3_open_v2 can hand back a handle even when opening fails, so the handle is read for
    // the message and then closed. A null handle means SQLite could not allocate one at all.
    if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        const std::string msg = db_ ? sqlite3_errmsg(db_) : "out of memory";
        sqlite3_close(db_);
        db_ = nullptr;
        throw StoreError("cannot open database " + path + ": " + msg);
    }
    // While another connection holds the write lock, a statement retries for up to 2000 ms before
    // it fails with SQLITE_BUSY.
    sqlite3_busy_timeout(db_, 2000);
    try {
        // Write-ahead logging lets readers go on reading while a writer commits.
        exec("PRAGMA journal_mode=WAL");
        // A commit is safe from a crash of the program once it returns; only
        // the transactions of draws also wait for the disk (begin), so a
        // login's session is not held up by it.
        exec("PRAGMA synchronous=NORMAL");
        // COLLATE NOCASE makes the UNIQUE constraint and every comparison on name ignore ASCII
        // case, so "Bob" and "bob" are one account. AUTOINCREMENT keeps ids from being reused
        // after a row is deleted.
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
        // key is the integer primary key, so scans run in key order. issue is unique as well, so
        // one issue cannot sit under two keys.
        exec(
            "CREATE TABLE IF NOT EXISTS draws("
            " key INTEGER PRIMARY KEY,"
            " issue TEXT NOT NULL UNIQUE,"
            " number TEXT NOT NULL)");
    } catch (...) {
        // The handle is closed here because a constructor that throws never runs the destructor.
        sqlite3_close(db_);
        db_ = nullptr;
        throw;
    }
}

SqliteStore::~SqliteStore() {
    sqlite3_close(db_);
}

void SqliteStore::exec(const char* sql) {
    char* err = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &err) != SQLITE_OK) {
        std::string msg = err ? err : "unknown error";
        sqlite3_free(err);
        throw StoreError("database error: " + msg);
    }
}

void SqliteStore::begin() {
    // The sync level is raised before the transaction opens and lowered only after it ends, so a
    // batch's COMMIT waits for the disk. BEGIN IMMEDIATE takes the write lock at once, so another
    // writer waits within the busy timeout instead of failing at its first write.
    exec("PRAGMA synchronous=FULL");
    exec("BEGIN IMMEDIATE");
}
void SqliteStore::commit() {
    exec("COMMIT");
    exec("PRAGMA synchronous=NORMAL");
}
void SqliteStore::rollback() {
    exec("ROLLBACK");
    exec("PRAGMA synchronous=NORMAL");
}

AddAccount SqliteStore::addAccount(std::string_view name, std::string_view pwhash, std::string_view qq,
                                   std::string_view mobile, std::string_view email) {
    // ON CONFLICT(name) turns a duplicate name, compared without ASCII case, into a no-op instead
    // of an error.
    Stmt st(db_,
            "INSERT INTO accounts(name, pwhash, qq, mobile, email, created) VALUES(?,?,?,?,?,?)"
            " ON CONFLICT(name) DO NOTHING");
    st.bind(1, name).bind(2, pwhash).bind(3, qq).bind(4, mobile).bind(5, email);
    // created holds the UTC seconds at insertion.
    st.bind(6, static_cast<std::int64_t>(std::time(nullptr)));
    st.step();
    // sqlite3_changes counts the rows changed by this connection's last statement: 1 after an
    // insert, 0 when the conflict clause skipped it.
    return sqlite3_changes(db_) == 1 ? AddAccount::Added : AddAccount::Exists;
}

std::optional<Account> SqliteStore::findAccount(std::string_view name) {
    // The column's NOCASE collation applies to this comparison, so "ALICE" finds "alice", and the
    // name returned is the stored spelling.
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

void SqliteStore::setSession(std::int64_t id, std::string_view session, std::int64_t lastSeen) {
    // An unknown id updates no rows and is not reported.
    Stmt st(db_, "UPDATE accounts SET session = ?, last_seen = ? WHERE id = ?");
    st.bind(1, session).bind(2, lastSeen).bind(3, id);
    st.step();
}

bool SqliteStore::addDraw(std::string_view issue, std::string_view number) {
    // A bare ON CONFLICT DO NOTHING covers both the key and the issue constraints, so a repeat of
    // either is skipped, and a change count of 0 then means either one.
    Stmt st(db_, "INSERT INTO draws(key, issue, number) VALUES(?,?,?) ON CONFLICT DO NOTHING");
    // The key comes from issueKey, so the queries below order draws by that key, not by the issue
    // text.
    st.bind(1, static_cast<std::int64_t>(issueKey(issue))).bind(2, issue).bind(3, number);
    st.step();
    return sqlite3_changes(db_) == 1;
}

std::vector<Draw> SqliteStore::drawsAfter(std::int64_t key) {
    Stmt st(db_, "SELECT issue, number FROM draws WHERE key > ? ORDER BY key");
    st.bind(1, key);
    std::vector<Draw> out;
    while (st.step()) out.push_back({st.text(0), st.text(1)});
    return out;
}

std::vector<Draw> SqliteStore::newestDrawsAfter(std::int64_t key, std::size_t limit) {
    Stmt st(db_, "SELECT issue, number FROM draws WHERE key > ? ORDER BY key DESC LIMIT ?");
    st.bind(1, key);
    // The clamp keeps the signed cast from turning negative. Without it a limit of SIZE_MAX would
    // bind -1, which SQLite reads as no limit at all.
    st.bind(2, static_cast<std::int64_t>(std::min<std::size_t>(limit, static_cast<std::size_t>(INT64_MAX))));
    std::vector<Draw> out;
    while (st.step()) out.push_back({st.text(0), st.text(1)});
    return out;
}

std::optional<Draw> SqliteStore::newestDraw() {
    // The highest key, or nothing when the table is empty.
    Stmt st(db_, "SELECT issue, number FROM draws ORDER BY key DESC LIMIT 1");
    if (!st.step()) return std::nullopt;
    return Draw{st.text(0), st.text(1)};
}

std::optional<Draw> SqliteStore::drawAt(std::int64_t key) {
    Stmt st(db_, "SELECT issue, number FROM draws WHERE key = ?");
    st.bind(1, key);
    if (!st.step()) return std::nullopt;
    return Draw{st.text(0), st.text(1)};
}

std::int64_t SqliteStore::drawCount() {
    Stmt st(db_, "SELECT COUNT(*) FROM draws");
    // COUNT(*) always yields exactly one row, so the step result is not checked.
    st.step();
    return st.int64(0);
}

// Errors from opening the file propagate to the caller as StoreError.
std::unique_ptr<StoreBackend> openSqliteStore(const std::string& path) {
    return std::make_unique<SqliteStore>(path);
}

}  // namespace cf::service
