// Methods the host offers for its own entries.
#include "items/methods/access_reset_bodies.h"
#include "items/methods/methods.h"

namespace dd {

namespace {

// Holds one entry, found by its name. Its classBit of 9 makes evaluateMethod set bit 9 of the
// class flags. Its body sends command 38 without the confirmation that reset_changed_flag asks
// for.
constexpr MethodDef kHostMethods[] = {
    {.name = "__DDC__ResetCCFMethod",
     .label = "|en|Clear Configuration Changed Flag"
              "|de|Löschen des Konfigurationsmerkers",
     .help = "|en|Clear the Configuration Changed Flag of the device. It has to be cleared "
             "manually."
             "|de|Zurücksetzen des Konfigurationsmerkers (Configuration Changed Flag). Es muss vom "
             "Anwender manuell zurückgesetzt werden.",
     .classBit = 9,
     .body = clearConfigChangedFlag},
};

} // namespace

std::span<const MethodDef> hostMethods() { return kHostMethods; }

} // namespace dd
