#pragma once
// The service's own store: the accounts (with their web login) and the
// draws. One SQLite file for one machine, or a PostgreSQL database that
// several instances share. Every statement is prepared with bound values.

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace cf::service {

class StoreBackend;

class StoreError : public std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct Account {
    std::int64_t id = 0;
    std::string name;           // UTF-8 of the Latin-1 form the web API sees
    std::string pwhash;         // see Credentials.h
    std::string session;        // first stamp of the current web login, empty if none
    std::int64_t lastSeen = 0;  // UTC seconds of the last successful web login
};

struct Draw {
    std::string issue;
    std::string number;
};

enum class AddAccount { Added, Exists };

class Store {
public:
    // Opens the store, creating its tables when they are missing: a
    // PostgreSQL connection URI ("postgresql://..." or "postgres://...")
    // names a database, anything else an SQLite file (made when missing).
    // Throws StoreError.
    explicit Store(const std::string& where);
    static bool isDatabaseUri(std::string_view where);
    ~Store();
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    // Adds an account with an already hashed password. Names are unique
    // without regard to ASCII case. Throws StoreError on a database failure.
    AddAccount addAccount(std::string_view name, std::string_view pwhash, std::string_view qq = {},
                          std::string_view mobile = {}, std::string_view email = {});
    std::optional<Account> findAccount(std::string_view name);
    // Marks a new web login (session = first stamp) or refreshes one.
    void setSession(std::int64_t id, std::string_view session, std::int64_t lastSeen);

    // Stores a draw; false when its issue is already held.
    bool addDraw(std::string_view issue, std::string_view number);
    // Every draw whose issue key is above key, oldest first.
    std::vector<Draw> drawsAfter(std::int64_t key);
    // The newest draws whose issue key is above key, at most limit of them,
    // newest first.
    std::vector<Draw> newestDrawsAfter(std::int64_t key, std::size_t limit);
    std::optional<Draw> newestDraw();
    std::int64_t drawCount();
    // The draw stored under an issue key, if any.
    std::optional<Draw> drawAt(std::int64_t key);

    // A socket that becomes readable when another connection has stored
    // draws (the database's notifications), or -1 when the store sends
    // none and has to be looked at in turns.
    int changeSocket();
    // Reads what arrived on the change socket; true when it told of draws.
    bool takeChanges();

    // Groups many writes into one transaction. Writers of draws take turns:
    // a transaction begun here holds every other writer of the store back
    // until it ends, so draws become visible in the order they were stored.
    void begin();
    void commit();
    void rollback();

    // Whether this connection may run the draw source or the draw clock:
    // of all the instances on one database, exactly one at a time does. It
    // holds the right until its connection ends (the instance stops or
    // dies); another takes it by asking again. Always true for SQLite,
    // which one machine's instance has to itself.
    bool holdLead();

private:
    std::unique_ptr<StoreBackend> b_;
};

}  // namespace cf::service
