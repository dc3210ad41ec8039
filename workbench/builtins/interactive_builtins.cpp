/*
 * Answers a script's dialogs from a text stream. Prompts go to out, and each answer is one line
 * read from in and trimmed. An empty line or the end of input cancels with an empty result. Prompt
 * and error texts carry several languages, and the one given to the constructor is chosen through
 * selectLanguage. Delays pass through a replaceable wait function. Entry dialogs read a whole
 * number, or, for a device entry, a value parsed by the declared type of entryVariable_.
 */
#include "workbench/builtins/interactive_builtins.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <limits>
#include <thread>

#include "workbench/language.h"
#include "workbench/value_input.h"
#include "workbench/workbench.h"

namespace wb {

namespace {

// Each text lists its languages separated by '|', and text() picks one of them by language_.
constexpr const char* kConfirm =
    "Press Enter to continue|fr|Appuyer sur Entrée pour continuer|de|Weiter mit Enter"
    "|kt|.b.Enter.e. de tuzuku";
constexpr const char* kValue =
    "Value (empty line cancels)|fr|Valeur (ligne vide : annuler)|de|Wert (Leerzeile: Abbruch)"
    "|kt|atai (kuugyou de torikesi)";
constexpr const char* kChoice =
    "Choice (empty line cancels)|fr|Choix (ligne vide : annuler)|de|Auswahl (Leerzeile: Abbruch)"
    "|kt|sentaku (kuugyou de torikesi)";
constexpr const char* kWholeNumber =
    "Enter a whole number.|fr|Entrer un nombre entier.|de|Ganze Zahl eingeben."
    "|kt|seisuu wo nyuuryoku site kudasai.";
constexpr const char* kNoSuchChoice =
    "Enter one of the numbers shown.|fr|Entrer l'un des numéros affichés."
    "|de|Eine der angezeigten Nummern eingeben.|kt|hyouji sareta bangou wo nyuuryoku site kudasai.";

// Only spaces, tabs and carriage returns are trimmed, so a line ending in \r\n reads like one
// ending in \n. A line holding nothing else becomes empty and cancels.
std::string trimmed(const std::string& line) {
    const auto first = line.find_first_not_of(" \t\r");
    if (first == std::string::npos) return "";
    return line.substr(first, line.find_last_not_of(" \t\r") - first + 1);
}

// Parses base 10 and refuses anything that is not wholly a number within int32. "12x", "" and
// "3000000000" all give nullopt, while "-7" gives -7.
std::optional<std::int32_t> wholeNumber(const std::string& text) {
    if (text.empty()) return std::nullopt;
    char* end = nullptr;
    // strtoll reports overflow only through errno, so errno is cleared before the call.
    errno = 0;
    const long long n = std::strtoll(text.c_str(), &end, 10);
    if (end != text.c_str() + text.size() || errno == ERANGE ||
        n < std::numeric_limits<std::int32_t>::min() || n > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    return static_cast<std::int32_t>(n);
}

ScriptAnswer answerOf(ScriptAnswer::Kind kind, host::Variant value = {}, std::int32_t choice = 0) {
    ScriptAnswer a;
    a.kind = kind;
    a.value = std::move(value);
    a.choice = choice;
    return a;
}

} // namespace

InteractiveBuiltins::InteractiveBuiltins(Workbench& bench, std::istream& in, std::ostream& out,
                                         std::string language, Wait wait)
    : ScriptedBuiltins(bench, noDevice(), &out, std::move(language)), in_(in), out_(out),
      wait_(std::move(wait)) {
    // When no wait is given, a delay fails at once if input has ended, so a closed input cancels
    // delays just as it cancels prompts. Otherwise it sleeps the given seconds, and not at all for
    // zero or less.
    if (!wait_)
        wait_ = [this](std::int32_t seconds) {
            if (in_.peek() == std::char_traits<char>::eof()) {
                // peek at the end sets eofbit; clearing it lets later reads try again.
                in_.clear();
                return false;
            }
            if (seconds > 0) std::this_thread::sleep_for(std::chrono::seconds(seconds));
            return true;
        };
}

std::string InteractiveBuiltins::text(const char* multiLanguage) const {
    return selectLanguage(multiLanguage, language_);
}

std::optional<std::string> InteractiveBuiltins::readLine(const std::string& prompt) {
    out_ << prompt << ": " << std::flush;
    std::string line;
    if (!std::getline(in_, line)) {
        // Cleared so that a later prompt can read again instead of finding the stream failed.
        in_.clear();
        out_ << "\n"; // the prompt's line ends even when the input does
        return std::nullopt;
    }
    return trimmed(line);
}

std::optional<ScriptAnswer> InteractiveBuiltins::answer(Dialog dialog, const std::vector<std::string>& choices,
                                                        std::int32_t seconds) {
    switch (dialog) {
    case Dialog::Delay:
        out_.flush(); // the message shows while the delay passes
        // A false result from the wait cancels the delay.
        if (!wait_(seconds)) return std::nullopt;
        return answerOf(ScriptAnswer::Kind::Ok);
    case Dialog::Acknowledge:
        if (!readLine(text(kConfirm))) return std::nullopt;
        return answerOf(ScriptAnswer::Kind::Ok);
    case Dialog::List:
        // Numbered as a script numbers them, so that a choice made here can be scripted.
        for (std::size_t i = 0; i < choices.size(); ++i) out_ << "  " << i << ": " << choices[i] << "\n";
        for (;;) {
            const auto line = readLine(text(kChoice));
            // An empty line or no line cancels; an unknown number or a non-number asks again.
            if (!line || line->empty()) return std::nullopt;
            const auto n = wholeNumber(*line);
            // Numbering starts at 0, so with 3 choices only 0, 1 and 2 are taken.
            if (n && *n >= 0 && static_cast<std::size_t>(*n) < choices.size())
                return answerOf(ScriptAnswer::Kind::Choice, {}, *n);
            out_ << text(kNoSuchChoice) << "\n";
        }
    case Dialog::LocalEntry:
    case Dialog::DeviceEntry:
        for (;;) {
            const auto line = readLine(text(kValue));
            if (!line || line->empty()) return std::nullopt;
            if (dialog == Dialog::DeviceEntry) {
                // Read as --set reads it; what the variable cannot hold is asked again.
                const auto type = declaredType(entryVariable_);
                try {
                    auto value = parseValue(*line, type);
                    // misfit gives a reason when the parsed value does not fit the type. The
                    // reason is shown after the variable's name, and the value is asked for again.
                    if (auto why = wb::misfit(type, value)) {
                        out_ << entryVariable_ << " " << *why << "\n";
                        continue;
                    }
                    return answerOf(ScriptAnswer::Kind::Value, std::move(value));
                } catch (const UsageError& e) { // not UTF-8, or a number beyond a double
                    out_ << e.what() << "\n";
                    continue;
                }
            }
            // A local entry takes only whole numbers within int32; anything else is asked for
            // again.
            if (auto n = wholeNumber(*line)) return answerOf(ScriptAnswer::Kind::Value, *n);
            out_ << text(kWholeNumber) << "\n";
        }
    }
    // Reached only for a dialog value that none of the cases handles.
    return std::nullopt;
}

} // namespace wb
