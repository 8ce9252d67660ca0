#pragma once
// The trend-window manager: the open trend windows `SLWin` (embedded in the
// play panel or floating), the counter that names them, and their end with
// the program.

#include <QObject>
#include <QPointer>

#include <vector>

class QWidget;

namespace cf {

class IClientContext;

class TTrendWindowManager : public QObject {
    Q_OBJECT
public:
    explicit TTrendWindowManager(IClientContext& ctx, QObject* parent = nullptr);
    // Closes and frees every trend window.
    ~TTrendWindowManager() override;

    int iMaxWinCount = 0;
    std::vector<QPointer<QWidget>> SLWin;

private:
    IClientContext& m_ctx;
};

}  // namespace cf
