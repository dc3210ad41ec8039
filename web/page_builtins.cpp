/*
 * Collects the text a method run shows and turns each of its dialogs into a DialogRequest carrying
 * that text, handed to the ask callback.
 */
#include "web/page_builtins.h"

namespace web {

PageBuiltins::PageBuiltins(wb::Workbench& bench, Ask ask)
    : ScriptedBuiltins(bench, wb::noDevice(), &shown_), ask_(std::move(ask)) {}

std::string PageBuiltins::takeShown() {
    auto text = shown_.str();
    // Clearing the buffer makes each call return only what was shown since the previous call;
    // trailing newlines are dropped so the dialog text does not end in blank lines.
    shown_.str("");
    while (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
}

std::optional<wb::ScriptAnswer> PageBuiltins::answer(Dialog dialog, const std::vector<std::string>& choices,
                                                     std::int32_t seconds) {
    DialogRequest request;
    switch (dialog) {
    case Dialog::Acknowledge: request.kind = DialogRequest::Kind::Acknowledge; break;
    case Dialog::Delay: request.kind = DialogRequest::Kind::Delay; break;
    case Dialog::LocalEntry: request.kind = DialogRequest::Kind::LocalEntry; break;
    case Dialog::DeviceEntry: request.kind = DialogRequest::Kind::DeviceEntry; break;
    case Dialog::List: request.kind = DialogRequest::Kind::List; break;
    }
    request.text = takeShown(); // the dialog's own text, shown just before it asks
    request.choices = choices;
    request.seconds = seconds;
    // Only a device entry names the variable it asks for; other kinds leave it empty.
    if (dialog == Dialog::DeviceEntry) request.variable = entryVariable_;
    return ask_(request);
}

} // namespace web
