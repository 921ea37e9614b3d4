// Opening a model as the program and kaldo-cli both do: the unit text beside the model, the
// template when it is missing or unreadable, and the messages for each case.
#include "script/ModelOpening.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "model/ModelFile.h"

namespace kaldo {
namespace {

namespace fs = std::filesystem;

// Gives each test a folder of its own for model and unit files, removed again after the test.
class ModelOpeningTest : public testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps parallel runs apart, and the test name keeps the tests of one run
    // apart.
    folder_ = fs::temp_directory_path() /
              ("kaldo-opening-" + std::to_string(::getpid()) + "-" +
               testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }

  // A model of one element, with its scroll position.
  std::string WriteModel(const std::string& name) {
    Net net;
    const std::string element = net.NextName(kCircle);
    net.CreateElement(element, 40, 50, true, false);
    net.LoadPicture(kCircle, element);
    NoProgress none;
    const std::string path = (folder_ / name).string();
    // SaveModelFile returns an empty string on success and otherwise an error text. The check does
    // not end the helper, so the path is returned in either case.
    EXPECT_EQ(SaveModelFile(net, path, ScrollPosition{30, 20}, none), "");
    return path;
  }
  void WriteBytes(const std::string& name, const std::string& bytes) {
    // Binary mode writes the bytes as given, so the "\r\n" pairs and the zero byte used below
    // reach the file unchanged.
    std::ofstream out(folder_ / name, std::ios::binary);
    out << bytes;
  }
  std::string Path(const std::string& name) const { return (folder_ / name).string(); }

  fs::path folder_;
  NoProgress progress_;
};

TEST_F(ModelOpeningTest, UnitTextBesideTheModelIsFoundByItsBaseName) {
  struct Case { std::string model; std::string unit; };
  // Only the last extension is exchanged, so "a.b.ALF" leads to "a.b.ald", and a name without an
  // extension gets ".ald" added. The rest of the name keeps its case.
  const Case cases[] = {{"bank.ALF", "bank.ald"}, {"a.b.ALF", "a.b.ald"}, {"upper.alf", "upper.ald"},
                        {"plain", "plain.ald"}};
  for (const Case& c : cases) {
    const std::string path = WriteModel(c.model);
    WriteBytes(c.unit, "Unit x;\r\nline two\r\n");
    // A new net per case; the element count below would otherwise include earlier models.
    Net net;
    const OpenedModel opened = OpenModelFiles(path, net, progress_);
    EXPECT_TRUE(opened.modelRead) << c.model << ": " << opened.modelError;
    EXPECT_EQ(opened.scroll, (ScrollPosition{30, 20})) << c.model;
    EXPECT_EQ(net.NetList().size(), 1u) << c.model;
    EXPECT_EQ(opened.unitTextPath, Path(c.unit)) << c.model;
    EXPECT_EQ(opened.unitTextFound, UnitTextFound::Read) << c.model;
    // Line ends are stripped, and the final "\r\n" does not produce an empty third line.
    EXPECT_EQ(opened.unit, (UnitText{"Unit x;", "line two"})) << c.model;
    EXPECT_EQ(opened.unitTextMessage, "") << c.model;
  }
}

TEST_F(ModelOpeningTest, MissingOrUnreadableUnitTextGivesTheTemplateAndSaysWhy) {
  const std::string path = WriteModel("lone.ALF");
  {
    Net net;
    const OpenedModel opened = OpenModelFiles(path, net, progress_);
    // A missing unit text does not make the opening fail: the model counts as read and the
    // template takes the place of the text.
    EXPECT_TRUE(opened.modelRead);
    EXPECT_EQ(opened.unitTextFound, UnitTextFound::Missing);
    EXPECT_EQ(opened.unit, UnitTemplate());
    // The message gives the full path, and its line break is "\n\r", in that order.
    EXPECT_EQ(opened.unitTextMessage,
              "Не найден файл: " + Path("lone.ald") + "\n\rзаменяется стандартным решением");
  }
  // A folder under the expected name exists but cannot be read as a text, which separates
  // Unreadable from Missing without relying on file permissions.
  fs::create_directories(folder_ / "lone.ald" / "inside");  // there, but no file
  {
    Net net;
    const OpenedModel opened = OpenModelFiles(path, net, progress_);
    EXPECT_TRUE(opened.modelRead);
    EXPECT_EQ(opened.unitTextFound, UnitTextFound::Unreadable);
    EXPECT_EQ(opened.unit, UnitTemplate());
    EXPECT_NE(opened.unitTextMessage.find(Path("lone.ald")), std::string::npos) << opened.unitTextMessage;
  }
}

TEST_F(ModelOpeningTest, ModelFileThatCannotBeReadIsReportedAndNoUnitTextIsRead) {
  struct Case { const char* name; const char* setUp; };
  // The second field selects what is put in the model's place: nothing, some bytes, or a folder.
  const Case cases[] = {{"missing", ""}, {"binary", "bytes"}, {"folder", "folder"}};
  for (const Case& c : cases) {
    const std::string model = std::string(c.name) + ".ALF";
    // The length is given because the text starts with a zero byte; taken as a C string it would
    // be empty. Three control bytes and " binary" make 10.
    if (std::string(c.setUp) == "bytes") WriteBytes(model, std::string("\x00\x01\x02 binary", 10));
    if (std::string(c.setUp) == "folder") fs::create_directories(folder_ / model / "inside");
    // A readable unit text lies beside the model in all three cases, so an empty unit below shows
    // that it was left alone rather than not found.
    WriteBytes(std::string(c.name) + ".ald", "Unit never;\r\n");
    Net net;
    const OpenedModel opened = OpenModelFiles(Path(model), net, progress_);
    EXPECT_FALSE(opened.modelRead) << c.name;
    EXPECT_NE(opened.modelError.find(model), std::string::npos) << c.name << ": " << opened.modelError;
    EXPECT_TRUE(opened.unit.empty()) << c.name;  // the unit text is not read for a model that failed
    EXPECT_EQ(opened.unitTextMessage, "") << c.name;
  }
}

TEST_F(ModelOpeningTest, WhatTheReadingSkippedComesWithTheModel) {
  const std::string whole = WriteModel("whole.ALF");
  {
    Net net;
    const OpenedModel opened = OpenModelFiles(whole, net, progress_);
    // The counterpart to the lossy model: a file the program saved itself is read back without
    // warnings.
    EXPECT_TRUE(opened.warnings.empty());
    EXPECT_FALSE(opened.Lossy());
  }
  // A key nothing reads and a section of no kind.
  WriteBytes("lossy.ALF", "[SYSTEM]\r\nKOL_COMPON=0\r\nNoSuchKey=1\r\n[Foreign]\r\nA=1\r\n");
  Net net;
  const OpenedModel opened = OpenModelFiles(Path("lossy.ALF"), net, progress_);
  // A model that was not read would make the warning counts meaningless, so the test ends here in
  // that case.
  ASSERT_TRUE(opened.modelRead) << opened.modelError;
  EXPECT_TRUE(opened.Lossy());
  // One warning for the key and one for the section; the "A=1" inside the foreign section adds
  // none of its own.
  EXPECT_EQ(opened.warnings.size(), 2u);
  EXPECT_EQ(opened.warningsLeftOut, 0u);
}

}  // namespace
}  // namespace kaldo
