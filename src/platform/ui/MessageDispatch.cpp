/*
 * Routes posted message events to the one handler registered for their number. own records an
 * owner and its handler and drops the entry when that owner is destroyed; event sends every
 * user-range event through deliver and passes anything left unhandled on to QObject.
 */
#include "platform/ui/MessageDispatch.h"

#include <QtGlobal>

namespace cf {

TMessageDispatch::TMessageDispatch(QObject* parent) : QObject(parent) {
    setObjectName(QStringLiteral("messageDispatch"));
}

bool TMessageDispatch::own(int number, QObject* owner, Handler handler) {
    if (m_owners.count(number)) {
        qWarning("message %d already has an owner", number);
        Q_ASSERT_X(false, "TMessageDispatch::own", "a message number has one owner");
        return false;
    }
    m_owners.emplace(number, Entry{owner, std::move(handler)});
    // A null owner, or the dispatch itself, is never watched, so such an entry stays as long as
    // the dispatch.
    if (owner && owner != this)
        connect(owner, &QObject::destroyed, this, [this, number] { m_owners.erase(number); });
    return true;
}

bool TMessageDispatch::hasOwner(int number) const {
    return m_owners.count(number) != 0;
}

bool TMessageDispatch::deliver(QEvent* e) {
    auto it = m_owners.find(static_cast<int>(e->type()));
    if (it == m_owners.end()) return false;
    // An event of an owned number that is not a TMsgEvent is left unhandled.
    auto* me = dynamic_cast<TMsgEvent*>(e);
    if (!me) return false;
    // The handler may give up ownership while it runs; keep it alive.
    const Handler handler = it->second.handler;
    handler(*me);
    return true;
}

bool TMessageDispatch::event(QEvent* e) {
    // Types below QEvent::User are Qt's own and skip the lookup.
    if (e->type() >= QEvent::User && deliver(e)) return true;
    return QObject::event(e);
}

}  // namespace cf
