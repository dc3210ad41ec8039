/*
 * Each call makes a new in-process data model over the given class library, or a new kernel
 * information object.
 */
#include "server/dd_data_model.h"
#include "server/kernel_information.h"
#include "workbench/server_connection.h"

namespace wb {

host::Ptr<host::DDDataModel> connectDataModel(host::ClassLibrary& classes) {
    return std::make_shared<dd::DDDataModel>(classes);
}

host::Ptr<host::KernelInformation> connectKernelInformation() {
    return std::make_shared<dd::KernelInformation>();
}

} // namespace wb
