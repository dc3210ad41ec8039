/*
 * Builds the hello message sent to a page. It holds the page's fixed words, each a multi-language
 * text reduced to one language by wb::selectLanguage, the list of languages the page may pick, and
 * one device entry carrying the link it is given. The word and language tables are fixed at
 * compile time, so every page gets the same keys and the same language list.
 */
#include "web/page_words.h"

#include <utility>

#include "workbench/language.h"

namespace web {

namespace {

// The page's words, each a multi-language text as the description writes them.
constexpr std::pair<const char*, const char*> kWords[] = {
    {"device", "Device|fr|Appareil|de|Gerät|kt|kiki"},
    {"health", "Health|fr|État|de|Zustand|kt|kenkou"},
    {"identity", "Identity|fr|Identité|de|Identität|kt|sikibetu"},
    {"menus", "Menus|fr|Menus|de|Menüs|kt|menyuu"},
    {"showInvalid", "Show items not valid|fr|Afficher les éléments non valides|de|Ungültige Elemente zeigen"
                    "|kt|muko na koumoku wo hyouji"},
    {"readOnly", "read-only|fr|lecture seule|de|schreibgeschützt|kt|yomitori sen'you"},
    {"notValid", "not valid|fr|non valide|de|ungültig|kt|muko"},
    {"edits", "Staged edits|fr|Modifications en attente|de|Vorgemerkte Änderungen|kt|hozon mae no henkou"},
    {"send", "Send|fr|Envoyer|de|Senden|kt|sousin"},
    {"discard", "Discard|fr|Abandonner|de|Verwerfen|kt|haki"},
    {"run", "Run|fr|Exécuter|de|Ausführen|kt|jikkou"},
    {"abort", "Abort|fr|Interrompre|de|Abbrechen|kt|tyuusi"},
    {"ok", "OK|fr|OK|de|OK|kt|OK"},
    {"cancel", "Cancel|fr|Annuler|de|Abbrechen|kt|torikesi"},
    {"configuration", "Configuration|fr|Configuration|de|Konfiguration|kt|settei"},
    {"upload", "Upload|fr|Lire l'appareil|de|Gerät auslesen|kt|appuroodo"},
    {"save", "Save file|fr|Enregistrer le fichier|de|Datei speichern|kt|fairu hozon"},
    {"open", "Open file|fr|Ouvrir un fichier|de|Datei öffnen|kt|fairu wo hiraku"},
    {"close", "Back to the device|fr|Retour à l'appareil|de|Zurück zum Gerät|kt|kiki ni modoru"},
    {"compare", "Compare with the device|fr|Comparer avec l'appareil|de|Mit dem Gerät vergleichen|kt|kiki to hikaku"},
    {"download", "Download to the device|fr|Écrire dans l'appareil|de|In das Gerät schreiben|kt|daunroodo"},
    {"confirm", "Write these values|fr|Écrire ces valeurs|de|Diese Werte schreiben|kt|kono atai wo kakikomu"},
    {"file", "File|fr|Fichier|de|Datei|kt|fairu"},
    {"label", "Label|fr|Libellé|de|Bezeichnung|kt|meisyou"},
    {"value", "Value|fr|Valeur|de|Wert|kt|atai"},
    {"unit", "Unit|fr|Unité|de|Einheit|kt|tan'i"},
    {"monitor", "Trend|fr|Tendance|de|Verlauf|kt|torendo"},
    {"start", "Resume|fr|Reprendre|de|Fortsetzen|kt|saikai"},
    {"pause", "Pause|fr|Pause|de|Pause|kt|itiji teisi"},
    {"transcript", "Transcript|fr|Journal|de|Protokoll|kt|kiroku"},
    {"busy", "Busy|fr|Occupé|de|Beschäftigt|kt|siyoutyuu"},
    {"language", "Language|fr|Langue|de|Sprache|kt|gengo"},
};

// The languages offered to the page, each as a code and the name shown for it. The codes fr, de
// and kt match the tags inside the kWords texts; en names no tag there, since the first part of
// each text carries no tag.
constexpr std::pair<const char*, const char*> kLanguageNames[] = {
    {"en", "English"}, {"fr", "Français"}, {"de", "Deutsch"}, {"kt", "kt"}};

} // namespace

wb::Json helloMessage(const std::string& language, const std::string& link) {
    wb::Json words = wb::Json::object();
    // Each key of kWords becomes a member of words, holding its text as wb::selectLanguage gives
    // it for the requested language.
    for (const auto& [key, text] : kWords) words[key] = wb::selectLanguage(text, language);
    wb::Json languages = wb::Json::array();
    // Each language becomes an object with its code and name, in the order of kLanguageNames.
    for (const auto& [code, name] : kLanguageNames) languages.push_back({{"code", code}, {"name", name}});
    // The devices array always holds exactly one device, with id "0", the link passed in and a
    // null history; lang echoes the language argument as given.
    return {{"type", "hello"},
            {"server", "ddhost serve"},
            {"lang", language},
            {"languages", languages},
            {"devices", wb::Json::array({{{"id", "0"}, {"link", link}, {"history", nullptr}}})},
            {"words", words}};
}

} // namespace web
