// The store in a PostgreSQL database, which any number of instances share:
// the same tables and rules as the SQLite file, plus what sharing needs.
//
// - Writers of draws take turns (a transaction-scoped advisory lock), so a
//   draw is checked against the newest one and committed before the next
//   writer looks: draws become visible in issue order, and a reader that
//   has seen a draw has seen every one before it.
// - Every draw stored is announced on a notification channel, at its
//   commit; an instance listening there hears of it at once.
// - One session-scoped advisory lock marks the instance that runs the draw
//   source or the draw clock; it goes with the connection that holds it.
// - A connection lost between statements is made again once, at the next
//   statement (what a lost transaction held is rolled back by the server).

#include "history/DrawRecord.h"
#include "service/StoreBackend.h"

#include <libpq-fe.h>

#include <chrono>
#include <cstdlib>
#include <vector>

namespace cf::service {
namespace {

// Advisory lock keys of the service on its database.
constexpr const char* kLockSchema = "6383150337";  // making the tables
constexpr const char* kLockDraws = "6383150338";   // storing draws
constexpr const char* kLockLead = "6383150339";    // running the draw source or clock
constexpr const char* kChannel = "chengfeng_draws";

// Names are one account without regard to ASCII case, as in SQLite's
// NOCASE: only A-Z fold.
#define CF_FOLD(x) "translate(" x ", 'ABCDEFGHIJKLMNOPQRSTUVWXYZ', 'abcdefghijklmnopqrstuvwxyz')"

// The URI as it may be shown: without a password.
std::string shownUri(std::string uri) {
    const std::size_t scheme = uri.find("://");
    const std::size_t at = uri.find('@');
    if (scheme != std::string::npos && at != std::string::npos && at > scheme) {
        const std::size_t colon = uri.find(':', scheme + 3);
        if (colon != std::string::npos && colon < at) uri.replace(colon + 1, at - colon - 1, "***");
    }
    if (const std::size_t pw = uri.find("password="); pw != std::string::npos) {
        const std::size_t end = uri.find('&', pw);
        uri.replace(pw + 9, end == std::string::npos ? std::string::npos : end - pw - 9, "***");
    }
    return uri;
}

std::string oneLine(std::string s) {
    while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.pop_back();
    for (char& c : s)
        if (c == '\n' || c == '\t') c = ' ';
    return s;
}

class Result {
public:
    explicit Result(PGresult* r) : r_(r) {}
    ~Result() { PQclear(r_); }
    Result(Result&& o) noexcept : r_(o.r_) { o.r_ = nullptr; }
    Result(const Result&) = delete;
    Result& operator=(const Result&) = delete;
    int rows() const { return PQntuples(r_); }
    std::string text(int row, int col) const {
        return std::string(PQgetvalue(r_, row, col), static_cast<std::size_t>(PQgetlength(r_, row, col)));
    }
    std::int64_t int64(int row, int col) const { return std::strtoll(PQgetvalue(r_, row, col), nullptr, 10); }
    std::int64_t affected() const { return std::strtoll(PQcmdTuples(r_), nullptr, 10); }

private:
    PGresult* r_;
};

class PostgresStore final : public StoreBackend {
public:
    explicit PostgresStore(const std::string& uri) : uri_(uri) {
        // The URI's own settings, then what the service needs of every
        // connection: a bounded connect, and keepalives, so that a server
        // gone away is noticed.
        const char* keys[] = {"dbname", "connect_timeout", "application_name", "keepalives_idle", nullptr};
        const char* values[] = {uri_.c_str(), "5", "chengfeng-service", "30", nullptr};
        conn_ = PQconnectdbParams(keys, values, 1);
        if (!conn_ || PQstatus(conn_) != CONNECTION_OK) {
            const std::string why = conn_ ? oneLine(PQerrorMessage(conn_)) : "out of memory";
            PQfinish(conn_);
            throw StoreError("cannot open database " + shownUri(uri_) + ": " + why);
        }
        // The server's notices ("relation ... already exists, skipping") are
        // nothing to tell.
        PQsetNoticeProcessor(conn_, [](void*, const char*) {}, nullptr);
        try {
            prepare();
            // Instances starting together make the tables one after another.
            run("SELECT pg_advisory_lock(" + std::string(kLockSchema) + ")");
            run("CREATE TABLE IF NOT EXISTS accounts("
                " id BIGSERIAL PRIMARY KEY,"
                " name TEXT NOT NULL,"
                " pwhash TEXT NOT NULL,"
                " qq TEXT NOT NULL DEFAULT '',"
                " mobile TEXT NOT NULL DEFAULT '',"
                " email TEXT NOT NULL DEFAULT '',"
                " created BIGINT NOT NULL,"
                " session TEXT NOT NULL DEFAULT '',"
                " last_seen BIGINT NOT NULL DEFAULT 0)");
            run("CREATE UNIQUE INDEX IF NOT EXISTS accounts_name ON accounts (" CF_FOLD("name") ")");
            run("CREATE TABLE IF NOT EXISTS draws("
                " key BIGINT PRIMARY KEY,"
                " issue TEXT NOT NULL UNIQUE,"
                " number TEXT NOT NULL)");
            run("SELECT pg_advisory_unlock(" + std::string(kLockSchema) + ")");
        } catch (...) {
            PQfinish(conn_);
            throw;
        }
    }
    ~PostgresStore() override { PQfinish(conn_); }

