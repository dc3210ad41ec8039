/*
 * Declares the host's method attributes: label, help, class flags set bit by bit, and a validity
 * that is only read through this interface.
 */
#pragma once

#include <cstdint>
#include <string>

#include "host/item.h"

namespace host {

class MethodClassFlags {
public:
    virtual ~MethodClassFlags() = default;
    virtual void Set(std::int32_t bit, bool value) = 0;
};

class MethodAttrs : public Attrs {
public:
    virtual void Label(const std::string& text) = 0;
    virtual void Help(const std::string& text) = 0;
    virtual Ptr<MethodClassFlags> ClassFlags() = 0;
    virtual bool Validity() = 0;
};

} // namespace host
