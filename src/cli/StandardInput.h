#pragma once
// Standard input read whole, in blocks straight from the file descriptor (a pass over megabytes
// of unit text must not go through a stream one character at a time).
#include <string>

namespace kaldo::cli {

// Everything standard input holds until its end. Returns 0, or the errno value of the read that
// failed (the bytes read before it stay in `bytes`).
int ReadStandardInput(std::string& bytes);

}  // namespace kaldo::cli
