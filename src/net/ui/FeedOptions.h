#pragma once
// The draw feed's part of the options dialog, on "常规设置": `chkupdate`
// "关闭自动更新号码" for the setting "closeupdate" (pushed draws are ignored
// and no history is asked after a login while it is on).

#include "shell/options/ui/CheckOption.h"

namespace cf {

class TFeedOptions : public TCheckOption {
public:
    explicit TFeedOptions(QObject* parent = nullptr)
        : TCheckOption(QStringLiteral("常规设置"), QStringLiteral("chkupdate"), QStringLiteral("关闭自动更新号码"),
                       settings::keys::closeupdate, parent) {}
};

}  // namespace cf
