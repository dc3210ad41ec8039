// com_check: the automation layer's conversions and its one error mapping,
// each way, on this platform. Prints every failed check; exit status: their
// number.

#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/references.h"
#include "win32/com/adapters.h"
#include "win32/com/text.h"
#include "win32/tests/checks.h"

namespace {

// One counter for every check of this program; main returns its summary, which is the number of
// failed checks.
Checks check;

// Every byte string comes back unchanged; UTF-8 crosses as its UTF-16.
void checkTexts() {
    // Each pair is a byte string and the UTF-16 it must become. The last two rows hold bytes that
    // form no complete UTF-8 sequence. The expected text shows each such byte b as the lone code
    // unit 0xDC00 + b, so 0xE2 becomes 0xDCE2, and this is what lets the round trip give the same
    // bytes back. The row with an embedded zero is built with explicit lengths so that the zero is
    // kept.
    const std::vector<std::pair<std::string, std::wstring>> texts = {
        {"", L""},
        {"manu_mode", L"manu_mode"},
        {"Ma\xC3\x9F|de|\xC3\x84nderung", L"Ma\u00DF|de|\u00C4nderung"},
        {"\xE2\x82\xAC \xF0\x9F\x92\xA7", L"\u20AC \U0001F4A7"},
        {std::string("a\0b", 3), std::wstring(L"a\0b", 3)},
        {"cut \xE2\x82", L"cut \xDCE2\xDC82"},
        {"\xFF\xFE \xC0\xAF \xED\xA0\x80", L"\xDCFF\xDCFE \xDCC0\xDCAF \xDCED\xDCA0\xDC80"},
    };
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const auto& [utf8, utf16] = texts[i];
        check(ddcom::toUtf16(utf8) == utf16, "text " + std::to_string(i) + " as UTF-16");
        // The round trip is checked for every row, the invalid ones included.
        check(ddcom::toUtf8(ddcom::toUtf16(utf8)) == utf8, "text " + std::to_string(i) + " back");
    }
}

void checkVariants() {
    // One value of each kind the conversion handles, among them the smallest 32-bit integer and
    // both truth values, each expected to come back equal.
    const std::vector<host::Variant> values = {
        host::Variant(), host::Variant(std::uint8_t{200}), host::Variant(std::int16_t{-7}),
        host::Variant(std::int32_t{-2147483647 - 1}), host::Variant(2.5), host::Variant("\xC3\x84"),
        host::Variant(true), host::Variant(false)};
    for (std::size_t i = 0; i < values.size(); ++i) {
        VARIANT com = ddcom::toCom(ddcom::tag::Var{}, values[i]);
        check(ddcom::fromCom(ddcom::tag::Var{}, com) == values[i], "variant " + std::to_string(i));
        // toCom gives a VARIANT that the caller owns; VariantClear frees what it holds, such as a
        // string.
        VariantClear(&com);
    }
    // A VT_DATE variant with no value set. fromCom is expected to refuse it with a host::Error
    // whose number is DISP_E_TYPEMISMATCH, rather than convert it.
    VARIANT date;
    VariantInit(&date);
    V_VT(&date) = VT_DATE;
    bool refused = false;
    try {
        ddcom::fromCom(ddcom::tag::Var{}, date);
    } catch (const host::Error& error) {
        refused = error.number() == DISP_E_TYPEMISMATCH;
    }
    check(refused, "a variant of another type is a type mismatch");
}

// A trace sink whose one operation fails as the portable core fails.
class FailingSink final : public host::TraceSink {
public:
    // Throws on every call, so each Write through the served interface must fail with this number,
    // source and description.
    void Write(const std::string& text) override {
        throw host::Error(dd::kObjectNotSet, "TraceSink.Write", "Object variable not set: " + text);
    }
};

