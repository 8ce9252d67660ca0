#pragma once
// The draw header of the title strip: the issue and the five digits of the
// draw shown (the newest until the issue navigation moves back; `ihisindex`
// counts how far back), and how many draws the local history holds.

#include <QList>
#include <QObject>

class QLabel;

namespace cf {

class IClientContext;

class TDrawHeaderController : public QObject {
    Q_OBJECT
public:
    explicit TDrawHeaderController(IClientContext& ctx, QObject* parent = nullptr);

    // Shows the newest draw again (the history changed).
    void refresh();

    int ihisindex = 0;

private:
    IClientContext& m_ctx;
    QLabel* lbldrawissue;
    QLabel* lbldrawcount;
    QList<QLabel*> lbldrawballs;
};

}  // namespace cf
