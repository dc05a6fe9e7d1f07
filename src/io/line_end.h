// The end of a record in the files and on the screen: the platform's own
// line end.
#pragma once

#include <string_view>

namespace kestro {

#ifdef _WIN32
inline constexpr std::string_view kLineEnd = "\r\n";
#else
inline constexpr std::string_view kLineEnd = "\n";
#endif

}  // namespace kestro
