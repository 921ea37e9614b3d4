#pragma once
// Inside the expression pass a failure is raised with its reason only; the outermost operation
// turns it into an ExpressionError naming the expression it was given.
#include <string>
#include <string_view>

#include "model/TextEncoding.h"

namespace kaldo::detail {

struct ExpressionFailure {
  std::string reason;  // Windows-1251
};

[[noreturn]] inline void Fail(std::string_view utf8Reason) {
  throw ExpressionFailure{Utf8ToCp1251(utf8Reason)};
}

}  // namespace kaldo::detail
