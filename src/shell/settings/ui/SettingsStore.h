#pragma once
// The client's settings store: the one TMyPara of the run, and a signal after
// every save so that the options dialog and the features that keep a setting
// in effect can follow a change made elsewhere.

#include "shell/settings/MyPara.h"

#include <QObject>

#include <filesystem>
#include <memory>

namespace cf {

class TSettingsStore : public QObject {
    Q_OBJECT
public:
    // Reads the settings of programDir at once (see TMyPara).
    explicit TSettingsStore(std::filesystem::path programDir, QObject* parent = nullptr);
    ~TSettingsStore() override;

    TMyPara& para() { return *m_para; }
    const TMyPara& para() const { return *m_para; }
    template <typename Key>
    auto get(const Key& key) const {
        return m_para->Get(key);
    }

    // Writes the settings (TMyPara::Save) and tells the listeners.
    void save();

signals:
    void saved();

private:
    std::unique_ptr<TMyPara> m_para;
};

}  // namespace cf
