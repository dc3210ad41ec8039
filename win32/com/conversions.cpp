/*
 * Converts each contract value between its C++ form and its automation form, with one toCom and
 * one fromCom overload per tag from types.h. toCom builds a new automation value that the caller
 * then owns and frees with release. fromCom only reads a value and leaves it with its owner. A
 * value of an unexpected automation type raises a host error with DISP_E_TYPEMISMATCH, and a
 * failed allocation raises std::bad_alloc. Pictures go out through the module's icon resources and
 * come in through a readback of the icon's colour bitmap.
 */
#include <cstring>

#include "win32/com/module.h"
#include "win32/com/text.h"
#include "win32/com/types.h"

namespace ddcom {

namespace {

// Raises a type mismatch with an empty source; what names the expected kind, as in "value of
// another type than a picture".
[[noreturn]] void mismatch(const char* what) {
    throw host::Error(DISP_E_TYPEMISMATCH, "", std::string("value of another type than ") + what);
}

} // namespace

BSTR toCom(tag::Text, const std::string& value) {
    const std::wstring text = toUtf16(value);
    // The length-counted allocation keeps embedded null characters, and toUtf16 has already turned
    // bytes that are not UTF-8 into escape units, so the whole std::string crosses.
    BSTR result = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    if (!result) throw std::bad_alloc();
    return result;
}

std::string fromCom(tag::Text, BSTR value) {
    // SysStringLen gives 0 for a null BSTR, so a null text reads as the empty string.
    return toUtf8(std::wstring_view(value, SysStringLen(value)));
}

LONG toCom(tag::Int32, std::int32_t value) { return value; }
std::int32_t fromCom(tag::Int32, LONG value) { return value; }
SHORT toCom(tag::Int16, std::int16_t value) { return value; }
std::int16_t fromCom(tag::Int16, SHORT value) { return value; }
BYTE toCom(tag::Byte, std::uint8_t value) { return value; }
std::uint8_t fromCom(tag::Byte, BYTE value) { return value; }
// VARIANT_TRUE is -1, not 1; on the way back any nonzero value counts as true, so a 1 from the
// other side still reads as true.
VARIANT_BOOL toCom(tag::Bool, bool value) { return value ? VARIANT_TRUE : VARIANT_FALSE; }
bool fromCom(tag::Bool, VARIANT_BOOL value) { return value != VARIANT_FALSE; }
DOUBLE toCom(tag::Double, double value) { return value; }
double fromCom(tag::Double, DOUBLE value) { return value; }

VARIANT toCom(tag::Var, const host::Variant& value) {
    VARIANT result;
    VariantInit(&result);
    switch (value.kind()) {
    case host::VariantKind::Empty: break;
    case host::VariantKind::UInt8: V_VT(&result) = VT_UI1, V_UI1(&result) = *value.get<std::uint8_t>(); break;
    case host::VariantKind::Int16: V_VT(&result) = VT_I2, V_I2(&result) = *value.get<std::int16_t>(); break;
    case host::VariantKind::Int32: V_VT(&result) = VT_I4, V_I4(&result) = *value.get<std::int32_t>(); break;
    case host::VariantKind::Double: V_VT(&result) = VT_R8, V_R8(&result) = *value.get<double>(); break;
    case host::VariantKind::Text:
        // The string is stored before the type is set, so if toCom throws bad_alloc the variant
        // never claims a BSTR it does not hold.
        V_BSTR(&result) = toCom(tag::Text{}, *value.get<std::string>());
        V_VT(&result) = VT_BSTR;
        break;
    case host::VariantKind::Bool: V_VT(&result) = VT_BOOL, V_BOOL(&result) = toCom(tag::Bool{}, *value.get<bool>()); break;
    }
    return result;
}

host::Variant fromCom(tag::Var, const VARIANT& value) {
    switch (V_VT(&value)) {
    case VT_EMPTY: return {};
    case VT_UI1: return V_UI1(&value);
    // The casts pick the host::Variant kind, so VT_I2 stays Int16 and VT_I4 becomes Int32 rather
    // than the LONG type.
    case VT_I2: return static_cast<std::int16_t>(V_I2(&value));
    case VT_I4: return static_cast<std::int32_t>(V_I4(&value));
    case VT_R8: return V_R8(&value);
    case VT_BSTR: return fromCom(tag::Text{}, V_BSTR(&value));
    case VT_BOOL: return fromCom(tag::Bool{}, V_BOOL(&value));
    // Any other type, including VT_NULL, by-reference and array variants, is refused.
    default: mismatch("a variable's value");
    }
}

SAFEARRAY* toCom(tag::Ids, const host::ItemIds& value) {
    // Lower bound 0 and one VT_I4 element per identifier; the copy below treats the list's storage
    // as 32-bit integers.
    SAFEARRAY* result = SafeArrayCreateVector(VT_I4, 0, static_cast<ULONG>(value.size()));
    if (!result) throw std::bad_alloc();
    void* data = nullptr;
    SafeArrayAccessData(result, &data);
    // An empty list skips the copy.
    if (!value.empty()) std::memcpy(data, value.data(), value.size() * sizeof(std::int32_t));
    SafeArrayUnaccessData(result);
    return result;
}

host::ItemIds fromCom(tag::Ids, SAFEARRAY* value) {
    // A null array reads as an empty list.
    if (!value) return {};
    VARTYPE type = VT_EMPTY;
    if (SafeArrayGetDim(value) != 1 || FAILED(SafeArrayGetVartype(value, &type)) || type != VT_I4)
        mismatch("a list of item identifiers");
    // Any lower bound is honoured: bounds 1 to 3 give 3 - 1 + 1 = 3 identifiers, and the defaults
    // 0 and -1 give an empty list.
    LONG lower = 0;
    LONG upper = -1;
    SafeArrayGetLBound(value, 1, &lower);
    SafeArrayGetUBound(value, 1, &upper);
    host::ItemIds result(static_cast<std::size_t>(upper - lower + 1));
    void* data = nullptr;
    SafeArrayAccessData(value, &data);
    if (!result.empty()) std::memcpy(result.data(), data, result.size() * sizeof(std::int32_t));
    SafeArrayUnaccessData(value);
    return result;
}

// An integer local crosses as a reference to it and an array local as its
// object; a list of item identifiers crosses as its values, which the other
// side gets with each dialog that shows them, not as a reference.
VARIANT toCom(tag::Local, const host::LocalRef& value) {
    VARIANT result;
    VariantInit(&result);
    // The integer crosses as a by-reference VT_I4 that points straight at the C++ local, so writes
    // from the other side land in it with no copy back.
    if (const auto* integer = std::get_if<std::int32_t*>(&value)) {
        V_VT(&result) = VT_BYREF | VT_I4;
        V_I4REF(&result) = reinterpret_cast<LONG*>(*integer);
    } else if (const auto* chars = std::get_if<host::Ptr<host::CharArray>>(&value)) {
        V_VT(&result) = VT_DISPATCH;
        V_DISPATCH(&result) = toCom(tag::Obj<host::CharArray>{}, *chars);
    } else {
        // A null list pointer crosses as an empty array.
        const auto* ids = std::get<std::vector<std::int32_t>*>(value);
        V_VT(&result) = VT_ARRAY | VT_I4;
        V_ARRAY(&result) = toCom(tag::Ids{}, ids ? *ids : host::ItemIds{});
    }
    return result;
}

host::LocalRef fromCom(tag::Local, const VARIANT& value) {
    switch (V_VT(&value)) {
    // A by-reference integer comes back as a pointer into the other side's storage.
    case VT_BYREF | VT_I4: return reinterpret_cast<std::int32_t*>(V_I4REF(&value));
    case VT_DISPATCH: {
        ICharArray* chars = nullptr;
        if (!V_DISPATCH(&value) ||
            FAILED(V_DISPATCH(&value)->QueryInterface(__uuidof(ICharArray),
                                                      reinterpret_cast<void**>(&chars))))
            mismatch("a method local");
        // QueryInterface added a reference. Owned drops it when the case ends, because fromCom
        // only reads the interface, as types.h lays down.
        const Owned<tag::Obj<host::CharArray>> owned(chars);
        return fromCom(tag::Obj<host::CharArray>{}, chars);
    }
    // The list crossed as values, so there is no storage of the caller's to point at, and it comes
    // back as a null list pointer.
    case VT_ARRAY | VT_I4: return static_cast<std::vector<std::int32_t>*>(nullptr);
    default: mismatch("a method local");
    }
}

// A picture of the server's resources is handed out as a new picture object
// of the icon loaded from them.
IPictureDisp* toCom(tag::Picture, const host::Ptr<host::Picture>& value) {
    if (!value) return nullptr;
    // iconGroup is a resource identifier in this module, and the icon is asked for at the
    // picture's stored width and height.
    HICON icon = static_cast<HICON>(LoadImageW(thisModule(), MAKEINTRESOURCEW(value->iconGroup),
                                               IMAGE_ICON, value->width, value->height, 0));
    // GetLastError is read at once, before any other call can change it.
    if (!icon)
        throw host::Error(HRESULT_FROM_WIN32(GetLastError()), "Picture",
                          "icon group " + std::to_string(value->iconGroup) + " not loaded");
    PICTDESC description{};
    description.cbSizeofstruct = sizeof description;
    description.picType = PICTYPE_ICON;
    description.icon.hicon = icon;
    IPictureDisp* picture = nullptr;
    // TRUE hands the icon to the picture object, which destroys it when it goes; only when
    // creation fails does this code destroy the icon itself.
    const HRESULT result = OleCreatePictureIndirect(&description, __uuidof(IPictureDisp), TRUE,
                                                    reinterpret_cast<void**>(&picture));
    if (FAILED(result)) {
        DestroyIcon(icon);
        throw host::Error(result, "Picture", "no picture object");
    }
    return picture;
}

host::Ptr<host::Picture> fromCom(tag::Picture, IPictureDisp* value) {
    if (!value) return nullptr;
    IPicture* picture = nullptr;
    if (FAILED(value->QueryInterface(__uuidof(IPicture), reinterpret_cast<void**>(&picture))))
        mismatch("a picture");
    OLE_HANDLE handle = 0;
    SHORT type = PICTYPE_NONE;
    // Type and handle are read before Release; the handle stays with the picture that the caller
    // still holds.
    picture->get_Type(&type);
    picture->get_Handle(&handle);
    picture->Release();
    ICONINFO info{};
    // Only icon pictures are accepted. GetIconInfo fills info with new copies of the colour and
    // mask bitmaps, which are deleted below.
    if (type != PICTYPE_ICON || !GetIconInfo(reinterpret_cast<HICON>(static_cast<UINT_PTR>(handle)), &info))
        mismatch("an icon");
    BITMAP bitmap{};
    GetObjectW(info.hbmColor, sizeof bitmap, &bitmap);
    auto result = std::make_shared<host::Picture>();
    result->width = bitmap.bmWidth;
    result->height = bitmap.bmHeight;
    BITMAPINFO format{};
    format.bmiHeader.biSize = sizeof format.bmiHeader;
    format.bmiHeader.biWidth = bitmap.bmWidth;
    format.bmiHeader.biHeight = -bitmap.bmHeight; // top row first
    format.bmiHeader.biPlanes = 1;
    format.bmiHeader.biBitCount = 24;
    format.bmiHeader.biCompression = BI_RGB;
    // DIB rows of 24-bit pixels are padded to a multiple of four bytes: width 5 needs 15 bytes,
    // and (15 + 3) & ~3 gives 16.
    const std::size_t row = (static_cast<std::size_t>(bitmap.bmWidth) * 3 + 3) & ~std::size_t{3};
    std::vector<std::uint8_t> rows(row * static_cast<std::size_t>(bitmap.bmHeight));
    HDC context = CreateCompatibleDC(nullptr);
    // Reads the colour bitmap converted to 24 bits per pixel, in blue, green, red order, laid out
    // as format asks.
    GetDIBits(context, info.hbmColor, 0, static_cast<UINT>(bitmap.bmHeight), rows.data(), &format,
              DIB_RGB_COLORS);
    DeleteDC(context);
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    // Copies each row without its padding, so pixels holds width * 3 bytes per row with the rows
    // back to back: a 5 by 2 icon gives 30 bytes.
    for (std::size_t y = 0; y < static_cast<std::size_t>(bitmap.bmHeight); ++y)
        result->pixels.insert(result->pixels.end(), rows.begin() + static_cast<std::ptrdiff_t>(y * row),
                              rows.begin() + static_cast<std::ptrdiff_t>(y * row + bitmap.bmWidth * 3));
    return result;
}

} // namespace ddcom
