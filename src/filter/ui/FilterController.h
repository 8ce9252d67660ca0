#pragma once
// The number filter feature: the window "号码过滤" (made on first use, owned
// by this controller rather than the main window, kept until the end) and
// the icon button that opens it beside the trend-window tool bar. Its
// "查看趋势" goes out as a request; the selection's own-pick query takes it.

#include <QObject>
#include <QPointer>
#include <QString>
#include <QToolButton>

#include <memory>

namespace cf {

class IClientContext;
class Tfmsh;

class TFilterController : public QObject {
    Q_OBJECT
public:
    explicit TFilterController(IClientContext& ctx, QObject* parent = nullptr);
    ~TFilterController() override;

    // Opens the window: made and centred over the main window the first
    // time; then in front, restored and shown, without blocking.
    void ShowFilterWin();

    // The button for the window tool bar (`BitmapButton2`); the caller
    // places it.
    QToolButton* barButton() const { return BitmapButton2; }
    Tfmsh* window() const { return m_window.get(); }

signals:
    // "查看趋势": the star count and the numbers.
    void viewTrendRequested(int iws, const QString& numbers);

private:
    IClientContext& m_ctx;
    std::unique_ptr<Tfmsh> m_window;
    QPointer<QToolButton> BitmapButton2;
};

}  // namespace cf