void checkErrors() {
    ITraceSink* served = ddcom::toCom(ddcom::tag::Obj<host::TraceSink>{},
                                      host::Ptr<host::TraceSink>(std::make_shared<FailingSink>()));
    // The failure result with its error information.
    BSTR text = SysAllocString(L"x");
    // The COM call returns an HRESULT instead of throwing. For an error numbered
    // dd::kObjectNotSet, the test expects 0x800A005B.
    const HRESULT result = served->Write(text);
    SysFreeString(text);
    check(result == static_cast<HRESULT>(0x800A005B), "the error's number is the failure result");
    IErrorInfo* info = nullptr;
    BSTR source = nullptr;
    BSTR description = nullptr;
    // GetErrorInfo hands over the thread's error information, so it is read right after the failed
    // call. When there is none, both texts stay null and the two checks below fail.
    if (GetErrorInfo(0, &info) == S_OK && info) {
        info->GetSource(&source);
        info->GetDescription(&description);
        info->Release();
    }
    check(source && std::wstring(source) == L"TraceSink.Write", "error information: the source");
    check(description && std::wstring(description) == L"Object variable not set: x",
          "error information: the description");
    SysFreeString(source);
    SysFreeString(description);

    // And back: the caller's side raises the same error.
    ddcom::ProxyOf<host::TraceSink> proxy(served);
    bool same = false;
    try {
        proxy.Write("y");
    } catch (const host::Error& error) {
        same = error.number() == dd::kObjectNotSet && error.source() == "TraceSink.Write" &&
               error.description() == "Object variable not set: y";
    }
    check(same, "a failed call raises the error of the other side");
    served->Release();
}

// A failure of this side that is no host error (the user's bad input)
// crosses as a general failure and comes back as the exception it was.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class RefusingSink final : public host::TraceSink {
public:
    void Write(const std::string&) override { throw UsageError("bad input"); }
};

void checkOwnFailures() {
    ITraceSink* served = ddcom::toCom(ddcom::tag::Obj<host::TraceSink>{},
                                      host::Ptr<host::TraceSink>(std::make_shared<RefusingSink>()));
    ddcom::ProxyOf<host::TraceSink> proxy(served);
    bool same = false;
    try {
        // Through the proxy, the exception is expected back with its own type and message, not as
        // a host::Error; any other exception leaves same false.
        proxy.Write("y");
    } catch (const UsageError& error) {
        same = std::string(error.what()) == "bad input";
    } catch (...) {
    }
    check(same, "a failure of this side comes back as itself");
    BSTR text = SysAllocString(L"z");
    // Called directly, the interface reports only E_FAIL for the same throw.
    check(served->Write(text) == E_FAIL, "it crosses as a general failure");
    SysFreeString(text);
    served->Release();
}

// Objects of this side cross back as themselves.
void checkIdentity() {
    auto sink = std::make_shared<FailingSink>();
    ITraceSink* served = ddcom::toCom(ddcom::tag::Obj<host::TraceSink>{},
                                      host::Ptr<host::TraceSink>(sink));
    // fromCom must unwrap an interface that this side served to the same C++ object, not wrap it
    // in a new proxy.
    check(ddcom::fromCom(ddcom::tag::Obj<host::TraceSink>{}, served).get() == sink.get(),
          "an object served here comes back as itself");
    IUnknown* unknown = nullptr;
    // The served sink must refuse an interface it does not implement.
    check(served->QueryInterface(__uuidof(IItemRef), reinterpret_cast<void**>(&unknown)) ==
              E_NOINTERFACE,
          "no interface of another class");
    served->Release();
    check(ddcom::fromCom(ddcom::tag::Obj<host::TraceSink>{}, nullptr) == nullptr, "null stays null");
}

} // namespace

int main() {
    // The conversions and the error information use COM, so the thread first joins a
    // single-threaded apartment.
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    checkTexts();
    checkVariants();
    checkErrors();
    checkOwnFailures();
    checkIdentity();
    CoUninitialize();
    return check.summary();
}
