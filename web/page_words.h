#pragma once

#include <string>

#include "workbench/export.h"

namespace web {

// The hello message: the server, the languages, the devices and the page's
// own fixed words (captions, headings) in the language.
wb::Json helloMessage(const std::string& language, const std::string& link);

} // namespace web
