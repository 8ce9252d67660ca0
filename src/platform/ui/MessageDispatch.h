#pragma once
// The owners of the custom messages. Each message number has exactly one
// owner, which turns what arrives into typed signals that any number of
// features connect to (the draw feed owns WM_NETDATA and emits the login
// reply, the history batch and the pushed draw). A second owner for a number
// is refused: it would silently take the messages away from the first.
//
// Workers post a TMsgEvent to the dispatch object itself (it lives on the main
// thread); events that reach the main window are handed on here too.

#include "platform/ui/Messages.h"

#include <QObject>

#include <functional>
#include <map>

namespace cf {

class TMessageDispatch : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<void(TMsgEvent&)>;

    explicit TMessageDispatch(QObject* parent = nullptr);

    // Makes owner the owner of the number. False (and an assertion in debug
    // builds) when the number has an owner already. The handler goes away
    // with its owner.
    bool own(int number, QObject* owner, Handler handler);
    bool hasOwner(int number) const;

    // Runs the owner's handler; false when the event is not a message or its
    // number has no owner.
    bool deliver(QEvent* event);

protected:
    bool event(QEvent* event) override;

private:
    struct Entry {
        QObject* owner;
        Handler handler;
    };
    std::map<int, Entry> m_owners;
};

}  // namespace cf