    AddAccount addAccount(std::string_view name, std::string_view pwhash, std::string_view qq,
                          std::string_view mobile, std::string_view email) override {
        const Result r = run("INSERT INTO accounts(name, pwhash, qq, mobile, email, created)"
                             " VALUES($1, $2, $3, $4, $5, extract(epoch from now())::bigint)"
                             " ON CONFLICT DO NOTHING",
                             {name, pwhash, qq, mobile, email});
        return r.affected() == 1 ? AddAccount::Added : AddAccount::Exists;
    }

    std::optional<Account> findAccount(std::string_view name) override {
        if (name.find('\0') != std::string_view::npos) return std::nullopt;
        const Result r = run("SELECT id, name, pwhash, session, last_seen FROM accounts"
                             " WHERE " CF_FOLD("name") " = " CF_FOLD("$1"),
                             {name});
        if (r.rows() == 0) return std::nullopt;
        return Account{r.int64(0, 0), r.text(0, 1), r.text(0, 2), r.text(0, 3), r.int64(0, 4)};
    }

    void setSession(std::int64_t id, std::string_view session, std::int64_t lastSeen) override {
        run("UPDATE accounts SET session = $1, last_seen = $2 WHERE id = $3",
            {session, std::to_string(lastSeen), std::to_string(id)});
    }

    bool addDraw(std::string_view issue, std::string_view number) override {
        // Alone, a draw takes the writers' turn of its own.
        const bool own = !inTx_;
        if (own) begin();
        try {
            const Result r = run("INSERT INTO draws(key, issue, number) VALUES($1, $2, $3) ON CONFLICT DO NOTHING",
                                 {std::to_string(issueKey(issue)), issue, number});
            const bool added = r.affected() == 1;
            if (added) run("SELECT pg_notify('" + std::string(kChannel) + "', $1)", {issue});
            if (own) commit();
            return added;
        } catch (...) {
            if (own) rollback();
            throw;
        }
    }

    std::vector<Draw> drawsAfter(std::int64_t key) override {
        return draws(run("SELECT issue, number FROM draws WHERE key > $1 ORDER BY key", {std::to_string(key)}));
    }
    std::vector<Draw> newestDrawsAfter(std::int64_t key, std::size_t limit) override {
        return draws(run("SELECT issue, number FROM draws WHERE key > $1 ORDER BY key DESC LIMIT $2",
                         {std::to_string(key), std::to_string(std::min<std::size_t>(limit, INT64_MAX))}));
    }
    std::optional<Draw> newestDraw() override {
        auto d = draws(run("SELECT issue, number FROM draws ORDER BY key DESC LIMIT 1"));
        if (d.empty()) return std::nullopt;
        return d.front();
    }
    std::int64_t drawCount() override { return run("SELECT count(*) FROM draws").int64(0, 0); }
    std::optional<Draw> drawAt(std::int64_t key) override {
        auto d = draws(run("SELECT issue, number FROM draws WHERE key = $1", {std::to_string(key)}));
        if (d.empty()) return std::nullopt;
        return d.front();
    }

