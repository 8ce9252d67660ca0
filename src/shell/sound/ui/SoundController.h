#pragma once
// The sound feature: whether sounds play (`bPlaySound`, setting "playsound"
// at start, toggled for the run by the status strip's button and set by the
// options dialog's "播放软件提示音" when the dialog is confirmed), the player
// `objsoundplay` (alias "mysound") and the sound request: sound n is
// data/<n>.mp3 beside the program (1 a new draw, 2 a new reminder). A new
// request stops the sound still playing and starts its own from the
// beginning; with sound off nothing reaches the player.

#include <QObject>

#include <memory>

namespace cf {

class IClientContext;
class IMediaCommands;
class TTcPlayer;

class TSoundController : public QObject {
    Q_OBJECT
public:
    explicit TSoundController(IClientContext& ctx, QObject* parent = nullptr);
    ~TSoundController() override;

    bool playSound() const { return bPlaySound; }
    // The status strip's toggle: for this run only, the setting stays.
    void toggle();
    // The options dialog's confirmation.
    void setPlaySound(bool on);
    // The sound request.
    void PlaySound(int n);

    TTcPlayer& player() { return *objsoundplay; }
    // Puts another media device under the player (tests); the player starts
    // closed on it.
    void setMediaDevice(std::unique_ptr<IMediaCommands> device);

signals:
    void playSoundChanged(bool on);

private:
    IClientContext& m_ctx;
    bool bPlaySound = true;
    std::unique_ptr<IMediaCommands> m_device;
    std::unique_ptr<TTcPlayer> objsoundplay;
};

}  // namespace cf
