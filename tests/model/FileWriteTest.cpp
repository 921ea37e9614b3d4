// The one target rule of every writer: whatever stands under the name and is not a regular file
// (a pipe, a socket, a device, a folder, a link to nothing, a loop of links) is neither replaced
// nor renamed over, a write-protected file is not replaced, and a character device is written
// into only where the writer allows it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>

#include "FileTargets.h"

#include "model/FileErrors.h"
#include "model/ModelFile.h"
#include "model/SettingsStore.h"
#include "model/TextEncoding.h"
#include "script/UnitText.h"
#include "simulation/StatisticsLog.h"

namespace kaldo {
namespace {

namespace fs = std::filesystem;
using test::Describe;
using test::OddTarget;
using test::ReadBytes;

// Each test gets its own target folder, because gtest builds a new fixture object per test.
// Leftovers is compared with 0 after writes, so a writer that leaves its temporary behind fails
// the test.
class OddTargets : public ::testing::Test {
 protected:
  std::string Path(const std::string& name) const { return targets_.Path(name); }
  int Leftovers() const { return targets_.Leftovers(); }
  test::OddTargetFolder targets_;
};

struct Writer {
  const char* what;
  // Tests convert the message with Cp1251ToUtf8 before searching it, since the expected texts in
  // this file are UTF-8.
  std::function<std::string(const std::string&)> write;  // "" or the message, Windows-1251
};

// Wraps writers with different signatures and error styles into one call that takes a path and
// returns a message. The model writer keeps a reference to net, so net must outlive the returned
// list. Only the model, whole-file and streamed writers receive devices; the other three behave
// the same whatever is passed.
std::vector<Writer> EveryWriter(const Net& net, Devices devices) {
  return {
      {"model file",
       [&net, devices](const std::string& path) {
         NoProgress progress;
         return SaveModelFile(net, path, {}, progress, devices);
       }},
      {"unit text",
       [](const std::string& path) {
         std::string error;
         WriteUnitText(path, UnitTemplate(), &error);
         return error;
       }},
      {"settings file",
       [](const std::string& path) {
         IniFile ini;
         ini.WriteString("FormParametr", "ColorLinia", "clRed");
         return WriteSettingsFile(path, ini);
       }},
      {"whole file (net picture, settings store)",
       [devices](const std::string& path) {
         // This writer reports a number, 0 for success, so the message is built here to match the
         // writers that return text.
         const int failure = WriteFileWhole(path, "new bytes", devices);
         return failure == 0 ? std::string() : FileFailure("записать", path, failure);
       }},
      {"statistics file",
       [](const std::string& path) {
         StatisticsFile file(path);
         file.Append({"record"});
         // Append's outcome is not looked at here; a failure reaches the caller through the text
         // Finish returns.
         return file.Finish();
       }},
      {"streamed output (trace)",
       [devices](const std::string& path) {
         OutputFile out;
         int failure = out.Open(path, devices);
         // Write is called even after a failed Open, and the number from Open is kept as the
         // result. Commit runs only when Open succeeded.
         out.Write("{\"takt\": 1}\n");
         if (failure == 0) failure = out.Commit();
         return failure == 0 ? std::string() : FileFailure("записать", path, failure);
       }},
  };
}

TEST_F(OddTargets, NoWriterReplacesWhatIsNotARegularFile) {
  Net net;
  net.CreateElement(net.NextName(kCircle), 10, 10, true, false);
  for (Devices devices : {Devices::Refused, Devices::WrittenInto}) {
    for (const Writer& writer : EveryWriter(net, devices)) {
      for (const OddTarget& target : targets_.Targets()) {
        SCOPED_TRACE(std::string(writer.what) + " into " + target.name);
        // Taken before the write, so that a target replaced by a regular file shows up as a
        // changed description even if the writer also returned the right message.
        const std::string before = Describe(Path(target.name));
        const std::string error = Cp1251ToUtf8(writer.write(Path(target.name)));
        EXPECT_NE(error.find("«" + Path(target.name) + "»: " + target.reason), std::string::npos) << error;
        EXPECT_EQ(Describe(Path(target.name)), before);
        EXPECT_EQ(Leftovers(), 0);
      }
    }
  }
}

TEST_F(OddTargets, ACharacterDeviceIsWrittenIntoOnlyWhereAllowed) {
  // Creating a device node usually needs privileges, so the test is skipped where the fixture
  // could not make one.
  if (!targets_.NullMade()) GTEST_SKIP() << "device nodes cannot be made here";
  Net net;
  const struct {
    Devices devices;
    std::vector<std::string> writtenInto;  // the writers that write into the device
  } cases[] = {
      // The statistics file takes a device wherever it is named, the other writers only when
      // the command line names it.
      {Devices::Refused, {"statistics file"}},
      {Devices::WrittenInto, {"model file", "whole file (net picture, settings store)", "statistics file",
                              "streamed output (trace)"}},
  };
  for (const auto& c : cases) {
    for (const Writer& writer : EveryWriter(net, c.devices)) {
      SCOPED_TRACE(writer.what);
      // The entries are matched by the exact text of what, so renaming a writer in EveryWriter
      // means changing these lists too.
      const bool into = std::find(c.writtenInto.begin(), c.writtenInto.end(), writer.what) != c.writtenInto.end();
      const std::string error = Cp1251ToUtf8(writer.write(Path("null")));
      if (into) {
        EXPECT_EQ(error, "");
      } else {
        EXPECT_NE(error.find("«" + Path("null") + "»: это устройство, а не файл"), std::string::npos) << error;
      }
      // Checked after success as well as refusal: a writer that renamed its temporary over the
      // node would leave a regular file here.
      EXPECT_EQ(Describe(Path("null")), "character device");
      EXPECT_EQ(Leftovers(), 0);
    }
  }
}

TEST_F(OddTargets, RegularFilesAndLinksToThemAreReplacedWhole) {
  Net net;
  for (const Writer& writer : EveryWriter(net, Devices::Refused)) {
    SCOPED_TRACE(writer.what);
    std::ofstream(Path("file"), std::ios::binary) << "[S]\r\nk=old\r\n";
    // Removes the link left by the previous writer, not the file it points to; create_symlink
    // would fail on an existing name.
    fs::remove(Path("link"));
    fs::create_symlink("file", Path("link"));
    // The missing name comes first and gets content with no earlier file behind it, which serves
    // below as the measure for the other two.
    for (const char* name : {"missing", "file", "link"}) {
      EXPECT_EQ(Cp1251ToUtf8(writer.write(Path(name))), "") << name;
    }
    // The write must go through the link and replace the file behind it, leaving the link itself
    // in place.
    EXPECT_EQ(Describe(Path("link")), "link to file");
    // Equal bytes show that nothing of the old k=old text survived in the replaced file.
    EXPECT_EQ(ReadBytes(Path("link")), ReadBytes(Path("missing")));
    EXPECT_EQ(Leftovers(), 0);
    // Without this the next writer would find the name taken and no longer test the creation of a
    // new file.
    fs::remove(Path("missing"));
  }
}

// Every writer says what failed and why, in Russian; a full device gives the reason of a full
// disk.
TEST_F(OddTargets, AFailedWriteSaysWhatAndWhy) {
  Net net;
  for (const Writer& writer : EveryWriter(net, Devices::WrittenInto)) {
    SCOPED_TRACE(writer.what);
    const std::string missing = Path("no/such/folder");
    EXPECT_NE(Cp1251ToUtf8(writer.write(missing)).find("«" + missing + "»: файл или папка не найдены"),
              std::string::npos);
  }
  // On Linux /dev/full accepts an open but fails each write with "no space left", which tests a
  // full disk without filling one.
  for (const char* writer : {"model file", "statistics file", "streamed output (trace)"}) {
    for (const Writer& w : EveryWriter(net, Devices::WrittenInto)) {
      if (std::string(w.what) != writer) continue;
      SCOPED_TRACE(writer);
      const std::string error = Cp1251ToUtf8(w.write("/dev/full"));
      EXPECT_NE(error.find("«/dev/full»: нет места на диске"), std::string::npos) << error;
    }
  }
}

TEST(TemporaryNames, NameTheirFileAndProcess) {
  const std::string prefix = TemporaryPrefix("model.ALF");
  // The prefix is .kaldo- with 7 characters, then 16 characters that depend on the file name, then
  // one separator: 24 in all.
  EXPECT_EQ(prefix.size(), std::string(".kaldo-").size() + 16 + 1);
  EXPECT_EQ(TemporaryPrefix("model.ALF"), prefix);
  EXPECT_NE(TemporaryPrefix("model.ald"), prefix);
  const std::string name = NewTemporaryName("model.ALF");
  // The process number is found even with an extra ending after the name.
  EXPECT_EQ(TemporaryOwner(name + ".tmp", prefix), ::getpid());
  // A second name for the same file in the same process must differ, so two writes do not share a
  // temporary.
  EXPECT_NE(NewTemporaryName("model.ALF"), name);
  // Each entry breaks one part of the form prefix, process number, dash: no prefix, nothing after
  // it, no dash, a letter in the number, an empty number, and a well-formed tail behind another
  // file's prefix. All give 0, meaning no owner.
  for (const std::string& other : {std::string("model.ALF"), prefix, prefix + "12", prefix + "x-1", prefix + "-1",
                                  TemporaryPrefix("other") + "12-1"}) {
    EXPECT_EQ(TemporaryOwner(other, prefix), 0) << other;
  }
}

}  // namespace
}  // namespace kaldo
