#include "tools/ddhost/connection.h"
#include "workbench/device_work/config_diff.h"
#include "workbench/device_work/configuration.h"

namespace ddhost {

int diffCommand(const Options& options, std::ostream& out) {
    wb::Workbench names;
    names.declareAll();
    const auto left = wb::readConfiguration(names, options.arguments.at(0));
    wb::Configuration right;
    std::string rightName;
    if (options.arguments.size() > 1) {
        right = wb::readConfiguration(names, options.arguments[1]);
        rightName = options.arguments[1];
    } else {
        Connection connection(options, options.liveDevice, out);
        connection.connect();
        right = wb::configurationOf(connection.session(), connection.session().readAll(), options.liveDevice.device);
        rightName = "the device (" + options.liveDevice.device + ")";
    }
    out << "--- " << options.arguments[0] << " (" << left.time << ")\n";
    out << "+++ " << rightName << " (" << right.time << ")\n";
    const auto differences = wb::compareConfigurations(left, right, options.language);
    for (const auto& d : differences)
        out << d.label << " (" << d.variable << "): " << d.left << " -> " << d.right << "\n";
    const auto count = differences.size();
    out << (count == 0   ? std::string("No differences")
            : count == 1 ? std::string("1 variable differs")
                         : std::to_string(count) + " variables differ")
        << "\n";
    return differences.empty() ? 0 : 1;
}

} // namespace ddhost
