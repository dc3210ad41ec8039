// The server as a Windows host reaches it: both classes created by their
// programmatic names, and the host's classes registered for the server to
// create its objects from.

#include <string>
#include <vector>

#include "resources/identity.h"
#include "win32/com/adapters.h"
#include "win32/com/class_factory.h"
#include "win32/com/text.h"
#include "workbench/server_connection.h"

namespace wb {

namespace {

using namespace ddcom;

template <class Class> host::Ptr<Class> createByName(const char* className) {
    const std::string progId = std::string(dd::identity::kLibraryName) + "." + className;
    CLSID id;
    HRESULT result = CLSIDFromProgID(toUtf16(progId).c_str(), &id);
    if (FAILED(result))
        throw host::Error(result, progId, "the server is not registered (regsvr32 " +
                                              std::string(dd::identity::kServerFileName) + ")");
    Owned<tag::Obj<Class>> object;
    result = CoCreateInstance(id, nullptr, CLSCTX_INPROC_SERVER, __uuidof(Interface<Class>),
                              reinterpret_cast<void**>(object.out()));
    if (FAILED(result)) raise(result, nullptr, IID_NULL, progId);
    return fromCom(tag::Obj<Class>{}, object.get());
}

struct HostClass {
    const CLSID& id;
    IDispatch* (*create)(host::ClassLibrary&);
};

const HostClass kHostClasses[] = {
#define DD_HOST_CLASS(Class, ClassId) \
    {CLSID_##Class, [](host::ClassLibrary& classes) -> IDispatch* { \
         return toCom(tag::Obj<host::Class>{}, classes.New##Class()); \
     }},
    DD_HOST_CLASSES(DD_HOST_CLASS)
#undef DD_HOST_CLASS
};

// The host's classes, registered with the component object model for as long
// as it lives.
class HostClassRegistration {
public:
    explicit HostClassRegistration(host::ClassLibrary& classes) {
        for (const auto& hostClass : kHostClasses) {
            auto* factory = new ClassFactory([&classes, create = hostClass.create] { return create(classes); });
            DWORD cookie = 0;
            const HRESULT result = CoRegisterClassObject(hostClass.id, factory, CLSCTX_INPROC_SERVER,
                                                         REGCLS_MULTIPLEUSE, &cookie);
            factory->Release();
            if (FAILED(result)) {
                revoke();
                raise(result, nullptr, IID_NULL, "host classes");
            }
            cookies_.push_back(cookie);
        }
    }
    ~HostClassRegistration() { revoke(); }
    HostClassRegistration(const HostClassRegistration&) = delete;
    HostClassRegistration& operator=(const HostClassRegistration&) = delete;

private:
    void revoke() {
        for (DWORD cookie : cookies_) CoRevokeClassObject(cookie);
        cookies_.clear();
    }

    std::vector<DWORD> cookies_;
};

struct DataModelConnection {
    explicit DataModelConnection(host::ClassLibrary& classes)
        : registration(classes), model(createByName<host::DDDataModel>("DDDataModel")) {}
    HostClassRegistration registration;
    host::Ptr<host::DDDataModel> model;
};

} // namespace

host::Ptr<host::DDDataModel> connectDataModel(host::ClassLibrary& classes) {
    auto connection = std::make_shared<DataModelConnection>(classes);
    return host::Ptr<host::DDDataModel>(connection, connection->model.get());
}

host::Ptr<host::KernelInformation> connectKernelInformation() {
    return createByName<host::KernelInformation>("KernelInformation");
}

} // namespace wb
