#pragma once
// The sound feature: whether sounds play (setting "playsound", toggled for
// the run by the status strip's button). The player itself joins here.

#include <QObject>

namespace cf {

class IClientContext;

class TSoundController : public QObject {
    Q_OBJECT
public:
    explicit TSoundController(IClientContext& ctx, QObject* parent = nullptr);

    bool playSound() const { return bPlaySound; }
    // The status strip's toggle: for this run only, the setting stays.
    void toggle();

signals:
    void playSoundChanged(bool on);

private:
    void setPlaySound(bool on);

    IClientContext& m_ctx;
    bool bPlaySound = true;
};

}  // namespace cf
