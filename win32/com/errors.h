#pragma once

#include <windows.h>
#include <oaidl.h>

#include <string_view>

#include "host/error.h"

namespace ddcom {

// The one error of the contract crosses as the failure result of its number
// with error information: its source and description.

// The failure result of an error raised on this side, its error information set.
HRESULT toResult(const host::Error& error);

// The error a failed call on the other side reports, as this side raises it;
// where the object offers no error information, the operation is its source.
host::Error toError(HRESULT result, IUnknown* object, REFIID iid, std::string_view operation);

// The result of the exception an operation ended with; a failure that is no
// host error crosses as a general failure with its message.
HRESULT currentExceptionResult() noexcept;

// Raises the error of a failed call on the other side. A failure of this side
// that came back through the other side unchanged (this side's host called
// the server, which called the host) is raised as the exception it was.
[[noreturn]] void raise(HRESULT result, IUnknown* object, REFIID iid, std::string_view operation);

} // namespace ddcom
