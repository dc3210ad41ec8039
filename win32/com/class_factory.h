#pragma once

#include <windows.h>
#include <objbase.h>

#include <atomic>
#include <functional>

namespace ddcom {

// A class factory that makes each object with the function given (a new
// reference); it does not aggregate. Locks count in the counter given, where
// the module has one.
class ClassFactory final : public IClassFactory {
public:
    using Create = std::function<IDispatch*()>;
    explicit ClassFactory(Create create, std::atomic<long>* locks = nullptr)
        : create_(std::move(create)), locks_(locks) {}

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;
    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID iid, void** out) override;
    HRESULT STDMETHODCALLTYPE LockServer(BOOL lock) override;

private:
    Create create_;
    std::atomic<long>* locks_;
    LONG references_ = 1;
};

} // namespace ddcom
