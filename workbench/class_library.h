#pragma once

#include "host/class_library.h"
#include "workbench/recorder.h"

namespace wb {

// Creates every host object new and empty, logging the creation.
class ClassLibraryObject final : public host::ClassLibrary {
public:
    explicit ClassLibraryObject(Recorder& recorder) : recorder_(recorder) {}

#define WB_NEW_OBJECT(Class, ClassId) host::Ptr<host::Class> New##Class() override;
    DD_HOST_CLASSES(WB_NEW_OBJECT)
#undef WB_NEW_OBJECT

private:
    template <class Object, class Interface>
    host::Ptr<Interface> make();

    Recorder& recorder_;
};

} // namespace wb
