#pragma once
// Running kaldo-cli from a test: a data folder of its own for each test, the program's exit
// status and both of its outputs.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace kaldo::cli_test {

namespace fs = std::filesystem;

inline std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct Result {
  int status;
  std::string out;
  std::string err;
};

class CliTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "kaldo_cli_XXXXXX").string();
    dir = mkdtemp(pattern.data());
    setenv("KALDO_HOME", dir.c_str(), 1);
  }
  void TearDown() override { fs::remove_all(dir); }

  Result Cli(const std::string& arguments) const {
    const std::string command = "'" KALDO_CLI "' " + arguments + " >'" + (dir / "out").string() + "' 2>'" +
                                (dir / "err").string() + "'";
    const int raw = std::system(command.c_str());
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, ReadBytes(dir / "out"), ReadBytes(dir / "err")};
  }
  // A file of the test's folder, quoted for the command line.
  std::string InDir(const std::string& name) const { return "'" + (dir / name).string() + "'"; }

  fs::path dir;
};

}  // namespace kaldo::cli_test
