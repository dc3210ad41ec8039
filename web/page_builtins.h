#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "workbench/builtins/scripted_builtins.h"

namespace web {

// A dialog of a method run, as a page answers it.
struct DialogRequest {
    enum class Kind { Acknowledge, Delay, LocalEntry, DeviceEntry, List };
    Kind kind = Kind::Acknowledge;
    std::string text;                 // in the run's language, %0 filled in
    std::vector<std::string> choices; // a list's options
    std::int32_t seconds = 0;         // a delay's length
    std::string variable;             // the variable a device entry asks for
};

// The builtins service of method runs started from a page: the page answers
// the dialogs (through ask; none cancels), the device answers the sends.
// Everything else works as in a scripted run.
class PageBuiltins final : public wb::ScriptedBuiltins {
public:
    using Ask = std::function<std::optional<wb::ScriptAnswer>(const DialogRequest&)>;

    PageBuiltins(wb::Workbench& bench, Ask ask);

    void setLanguage(std::string language) { language_ = std::move(language); }

    // What the run showed outside its dialogs since last asked.
    std::string takeShown();

protected:
    std::optional<wb::ScriptAnswer> answer(Dialog dialog, const std::vector<std::string>& choices,
                                           std::int32_t seconds) override;

private:
    std::ostringstream shown_;
    Ask ask_;
};

} // namespace web
