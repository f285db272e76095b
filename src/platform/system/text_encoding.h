#pragma once
#include <string>
#include <string_view>

namespace platform {

// UTF-8 (our strings in memory) to Shift-JIS (code page 932), the encoding of the log file.
// Characters that CP932 cannot hold become '?'.
std::string Utf8ToShiftJis(std::string_view utf8);

}  // namespace platform
