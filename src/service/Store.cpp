/*
 * Chooses a backend from the text it is given and forwards every call unchanged, so callers see
 * one Store whatever database sits behind it.
 */
#include "service/Store.h"

#include "service/StoreBackend.h"

namespace cf::service {

bool Store::isDatabaseUri(std::string_view where) {
    return where.rfind("postgresql://", 0) == 0 || where.rfind("postgres://", 0) == 0;
}

// The backend is made in the initializer, so a StoreError from opening leaves no Store behind.
Store::Store(const std::string& where) : b_(isDatabaseUri(where) ? openPostgresStore(where) : openSqliteStore(where)) {}

// Defined here, where StoreBackend is complete, so the unique_ptr can destroy it.
Store::~Store() = default;

AddAccount Store::addAccount(std::string_view name, std::string_view pwhash, std::string_view qq,
                             std::string_view mobile, std::string_view email) {
    // The defaults for qq, mobile and email are filled in by Store's declaration, so the backend
    // always receives all five fields.
    return b_->addAccount(name, pwhash, qq, mobile, email);
}
std::optional<Account> Store::findAccount(std::string_view name) {
    return b_->findAccount(name);
}
void Store::setSession(std::int64_t id, std::string_view session, std::int64_t lastSeen) {
    b_->setSession(id, session, lastSeen);
}
bool Store::addDraw(std::string_view issue, std::string_view number) {
    return b_->addDraw(issue, number);
}
std::vector<Draw> Store::drawsAfter(std::int64_t key) {
    return b_->drawsAfter(key);
}
std::vector<Draw> Store::newestDrawsAfter(std::int64_t key, std::size_t limit) {
    return b_->newestDrawsAfter(key, limit);
}
std::optional<Draw> Store::newestDraw() {
    return b_->newestDraw();
}
std::int64_t Store::drawCount() {
    return b_->drawCount();
}
std::optional<Draw> Store::drawAt(std::int64_t key) {
    return b_->drawAt(key);
}
int Store::changeSocket() {
    return b_->changeSocket();
}
bool Store::takeChanges() {
    return b_->takeChanges();
}
void Store::begin() {
    b_->begin();
}
void Store::commit() {
    b_->commit();
}
void Store::rollback() {
    b_->rollback();
}
bool Store::holdLead() {
    return b_->holdLead();
}

}  // namespace cf::service
