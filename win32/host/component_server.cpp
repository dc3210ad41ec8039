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

// The objects the server creates belong to the host whose call is under way.
// Calls nest (a simulated transmitter's own host answers during a method
// run), so the callers form a stack.
std::vector<host::ClassLibrary*> callers;

class CallerScope {
public:
    explicit CallerScope(host::ClassLibrary& classes) { callers.push_back(&classes); }
    ~CallerScope() { callers.pop_back(); }
    CallerScope(const CallerScope&) = delete;
    CallerScope& operator=(const CallerScope&) = delete;
};

host::ClassLibrary& caller(const char* operation) {
    if (callers.empty()) throw host::Error(E_UNEXPECTED, operation, "no call of the host is under way");
    return *callers.back();
}

struct HostClass {
    const CLSID& id;
    IDispatch* (*create)();
};

const HostClass kHostClasses[] = {
#define DD_HOST_CLASS(Class, ClassId) \
    {CLSID_##Class, []() -> IDispatch* { \
         return toCom(tag::Obj<host::Class>{}, caller("new " #Class).New##Class()); \
     }},
    DD_HOST_CLASSES(DD_HOST_CLASS)
#undef DD_HOST_CLASS
};

// The host's classes, registered with the component object model once for
// the process, while any connection to the server lives.
class HostClassRegistration {
public:
    HostClassRegistration() {
        for (const auto& hostClass : kHostClasses) {
            auto* factory = new ClassFactory(hostClass.create);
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

    static std::shared_ptr<HostClassRegistration> shared() {
        static std::weak_ptr<HostClassRegistration> current;
        auto registration = current.lock();
        if (!registration) current = registration = std::make_shared<HostClassRegistration>();
        return registration;
    }

private:
    void revoke() {
        for (DWORD cookie : cookies_) CoRevokeClassObject(cookie);
        cookies_.clear();
    }

    std::vector<DWORD> cookies_;
};

#define DD_ARGUMENT_NAME(Direction, Type, Name) Name
#define DD_CALL_AS_CALLER(Class, Operation, DispId, Kind, Result, ...) \
    ::ddcom::CppResult<DDCOM_TAG(Result)> Operation(DD_MAP_LIST(DDCOM_CPP_PARAMETER, __VA_ARGS__)) \
        override { \
        const CallerScope scope(classes_); \
        return model_->Operation(DD_MAP_LIST(DD_ARGUMENT_NAME, __VA_ARGS__)); \
    }

// The server's data model as one host calls it: during each call the server
// creates its objects from this host's class library.
class DataModelConnection final : public host::DDDataModel {
public:
    explicit DataModelConnection(host::ClassLibrary& classes)
        : classes_(classes), registration_(HostClassRegistration::shared()),
          model_(createByName<host::DDDataModel>("DDDataModel")) {}

    DD_OPERATIONS_DDDataModel(DD_CALL_AS_CALLER)

private:
    host::ClassLibrary& classes_;
    std::shared_ptr<HostClassRegistration> registration_;
    host::Ptr<host::DDDataModel> model_;
};

#undef DD_CALL_AS_CALLER
#undef DD_ARGUMENT_NAME

} // namespace

host::Ptr<host::DDDataModel> connectDataModel(host::ClassLibrary& classes) {
    return std::make_shared<DataModelConnection>(classes);
}

host::Ptr<host::KernelInformation> connectKernelInformation() {
    return createByName<host::KernelInformation>("KernelInformation");
}

} // namespace wb
