#pragma once

#include "host/array.h"
#include "host/builtins.h"
#include "host/command.h"
#include "host/contract_table.h"
#include "host/item.h"
#include "host/menu.h"
#include "host/method.h"
#include "host/relation.h"
#include "host/variable.h"

namespace host {

// Creation of host objects: every object the server hands to the host comes
// from here, new and empty. One New operation per class of DD_HOST_CLASSES.
class ClassLibrary {
public:
    virtual ~ClassLibrary() = default;

#define DD_NEW_OBJECT(Class, ClassId) virtual Ptr<Class> New##Class() = 0;
    DD_HOST_CLASSES(DD_NEW_OBJECT)
#undef DD_NEW_OBJECT
};

} // namespace host
