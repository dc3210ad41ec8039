// The in-process component server: the two classes of the server as
// automation objects, their class factories, self-registration and unloading.

#include <atomic>
#include <string>

#include "resources/identity.h"
#include "server.h"
#include "server/dd_data_model.h"
#include "server/kernel_information.h"
#include "win32/com/adapters.h"
#include "win32/com/class_factory.h"
#include "win32/com/text.h"

namespace {

using namespace ddcom;

// Objects the host creates through the host's registered classes.
class RegisteredClasses final : public host::ClassLibrary {
public:
// Each class in DD_HOST_CLASSES gets one New method that goes through the component object model,
// so the object comes from whatever factory the process has registered for that class id.
#define DD_NEW_OBJECT(Class, ClassId) \
    host::Ptr<host::Class> New##Class() override { \
        return create<host::Class>(CLSID_##Class, "new " #Class); \
    }
    DD_HOST_CLASSES(DD_NEW_OBJECT)
#undef DD_NEW_OBJECT

private:
    template <class Class> static host::Ptr<Class> create(REFCLSID id, const char* operation) {
        Owned<tag::Obj<Class>> object;
        const HRESULT result = CoCreateInstance(id, nullptr, CLSCTX_INPROC_SERVER,
                                                __uuidof(Interface<Class>),
                                                reinterpret_cast<void**>(object.out()));
        // A failure is raised under the operation name, such as "new " followed by the class.
        if (FAILED(result)) raise(result, nullptr, IID_NULL, operation);
        return fromCom(tag::Obj<Class>{}, object.get());
    }
};

// A class of the server: answers its default interface, which adds nothing to
// the host's interface it implements, and serves late-bound calls through it.
template <class Object, const IID& defaultInterface>
class ServerClass : public ServantOf<Object> {
public:
    using Served = Object;
    using ServantOf<Object>::ServantOf;

protected:
    // Only the default interface is answered here, with a reference added as QueryInterface
    // requires; every other id returns null.
    void* otherInterface(REFIID iid) override {
        if (iid != defaultInterface) return nullptr;
        this->AddRef();
        return static_cast<Interface<Object>*>(this);
    }
    REFIID dispatchInterface() const override { return defaultInterface; }
};

class KernelInformationObject final
    : public ServerClass<host::KernelInformation, IID__KernelInformation> {
public:
    KernelInformationObject() : ServerClass(std::make_shared<dd::KernelInformation>()) {}
};

class DDDataModelObject final : public ServerClass<host::DDDataModel, IID__DDDataModel> {
public:
    DDDataModelObject() : ServerClass(makeModel()) {}

private:
    // Declared before the model, the class library is constructed first and destroyed last.
    struct Parts {
        RegisteredClasses classes;
        dd::DDDataModel model{classes};
    };
    static host::Ptr<host::DDDataModel> makeModel() {
        auto parts = std::make_shared<Parts>();
        // The aliasing pointer points at the model but owns all of Parts, so the class library
        // lives as long as any holder of the model.
        return host::Ptr<host::DDDataModel>(parts, &parts->model);
    }
};

// The lock count shared by both factories; DllCanUnloadNow reads it.
std::atomic<long> locks{0};

// The factory of each class lives as long as the module.
template <class Object> IClassFactory* factory() {
    // A function-local static: each factory is created once, on the first call, and never
    // released, so its pointer stays valid while the module is loaded.
    static IClassFactory* const instance = new ClassFactory(
        []() -> IDispatch* {
            Interface<typename Object::Served>* object = new Object();
            return object;
        },
        &locks);
    return instance;
}

struct Registered {
    const CLSID& id;
    const char* name;
    IClassFactory* factory;
};
// This one table drives registration, unregistration and DllGetClassObject; building it creates
// both factories.
const Registered kClasses[] = {
    {CLSID_KernelInformation, "KernelInformation", factory<KernelInformationObject>()},
    {CLSID_DDDataModel, "DDDataModel", factory<DDDataModelObject>()},
};
constexpr wchar_t kThreadingModel[] = L"Apartment";

std::wstring text(const GUID& id) {
    wchar_t buffer[40];
    // The braced form of a GUID takes 38 characters plus the terminating null, within the 40
    // given.
    StringFromGUID2(id, buffer, 40);
    return buffer;
}

std::wstring progId(const Registered& c) {
    return toUtf16(std::string(dd::identity::kLibraryName) + "." + c.name);
}

// Writes one default value or named value under HKEY_CLASSES_ROOT.
void writeValue(const std::wstring& key, const wchar_t* name, const std::wstring& value) {
    HKEY handle = nullptr;
    LSTATUS status = RegCreateKeyExW(HKEY_CLASSES_ROOT, key.c_str(), 0, nullptr, 0, KEY_WRITE,
                                     nullptr, &handle, nullptr);
    if (status == ERROR_SUCCESS) {
        status = RegSetValueExW(handle, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                                static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
        RegCloseKey(handle);
    }
    // The thrown HRESULT is caught by registerServer or unregisterServer.
    if (status != ERROR_SUCCESS) throw HRESULT_FROM_WIN32(status);
}

void deleteTree(const std::wstring& key) {
    const LSTATUS status = RegDeleteTreeW(HKEY_CLASSES_ROOT, key.c_str());
    // A key that is already gone is no error, so unregistering twice succeeds.
    if (status != ERROR_SUCCESS && status != ERROR_FILE_NOT_FOUND) throw HRESULT_FROM_WIN32(status);
}

// The first registry failure returns its HRESULT before the type library is touched;
// TYPE_E_REGISTRYACCESS from the type library counts as success.
HRESULT unregisterServer() {
    try {
        for (const auto& c : kClasses) {
            deleteTree(L"CLSID\\" + text(c.id));
            deleteTree(progId(c));
        }
    } catch (HRESULT failure) {
        return failure;
    }
    const HRESULT result =
        UnRegisterTypeLib(LIBID_DDCKQM_H5AC30204, 1, 0, LANG_NEUTRAL, SYS_WIN32);
    return result == TYPE_E_REGISTRYACCESS || SUCCEEDED(result) ? S_OK : result;
}

// For each class, the CLSID key names the module, apartment threading, ProgID, type library and
// version, and the ProgID key points back to the CLSID; any failure undoes all of it.
HRESULT registerServer() {
    std::wstring path = modulePath();
    try {
        for (const auto& c : kClasses) {
            const std::wstring key = L"CLSID\\" + text(c.id);
            writeValue(key, nullptr, progId(c));
            writeValue(key + L"\\InprocServer32", nullptr, path);
            writeValue(key + L"\\InprocServer32", L"ThreadingModel", kThreadingModel);
            writeValue(key + L"\\ProgID", nullptr, progId(c));
            writeValue(key + L"\\TypeLib", nullptr, text(LIBID_DDCKQM_H5AC30204));
            writeValue(key + L"\\Version", nullptr, L"1.0");
            writeValue(progId(c), nullptr, progId(c));
            writeValue(progId(c) + L"\\CLSID", nullptr, text(c.id));
        }
    } catch (HRESULT failure) {
        unregisterServer();
        return SELFREG_E_CLASS;
    }
    ITypeLib* library = nullptr;
    // The type library is loaded from the module's own file; REGKIND_NONE keeps loading from
    // registering, which RegisterTypeLib then does explicitly.
    HRESULT result = LoadTypeLibEx(path.c_str(), REGKIND_NONE, &library);
    if (SUCCEEDED(result)) {
        result = RegisterTypeLib(library, path.data(), nullptr);
        library->Release();
    }
    if (FAILED(result)) {
        unregisterServer();
        return SELFREG_E_TYPELIB;
    }
    return S_OK;
}

} // namespace

STDAPI DllRegisterServer() { return registerServer(); }

STDAPI DllUnregisterServer() { return unregisterServer(); }

STDAPI DllGetClassObject(REFCLSID id, REFIID iid, void** out) {
    // The out pointer is cleared first, so it is null on every failure.
    if (!out) return E_POINTER;
    *out = nullptr;
    for (const auto& c : kClasses)
        if (IsEqualCLSID(id, c.id)) return c.factory->QueryInterface(iid, out);
    return CLASS_E_CLASSNOTAVAILABLE;
}

// The module may unload only when no object is alive and no lock is held.
STDAPI DllCanUnloadNow() { return liveObjects() == 0 && locks == 0 ? S_OK : S_FALSE; }
