/*
 * Turns a host::Error or any exception into a failure HRESULT with COM error information where
 * this side serves a call. Where this side makes a call, it turns the failed call's HRESULT and
 * error information back into a host::Error. A thread-local record keeps the last std::exception
 * that left as a general failure, so that raise can rethrow that same exception when the matching
 * error comes back through the other side. raise clears the record each time it runs.
 */
#include "win32/com/errors.h"

#include <exception>
#include <new>
#include <optional>

#include "win32/com/text.h"

namespace ddcom {

namespace {

// Takes the string: converts and frees it.
std::string takeText(BSTR text) {
    // A null BSTR, left by a getter that gave nothing, converts to empty text, and SysFreeString
    // ignores it.
    std::string result = toUtf8(std::wstring_view(text, SysStringLen(text)));
    SysFreeString(text);
    return result;
}

std::string systemMessage(HRESULT result) {
    wchar_t* message = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, static_cast<DWORD>(result), 0, reinterpret_cast<wchar_t*>(&message), 0, nullptr);
    // length counts the wide characters FormatMessageW wrote; it is 0, with a null buffer, when
    // the system has no message.
    std::wstring text(message ? message : L"", length);
    LocalFree(message);
    while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' '))
        text.pop_back();
    if (!text.empty()) return toUtf8(text);
    wchar_t number[16];
    // With no system text the number itself becomes the message: 0xA0000001 reads "failure
    // 0xA0000001".
    swprintf(number, 16, L"0x%08lX", static_cast<unsigned long>(result));
    return "failure " + toUtf8(number);
}

// A failure of this side other than the contract's error, on its way out.
struct Outgoing {
    std::exception_ptr exception;
    host::Error error;
};
thread_local std::optional<Outgoing> outgoing;

bool sameError(const host::Error& a, const host::Error& b) {
    return a.number() == b.number() && a.source() == b.source() &&
           a.description() == b.description();
}

bool offersErrorInfo(IUnknown* object, REFIID iid) {
    ISupportErrorInfo* support = nullptr;
    if (!object || FAILED(object->QueryInterface(IID_ISupportErrorInfo,
                                                 reinterpret_cast<void**>(&support))))
        return false;
    const bool offered = support->InterfaceSupportsErrorInfo(iid) == S_OK;
    support->Release();
    return offered;
}

} // namespace

HRESULT toResult(const host::Error& error) {
    // A failure result must be negative, so a zero or positive number, which would read as
    // success, becomes E_FAIL.
    const HRESULT result = error.number() < 0 ? static_cast<HRESULT>(error.number()) : E_FAIL;
    ICreateErrorInfo* create = nullptr;
    if (SUCCEEDED(CreateErrorInfo(&create))) {
        // The temporary wide string lives until the end of the statement, so its pointer stays
        // valid through the call.
        create->SetSource(const_cast<LPOLESTR>(toUtf16(error.source()).c_str()));
        create->SetDescription(const_cast<LPOLESTR>(toUtf16(error.description()).c_str()));
        IErrorInfo* info = nullptr;
        if (SUCCEEDED(create->QueryInterface(IID_IErrorInfo, reinterpret_cast<void**>(&info)))) {
            // Sets this as the thread's error information, for the caller to read with
            // GetErrorInfo.
            SetErrorInfo(0, info);
            info->Release();
        }
        create->Release();
    }
    return result;
}

HRESULT currentExceptionResult() noexcept {
    try {
        // Must run inside a catch block; rethrowing the current exception sorts it by type.
        throw;
    } catch (const host::Error& error) {
        return toResult(error);
    } catch (const std::bad_alloc&) {
        // Goes out without error information.
        return E_OUTOFMEMORY;
    } catch (const std::exception& failure) {
        host::Error error(E_FAIL, "", failure.what());
        // Recorded so that raise can give this exception back unchanged if its error returns
        // through the other side.
        outgoing = Outgoing{std::current_exception(), error};
        return toResult(error);
    } catch (...) {
        return E_UNEXPECTED;
    }
}

host::Error toError(HRESULT result, IUnknown* object, REFIID iid, std::string_view operation) {
    IErrorInfo* info = nullptr;
    // Thread error information is used only when the object says it supplies it for this
    // interface; GetErrorInfo gives S_FALSE when there is none.
    if (offersErrorInfo(object, iid) && GetErrorInfo(0, &info) == S_OK && info) {
        BSTR source = nullptr;
        BSTR description = nullptr;
        info->GetSource(&source);
        info->GetDescription(&description);
        info->Release();
        return host::Error(result, takeText(source), takeText(description));
    }
    return host::Error(result, std::string(operation), systemMessage(result));
}

void raise(HRESULT result, IUnknown* object, REFIID iid, std::string_view operation) {
    host::Error error = toError(result, object, iid, operation);
    std::optional<Outgoing> back;
    // Swapping clears the record, so it matches at most once and never a later, unrelated error.
    back.swap(outgoing);
    if (back && sameError(back->error, error)) std::rethrow_exception(back->exception);
    throw error;
}

} // namespace ddcom
