#pragma once
// Asking the system to power the computer off.
//
// The clock's scheduled shutdown holds an IPowerOff; the system's own is
// made only at the moment the computer is to go off, and tests put a fake in
// its place, so no test can switch a machine off.

#include <memory>

namespace cf {

class IPowerOff {
public:
    virtual ~IPowerOff() = default;
    // Asks for the power-off and returns at once; a refusal is not reported
    // (the caller asks again on its next check if it still should).
    virtual void powerOff() = 0;
};

// The system's power-off: on Windows the shutdown privilege is enabled in
// the process token and a forced shutdown with power-off is requested; on
// Linux logind is asked over the system D-Bus (Manager.PowerOff).
std::unique_ptr<IPowerOff> makeSystemPowerOff();

}  // namespace cf