    int changeSocket() override {
        if (!listening_) {
            run("LISTEN " + std::string(kChannel));
            listening_ = true;
        }
        return PQsocket(conn_);
    }

    bool takeChanges() override {
        // A connection that fails here is made again at the next statement;
        // until then the store is looked at in turns.
        if (!PQconsumeInput(conn_)) return true;
        bool any = false;
        while (PGnotify* n = PQnotifies(conn_)) {
            any = true;
            PQfreemem(n);
        }
        return any;
    }

    void begin() override {
        run("BEGIN");
        inTx_ = true;
        try {
            // Draws wait for the disk; everything else need not.
            run("SET LOCAL synchronous_commit TO on");
            run("SELECT pg_advisory_xact_lock(" + std::string(kLockDraws) + ")");
        } catch (...) {
            rollback();
            throw;
        }
    }
    void commit() override {
        // Not made again on a new connection: the transaction is gone with
        // the old one, and the caller must hear so.
        run("COMMIT");
        inTx_ = false;
    }
    void rollback() override {
        inTx_ = false;
        PQclear(PQexec(conn_, "ROLLBACK"));
    }

    bool holdLead() override {
        // A lock held goes with its connection: once the connection has been
        // made again, the lock is asked for anew.
        if (leading_) run("SELECT 1");
        if (!leading_) leading_ = run("SELECT pg_try_advisory_lock(" + std::string(kLockLead) + ")").text(0, 0) == "t";
        return leading_;
    }

private:
    static std::vector<Draw> draws(const Result& r) {
        std::vector<Draw> out;
        out.reserve(static_cast<std::size_t>(r.rows()));
        for (int i = 0; i < r.rows(); ++i) out.push_back({r.text(i, 0), r.text(i, 1)});
        return out;
    }

    // What every connection is set to: a login's session need not wait for
    // the disk (a transaction of draws asks for it).
    void prepare() {
        run("SET synchronous_commit TO off");
        if (listening_) run("LISTEN " + std::string(kChannel));
    }

    bool reconnect() {
        // While the server is away, a try every two seconds at most, so that
        // the threads using the store are not held up by one try after another.
        const auto now = std::chrono::steady_clock::now();
        if (now - lastTry_ < std::chrono::seconds(2)) return false;
        lastTry_ = now;
        PQreset(conn_);
        if (PQstatus(conn_) != CONNECTION_OK) return false;
        leading_ = false;
        try {
            prepare();
        } catch (const StoreError&) {
            return false;
        }
        return true;
    }

    Result run(const std::string& sql, std::initializer_list<std::string_view> params = {}) {
        std::vector<std::string> owned(params.begin(), params.end());
        std::vector<const char*> values;
        values.reserve(owned.size());
        for (const std::string& s : owned) values.push_back(s.c_str());
        for (int attempt = 0;; ++attempt) {
            PGresult* r = PQexecParams(conn_, sql.c_str(), static_cast<int>(values.size()), nullptr, values.data(),
                                       nullptr, nullptr, 0);
            const ExecStatusType st = PQresultStatus(r);
            if (st == PGRES_COMMAND_OK || st == PGRES_TUPLES_OK) return Result(r);
            const std::string why = oneLine(r ? PQresultErrorMessage(r) : PQerrorMessage(conn_));
            PQclear(r);
            // Within a transaction what it did is lost with the connection:
            // the caller hears of it.
            if (attempt == 0 && !inTx_ && PQstatus(conn_) == CONNECTION_BAD && reconnect()) continue;
            throw StoreError("database error: " + (why.empty() ? oneLine(PQerrorMessage(conn_)) : why));
        }
    }

    std::string uri_;
    PGconn* conn_ = nullptr;
    bool inTx_ = false;
    bool listening_ = false;
    bool leading_ = false;
    std::chrono::steady_clock::time_point lastTry_{};
};

}  // namespace

std::unique_ptr<StoreBackend> openPostgresStore(const std::string& uri) {
    return std::make_unique<PostgresStore>(uri);
}

}  // namespace cf::service
