#pragma once
// The sound feature: whether sounds play (`bPlaySound`, setting "playsound",
// toggled for the run by the status strip's button), the player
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
    // The sound request.
    void PlaySound(int n);

    TTcPlayer& player() { return *objsoundplay; }
    // Puts another media device under the player (tests); the player starts
    // closed on it.
    void setMediaDevice(std::unique_ptr<IMediaCommands> device);

signals:
    void playSoundChanged(bool on);

private:
    void setPlaySound(bool on);

    IClientContext& m_ctx;
    bool bPlaySound = true;
    std::unique_ptr<IMediaCommands> m_device;
    std::unique_ptr<TTcPlayer> objsoundplay;
};

}  // namespace cf
