/*
 * Defines each response code a command can return as a constant that pairs a numeric value with a
 * ResponseType and a display text. Each text is a single string: a default text followed by tagged
 * variants, each introduced by its tag between bars. Values repeat across definitions: 2, 7, 8 and
 * 11 each appear more than once with different types. The constants are inline constexpr, so every
 * translation unit that includes the header sees the same objects and values.
 */
#pragma once

#include <string_view>

#include "items/commands/commands.h"

// The response codes of the device's commands. A value may mean different
// things in different commands; each command names the ones it returns.
namespace dd::response {

using enum ResponseType;

// The only code with value 0. Every command list in the universal table starts with it.
inline constexpr ResponseCodeDef kNoSpecificError{
    0, Success, "No specific error|fr|Pas d'erreur spécifique|de|Kein spez.Fehler|kt|tokuteino era-ha arimasenn"};
inline constexpr ResponseCodeDef kInvalidSelection{
    2, DataEntryError, "Invalid selection|fr|Mauvaise sélection|de|Ungültige Wahl|kt|mukouna senntakudesu"};
inline constexpr ResponseCodeDef kValueTooHigh{
    3, DataEntryError, "Value was too high|fr|Val trop haute|de|Wert war zu hoch|kt|suutiga takasugimasu"};
inline constexpr ResponseCodeDef kValueTooLow{
    4, DataEntryError, "Value was too low|fr|Val trop basse|de|Wert w.z.niedrig|kt|suutiga hikusugimasu"};
inline constexpr ResponseCodeDef kTooFewDataBytes{
    5, MiscellaneousError,
    "Too few data bytes received|fr|Trop peu d'octets reçus|de|Zu wenig Datenbytes empfang|kt|"
    "tadasiku tuusinnsaremasenndesita"};
inline constexpr ResponseCodeDef kDeviceSpecificError{
    6, MiscellaneousError,
    "Field device specific error|fr|Erreur spécifique instrument|de|Feldgeräte-spez.Fehler|kt|fwi-rudodebaisu era-"};

// Kept as one named string so kWriteProtected and kWriteProtectedNote show identical text. Editing
// it here changes both.
inline constexpr std::string_view kWriteProtectText =
    "In write protect mode|fr|En mode protection d'écriture|de|Schreibschutz aktiv|kt|kakikomikinnsi mo-do";
inline constexpr ResponseCodeDef kWriteProtected{7, ModeError, kWriteProtectText};

// Value 8 is defined three times: twice as a miscellaneous warning and once as a data entry
// warning. Each command list in the universal table carries just one of them, so within a command
// the value alone picks the text.
inline constexpr ResponseCodeDef kUpdateFailed{
    8, MiscellaneousWarning,
    "Update fail|fr|La mise à jour a échoué|de|Fehlerbehebung|kt|altupude-toni siltupaisimasita"};
inline constexpr ResponseCodeDef kSetToNearestValue{
    8, DataEntryWarning,
    "Set to nearest possible value|fr|Prend la plus proche val possible|de|Auf nächstmögl.Wert gesetzt|kt|"
    "tikai ataini seltutosimasu"};
inline constexpr ResponseCodeDef kUpdateInProgress{
    8, MiscellaneousWarning,
    "Update In progress|fr|Mise à jour en cours|de|Aktualis.in Arbeit|kt|altupude-to ziltukoutyuudesu"};

inline constexpr ResponseCodeDef kLowerRangeTooHigh{
    9, DataEntryError,
    "Lower range value too high|fr|Val basse éch trop haute|de|Meßanfang zu hoch|kt|"
    ".b.Lower .e.rennzino ataiga takasugimasu"};
inline constexpr ResponseCodeDef kLowerRangeTooLow{
    10, DataEntryError,
    "Lower range value too low|fr|Val basse éch trop basse|de|Meßanfang zu niedrig|kt|"
    ".b.Lower .e.rennzino ataiga hikusugimasu"};
inline constexpr ResponseCodeDef kUpperRangeTooHigh{
    11, DataEntryError,
    "Upper range value too high|fr|Valeur haute éch trop haute|de|Meßende zu hoch|kt|"
    ".b.Upper .e.rennzino ataiga takasugimasu"};
// Shares value 11 with kUpperRangeTooHigh but is a mode error. Command 40 lists this one and
// command 35 lists the other.
inline constexpr ResponseCodeDef kMultidropMode{
    11, ModeError,
    "In multidrop mode|fr|En mode multipoint|de|Multikommunikat.|kt|marutidoroltupu mo-doni naltuteimasu"};
inline constexpr ResponseCodeDef kUpperRangeTooLow{
    12, DataEntryError,
    "Upper range value too low|fr|Valeur haute éch trop basse|de|Meßende zu niedrig|kt|"
    ".b.Upper .e.rennzino ataiga hikusugimasu"};
inline constexpr ResponseCodeDef kRangeOutOfLimits{
    13, DataEntryError,
    "Lower range value and upper range value out of limits|fr|Valeurs haute et basse éch hors limites|de|"
    "Meßanfang und -ende außerhalb Meßgrenzen|kt|"
    ".b.Lower .e.rennzino ataito .b.Upper .e.rennzino ataiga rimiltutowo koeteimasu"};
inline constexpr ResponseCodeDef kSpanTooSmall{
    14, DataEntryWarning,
    "Span too small|fr|Etendue de mesure réglée trop petite|de|Meßsp.zu klein|kt|supannwo hirogetekudasai"};
// Value 16. Every command list in the universal table ends with it.
inline constexpr ResponseCodeDef kAccessRestricted{
    16, ModeError, "Access restricted|fr|Accès limité|de|Zugriff eingeschr|kt|siyouseigennsareteimasu"};

// The member commands report these two as notes, not as errors.
inline constexpr ResponseCodeDef kOptionNotAvailable{2, Success, "Option not available|de|Option nicht verfuegbar"};
// Same value and text as kWriteProtected, but typed Success. kOptionNotAvailable above carries
// only a de variant.
inline constexpr ResponseCodeDef kWriteProtectedNote{7, Success, kWriteProtectText};

} // namespace dd::response
