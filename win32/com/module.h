#pragma once

#include <windows.h>
#include <oaidl.h>

#include <string>

namespace ddcom {

// The executable or library whose code this is.
HMODULE thisModule();
std::wstring modulePath();

// The type information of an interface from the type library embedded in
// this module (resource TYPELIB 1), loaded once; null when it has none.
ITypeInfo* typeInfo(REFIID iid);

// Objects this module serves that are alive now.
void objectCreated();
void objectDestroyed();
long liveObjects();

} // namespace ddcom
