/*
 * Looks up the host's own words in a fixed table of English, French and German texts, choosing a
 * column by language code and filling a "{}" placeholder with the caller's argument. kWords holds
 * one row per Word, and word() scans it from the top, so a Word with no row yields an empty
 * string.
 */
#include "workbench/host_words.h"

namespace wb {

namespace {

// One row of the table: a Word and its three texts, each of which may hold one "{}" placeholder.
struct Words {
    Word word;
    std::string_view en, fr, de;
};

// word() returns at the first row that matches, so a second row for the same Word would never be
// reached.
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
    {Word::Label, "Label", "Libellé", "Bezeichnung"},
    {Word::Help, "Help", "Aide", "Hilfe"},
    {Word::Unit, "Unit", "Unité", "Einheit"},
    {Word::ClassBits, "Class bits", "Bits classe", "Klassenbits"},
    {Word::Type, "Type", "Type", "Typ"},
    {Word::Range, "Range", "Plage", "Bereich"},
    {Word::Formats, "Formats", "Formats", "Formate"},
    {Word::DisplayFormat, "display", "affichage", "Anzeige"},
    {Word::EditFormat, "edit", "saisie", "Eingabe"},
    {Word::Highest, "Highest", "Maximum", "Höchstwert"},
    {Word::HighestBit, "Highest bit", "Bit maximal", "Höchstes Bit"},
    {Word::Entries, "Entries", "Entrées", "Einträge"},
    {Word::Bits, "Bits", "Bits", "Bits"},
    {Word::Indexes, "Indexes", "Index", "Indizes"},
    {Word::Handling, "Handling", "Accès", "Zugriff"},
    {Word::Validity, "Validity", "Validité", "Gültigkeit"},
    {Word::Actions, "Actions", "Actions", "Aktionen"},
    {Word::ReadAndWrite, "read and write", "lecture et écriture", "Lesen und Schreiben"},
    {Word::ReadOnly, "read only", "lecture seule", "nur Lesen"},
    {Word::WriteOnly, "write only", "écriture seule", "nur Schreiben"},
    {Word::NoneListed, "(none)", "(aucun)", "(keine)"},
    {Word::AsTheHostHasIt, "as the host has it", "comme l'hôte l'a", "wie der Host es hat"},
    {Word::Valid, "valid", "valide", "gültig"},
    {Word::NotValid, "not valid", "non valide", "ungültig"},
    {Word::ReadOnlyMark, "[read-only]", "[lecture seule]", "[nur lesbar]"},
    {Word::NotValidMark, "[not valid]", "[non valide]", "[ungültig]"},
};

} // namespace

std::string word(Word word, std::string_view language, std::string_view argument) {
    for (const auto& entry : kWords) {
        if (entry.word != word) continue;
        // Only the exact codes "fr" and "de" choose a column; every other code, including "en",
        // "kt" and "FR", reads English.
        std::string text(language == "fr" ? entry.fr : language == "de" ? entry.de : entry.en);
        // Only the first "{}" is replaced, and a word without one ignores the argument:
        // word(Word::SomeDiffer, "fr", "3") gives "3 variables diffèrent", while
        // word(Word::Locked, "de", "3") gives "gesperrt".
        if (const auto at = text.find("{}"); at != std::string::npos) text.replace(at, 2, argument);
        return text;
    }
    // Reached only for a Word that has no row in kWords.
    return {};
}

} // namespace wb
