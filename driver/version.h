// The program's name and version, as every greeting and feature line says
// them.
#pragma once

#include <string_view>

namespace kestrova {

constexpr std::string_view ENGINE_NAME = "Kestrova";
constexpr std::string_view ENGINE_VERSION = "0.6";

}  // namespace kestrova
