#include "workbench/host_words.h"

namespace wb {

namespace {

struct Words {
    Word word;
    std::string_view en, fr, de;
};

constexpr Words kWords[] = {
    {Word::Locked, "locked", "verrouillé", "gesperrt"},
    {Word::Unlocked, "unlocked", "déverrouillé", "entsperrt"},
    {Word::None, "none", "aucun", "keine"},
    {Word::NotApplicable, "not applicable", "sans objet", "nicht zutreffend"},
    {Word::NoValue, "no value ({})", "aucune valeur ({})", "kein Wert ({})"},
    {Word::NotRead, "not read", "non lu", "nicht gelesen"},
    {Word::StatusHeading, "Status", "État", "Status"},
    {Word::StatusInline, "status", "état", "Status"},
    {Word::StatusOk, "ok", "ok", "ok"},
    {Word::DeviceAtAddress, "Device at polling address {}", "Appareil à l'adresse d'interrogation {}",
     "Gerät an Polling-Adresse {}"},
    {Word::TheDevice, "the device ({})", "l'appareil ({})", "das Gerät ({})"},
    {Word::NoDifferences, "No differences", "Aucune différence", "Keine Unterschiede"},
    {Word::OneDiffers, "1 variable differs", "1 variable diffère", "1 Variable unterscheidet sich"},
    {Word::SomeDiffer, "{} variables differ", "{} variables diffèrent", "{} Variablen unterscheiden sich"},
    {Word::CtrlCEnds, "(Ctrl-C ends)", "(Ctrl-C pour finir)", "(Ende mit Strg-C)"},
};

} // namespace

std::string word(Word word, std::string_view language, std::string_view argument) {
    for (const auto& entry : kWords) {
        if (entry.word != word) continue;
        std::string text(language == "fr" ? entry.fr : language == "de" ? entry.de : entry.en);
        if (const auto at = text.find("{}"); at != std::string::npos) text.replace(at, 2, argument);
        return text;
    }
    return {};
}

} // namespace wb
