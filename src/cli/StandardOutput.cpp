/*
 * Puts a buffer between std::cout and the file descriptor. Text collects there until it is full,
 * flushed or, on a terminal, holds a line end; WriteBuffered then sends it out. The first error is
 * kept for good and makes later writes fail, and Finish hands it to the caller.
 */
#include "cli/StandardOutput.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iostream>

namespace kaldo::cli {

StandardOutput::StandardOutput() : lineBuffered_(::isatty(STDOUT_FILENO) == 1) {
  setp(buffer_.data(), buffer_.data() + buffer_.size());
  previous_ = std::cout.rdbuf(this);
}

StandardOutput::~StandardOutput() {
  Finish();
  // std::cout must get its old buffer back, or it would go on pointing at a destroyed object.
  std::cout.rdbuf(previous_);
}

int StandardOutput::Finish() {
  WriteBuffered();
  return error_;
}

bool StandardOutput::WriteBuffered() {
  const char* at = pbase();
  const char* const end = pptr();
  while (error_ == 0 && at < end) {
    const ssize_t written = ::write(STDOUT_FILENO, at, static_cast<std::size_t>(end - at));
    if (written < 0) {
      // An interrupted write is tried again from the same place; any other error ends the loop
      // through its condition.
      if (errno != EINTR) error_ = errno;
      continue;
    }
    at += written;
  }
  // After a failure the rest is dropped: the reader or the disk is gone.
  setp(buffer_.data(), buffer_.data() + buffer_.size());
  return error_ == 0;
}

StandardOutput::int_type StandardOutput::overflow(int_type c) {
  if (!WriteBuffered()) return traits_type::eof();
  // A call without a character is a request to flush, and not_eof reports its success.
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
  *pptr() = traits_type::to_char_type(c);
  pbump(1);
  if (lineBuffered_ && traits_type::to_char_type(c) == '\n' && !WriteBuffered()) return traits_type::eof();
  return c;
}

std::streamsize StandardOutput::xsputn(const char* text, std::streamsize count) {
  const std::streamsize put = std::streambuf::xsputn(text, count);
  // The base class has only copied the text, so a finished line is pushed out here.
  if (lineBuffered_ && std::memchr(text, '\n', static_cast<std::size_t>(put)) != nullptr)
    WriteBuffered();
  return put;
}

int StandardOutput::sync() { return WriteBuffered() ? 0 : -1; }

}  // namespace kaldo::cli
