#pragma once
// The omission reminders: whether they run (`bautotx`, "autotx"), whether
// they sound (`btxsound`, "txsound"), the threshold and count values
// (`itxdm`, `itxcs`) and the one-shot scan timer `tmrtx`.

#include <QObject>

class QTimer;

namespace cf {

class IClientContext;

class TReminderController : public QObject {
    Q_OBJECT
public:
    explicit TReminderController(IClientContext& ctx, QObject* parent = nullptr);

    bool bautotx = false;
    bool btxsound = false;
    int itxdm = 5;
    int itxcs = 10;
    QTimer* tmrtx;

private:
    void readSettings();

    IClientContext& m_ctx;
};

}  // namespace cf
