#pragma once
// The sound feature's part of the options dialog, on "常规设置": the check box
// `chksound` "播放软件提示音" for the setting "playsound". The feature takes
// the value when the dialog is confirmed (written()).

#include "shell/options/ui/CheckOption.h"

namespace cf {

class TSoundOptions : public TCheckOption {
public:
    explicit TSoundOptions(QObject* parent = nullptr)
        : TCheckOption(QStringLiteral("常规设置"), QStringLiteral("chksound"), QStringLiteral("播放软件提示音"),
                       settings::keys::playsound, parent) {}
};

}  // namespace cf
