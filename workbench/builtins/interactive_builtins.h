#pragma once

#include <cstdint>
#include <functional>
#include <istream>
#include <ostream>
#include <string>

#include "workbench/builtins/scripted_builtins.h"

namespace wb {

// The builtins service of a method run at a terminal: a person answers the
// dialogs and no device is connected (every send goes unanswered).
// Everything else (values, pending assignments, masks, the abort list, the
// transcript) works as in the scripted service.
//
// Dialogs show their text in the user's language, %0 showing the value of the
// item the dialog names. An entry or a list choice (numbered from 0, as in a
// script) is typed on one line; an empty line or the end of input cancels,
// and a malformed answer is asked again. An Acknowledge is confirmed with Enter and cancelled
// by the end of input. DelayWithMessage shows its message and waits; the end
// of input cancels it too. A read that fails (the end of input, or an
// interrupt that ended it) cancels its dialog and the next one reads anew.
class InteractiveBuiltins final : public ScriptedBuiltins {
public:
    // Lets a delay pass; false when the person cancelled it first.
    using Wait = std::function<bool(std::int32_t seconds)>;

    // wait: how a delay passes; by default it is cancelled where the input
    // has ended, and otherwise the thread sleeps that long.
    InteractiveBuiltins(Workbench& bench, std::istream& in, std::ostream& out,
                        std::string language = "en", Wait wait = {});

protected:
    std::optional<ScriptAnswer> answer(Dialog dialog, const std::vector<std::string>& choices,
                                       std::int32_t seconds) override;

private:
    // The next line, or none at the end of input.
    std::optional<std::string> readLine(const std::string& prompt);
    std::string text(const char* multiLanguage) const;

    std::istream& in_;
    std::ostream& out_;
    Wait wait_;
};

} // namespace wb
