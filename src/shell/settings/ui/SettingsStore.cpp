/*
 * Holds the run's single TMyPara and announces each completed save with the saved signal.
 */
#include "shell/settings/ui/SettingsStore.h"

namespace cf {

TSettingsStore::TSettingsStore(std::filesystem::path programDir, QObject* parent)
    : QObject(parent), m_para(std::make_unique<TMyPara>(std::move(programDir))) {
    setObjectName(QStringLiteral("objmypara"));
}

TSettingsStore::~TSettingsStore() = default;

void TSettingsStore::save() {
    // If Save throws, saved is not emitted.
    m_para->Save();
    emit saved();
}

}  // namespace cf
