#pragma once
// The system clipboard as the working area uses it: net fragments under their own MIME type.
#include <optional>
#include <string>

#include "model/NetFragment.h"

namespace kaldo {

void PutFragmentOnClipboard(const NetFragment& fragment);
// The fragment on the clipboard; none when the clipboard holds none (error stays "") or holds a
// damaged one (error says why, Windows-1251).
std::optional<NetFragment> FragmentOnClipboard(std::string& error);
// The fragment's text as it lies on the clipboard, "" for none: repeated pastes of the same
// fragment are told apart from a new one by it.
std::string FragmentTextOnClipboard();

}  // namespace kaldo
