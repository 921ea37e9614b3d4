#pragma once
// Base64 (RFC 4648, with padding), for bytes that XML text cannot carry as they are.
#include <optional>
#include <string>
#include <string_view>

namespace kaldo {

std::string Base64Encode(std::string_view bytes);
// Blanks and line breaks between the characters are skipped; anything else that is not of the
// alphabet, or a length that does not end on a whole group, gives nothing.
std::optional<std::string> Base64Decode(std::string_view text);

}  // namespace kaldo
