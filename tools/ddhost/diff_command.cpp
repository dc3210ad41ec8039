/*
 * Compares the configuration read from the first argument with a second one: another argument's,
 * or the live device's read through a Connection. Prints diff-style header lines with each side's
 * time, then one line per difference and a count sentence. The exit code is 1 when anything
 * differs and 0 otherwise.
 */
#include "tools/ddhost/connection.h"
#include "workbench/device_work/config_diff.h"
#include "workbench/device_work/configuration.h"
#include "workbench/host_words.h"

namespace ddhost {

int diffCommand(const Options& options, std::ostream& out) {
    wb::Workbench names;
    names.declareAll();
    const auto left = readConfigurationArgument(names, options.arguments.at(0), options);
    wb::Configuration right;
    std::string rightName;
    if (options.arguments.size() > 1) {
        right = readConfigurationArgument(names, options.arguments[1], options);
        rightName = options.arguments[1];
    } else {
        Connection connection(options, options.liveDevice, out);
        connection.connect();
        // Reads every value from the connected device, so the right side is the device as it
        // stands now.
        right = wb::configurationOf(connection.session(), connection.session().readAll(), options.liveDevice.device);
        rightName = wb::word(wb::Word::TheDevice, options.language, options.liveDevice.device);
    }
    out << "--- " << options.arguments[0] << " (" << left.time << ")\n";
    out << "+++ " << rightName << " (" << right.time << ")\n";
    const auto differences = wb::compareConfigurations(left, right, options.language);
    for (const auto& d : differences) {
        std::string variables = d.variable;
        // Variables that share this difference follow the first, e.g. "a, b, c".
        for (const auto& alike : d.alike) variables += ", " + alike;
        out << d.label << " (" << variables << "): " << d.left << " -> " << d.right << "\n";
    }
    const auto count = differences.size();
    out << (count == 0   ? wb::word(wb::Word::NoDifferences, options.language)
            : count == 1 ? wb::word(wb::Word::OneDiffers, options.language)
                         : wb::word(wb::Word::SomeDiffer, options.language, std::to_string(count)))
        << "\n";
    return differences.empty() ? 0 : 1;
}

} // namespace ddhost
