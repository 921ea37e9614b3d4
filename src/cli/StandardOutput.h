#pragma once
// Standard output through a buffer of our own: the first write that fails (a closed pipe, a full
// disk) keeps its reason, and nothing more is attempted after it, so that the failure can be
// said once the subcommand is done instead of passing unnoticed. A terminal gets every line as
// it is ended, as from the C library's own buffering.
#include <array>
#include <streambuf>

namespace kaldo::cli {

class StandardOutput final : public std::streambuf {
 public:
  // Becomes std::cout's buffer for its lifetime.
  StandardOutput();
  ~StandardOutput() override;
  StandardOutput(const StandardOutput&) = delete;
  StandardOutput& operator=(const StandardOutput&) = delete;

  // Writes what is buffered; 0, or the errno value of the first write that failed.
  int Finish();

 protected:
  int_type overflow(int_type c) override;
  std::streamsize xsputn(const char* text, std::streamsize count) override;
  int sync() override;

 private:
  bool WriteBuffered();

  std::array<char, 1 << 16> buffer_{};
  std::streambuf* previous_ = nullptr;
  bool lineBuffered_ = false;
  int error_ = 0;
};

}  // namespace kaldo::cli
