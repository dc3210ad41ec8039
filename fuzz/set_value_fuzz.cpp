// The --set value parser: VAR=VALUE is read exactly by the variable's type,
// or refused with one clear line; what it takes, the variable can hold and
// the host can show. An enumeration's entry may be named by its description.
#include <cmath>
#include <cstdlib>

#include "fuzz/fuzz_input.h"
#include "tools/ddhost/arguments.h"
#include "workbench/enumeration_entry.h"
#include "workbench/export.h"
#include "workbench/value_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::pair<std::string, host::Variant> assignment;
    try {
        assignment = ddhost::parseAssignment(text);
    } catch (const wb::UsageError& e) {
        fuzz::checkMessage(e.what());
        return 0;
    }
    const auto& [name, value] = assignment;
    const std::string written = text.substr(text.find('=') + 1);
    (void)wb::valueJson(value).dump(); // throws for text that is not UTF-8
    const auto type = wb::declaredType(name);
    fuzz::check(!wb::misfit(type, value), "a value taken does not fit its variable");
    if (value.isNumber()) {
        // Exactly the number written, as the C library reads it, or the value
        // of the entry whose description was written ("hpa" for 'hPa').
        char* end = nullptr;
        const double exact = std::strtod(written.c_str(), &end);
        const bool readAsNumber = end != written.c_str() && std::isfinite(exact) && value.toNumber() == exact;
        const auto entry = wb::declaredEnumerationEntry(name, written, "en");
        fuzz::check(readAsNumber || (entry && value.toNumber() == *entry), "a number was read inexactly");
    } else if (const auto* taken = value.get<std::string>()) {
        fuzz::check(*taken == written, "a text was taken changed");
    } else {
        fuzz::check(value.isEmpty() && written.empty(), "only nothing is the empty value");
    }
    return 0;
}
