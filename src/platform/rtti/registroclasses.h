#pragma once
// The run time's class registry: classes registered by name at start so that code holding only
// a name (a stream, a JSON reader) can find the class and create its objects.
#include <string_view>

#include "platform/rtti/rtti.h"

namespace plat {

// Registering a name again keeps the first class.
void RegisterClass(const ClassInfo& cls);
// Removes the class when it is the one registered under its name.
void UnRegisterClass(const ClassInfo& cls);
// By name without regard to case; nullptr when none is registered.
const ClassInfo* GetClass(std::string_view name);

} // namespace plat
