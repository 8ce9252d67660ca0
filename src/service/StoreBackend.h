#pragma once
// What a store's database does; Store (Store.h) chooses one and hands every
// call on. Each backend keeps the same tables with the same rules:
//   accounts(id from 1 in order, name unique without regard to ASCII case,
//            pwhash, qq, mobile, email, created, session, last_seen)
//   draws(key = issue key, unique; issue, unique; number)

#include "service/Store.h"

#include <memory>

namespace cf::service {

class StoreBackend {
public:
    virtual ~StoreBackend() = default;
    virtual AddAccount addAccount(std::string_view name, std::string_view pwhash, std::string_view qq,
                                  std::string_view mobile, std::string_view email) = 0;
    virtual std::optional<Account> findAccount(std::string_view name) = 0;
    virtual void setSession(std::int64_t id, std::string_view session, std::int64_t lastSeen) = 0;
    virtual bool addDraw(std::string_view issue, std::string_view number) = 0;
    virtual std::vector<Draw> drawsAfter(std::int64_t key) = 0;
    virtual std::vector<Draw> newestDrawsAfter(std::int64_t key, std::size_t limit) = 0;
    virtual std::optional<Draw> newestDraw() = 0;
    virtual std::int64_t drawCount() = 0;
    virtual std::optional<Draw> drawAt(std::int64_t key) = 0;
    virtual int changeSocket() = 0;
    virtual bool takeChanges() = 0;
    virtual void begin() = 0;
    virtual void commit() = 0;
    virtual void rollback() = 0;
    virtual bool holdLead() = 0;
};

std::unique_ptr<StoreBackend> openSqliteStore(const std::string& path);
std::unique_ptr<StoreBackend> openPostgresStore(const std::string& uri);

}  // namespace cf::service
