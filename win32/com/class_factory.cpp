/*
 * Implements a COM class factory: references are counted with interlocked operations and the
 * factory deletes itself at zero. Only IUnknown and IClassFactory are answered. Objects come from
 * the stored function, and server locks are counted where a counter was given.
 */
#include "win32/com/class_factory.h"

#include "win32/com/errors.h"

namespace ddcom {

HRESULT STDMETHODCALLTYPE ClassFactory::QueryInterface(REFIID iid, void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (iid != IID_IUnknown && iid != IID_IClassFactory) return E_NOINTERFACE;
    *out = static_cast<IClassFactory*>(this);
    AddRef();
    return S_OK;
}

ULONG STDMETHODCALLTYPE ClassFactory::AddRef() { return InterlockedIncrement(&references_); }

ULONG STDMETHODCALLTYPE ClassFactory::Release() {
    const ULONG left = InterlockedDecrement(&references_);
    if (left == 0) delete this;
    return left;
}

HRESULT STDMETHODCALLTYPE ClassFactory::CreateInstance(IUnknown* outer, REFIID iid, void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    try {
        IDispatch* object = create_();
        // create_ gives a new reference and QueryInterface adds the caller's; the Release drops
        // the first, so the object is freed when the query fails.
        const HRESULT result = object->QueryInterface(iid, out);
        object->Release();
        return result;
    } catch (...) {
        // Exceptions cannot cross COM, so they become an HRESULT.
        return currentExceptionResult();
    }
}

HRESULT STDMETHODCALLTYPE ClassFactory::LockServer(BOOL lock) {
    // Without a counter, LockServer only returns S_OK.
    if (locks_) lock ? ++*locks_ : --*locks_;
    return S_OK;
}

} // namespace ddcom
