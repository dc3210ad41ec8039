#pragma once

#include <vector>

#include "hart/frame_text.h"
#include "workbench/device_work/catalog.h"

namespace wb {

// The fields of the description's transactions that carry the access code
// or a copy of it, in requests and in replies, for a frame trace to hide.
std::vector<hart::SecretField> accessCodeFields(const Catalog& catalog);

// The same, for a trace made before any store exists.
std::vector<hart::SecretField> accessCodeFields();

} // namespace wb
