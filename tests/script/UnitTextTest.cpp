/*
 * Checks the text a new unit starts with, the cutting of bytes into lines, and the way a unit goes
 * to a file and back. Lines are Windows-1251 bytes without their line ends. Writing puts CR LF
 * after each line, while reading accepts CR LF, a lone CR or a lone LF, so a written unit reads
 * back equal. The file tests each work in a folder of their own and count its entries to see that
 * a write leaves nothing else behind.
 */
#include "script/UnitText.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "script/ScriptTestSupport.h"

namespace kaldo {
namespace {

using test::W;

TEST(UnitTemplate, HasTheTwentyEightLinesOfANewUnit) {
  const UnitText t = UnitTemplate();
  // The size must be asserted before the lines are read by index, as a shorter template would be
  // read past its end. Trailing tabs and blanks are part of the text and are compared too.
  ASSERT_EQ(t.size(), 28u);
  EXPECT_EQ(t[0], "//" + std::string(37, ' ') + std::string(27, '_') + "  ");
  EXPECT_EQ(t[1], "//" + std::string(6, '\t'));
  EXPECT_EQ(t[2], "//" + std::string(43, ' ') + W("Орлинта") + "\t");
  EXPECT_EQ(t[3], "//" + std::string(38, ' ') + std::string(27, '_') + " ");
  EXPECT_EQ(t[4], "//" + std::string(6, '\t'));
  EXPECT_EQ(t[5], "//" + std::string(54, ' ') + W("Версия 2.0.0.0.") + "\t");
  EXPECT_EQ(t[6], "");
  EXPECT_EQ(t[7], "Unit Noname;" + std::string(6, '\t'));
  EXPECT_EQ(t[8], std::string(13, '\t'));
  EXPECT_EQ(t[9], W("interface  //Описываются все констатны и глобальные переменные"));
  EXPECT_EQ(t[10], std::string(14, '\t'));
  EXPECT_EQ(t[11], "");
  EXPECT_EQ(t[12], "Procedure Main(N_Perexoda: integer; Name_Vishka: stroka);" + std::string(9, '\t'));
  EXPECT_EQ(t[13], std::string(6, '\t'));
  EXPECT_EQ(t[14], std::string(15, '\t'));
  EXPECT_EQ(t[15], "implementation\t" + W("//Реализация работы") + std::string(8, '\t'));
  EXPECT_EQ(t[16], std::string(11, '\t'));
  EXPECT_EQ(t[17], std::string(13, '\t'));
  EXPECT_EQ(t[18], "Procedure Main(N_Perexoda: integer; Name_Vishka: stroka);");
  EXPECT_EQ(t[19], "{");
  EXPECT_EQ(t[20], "");
  EXPECT_EQ(t[21], "");
  EXPECT_EQ(t[22], "\t};\t");
  EXPECT_EQ(t[23], "");
  EXPECT_EQ(t[24], "");
  EXPECT_EQ(t[25], "end.");
  EXPECT_EQ(t[26], "");
  EXPECT_EQ(t[27], std::string(5, '\t'));
  // Windows-1251, one byte per Cyrillic letter.
  EXPECT_EQ(t[2].size(), 2u + 43 + 7 + 1);
}

// The bytes of a file and the lines they are cut into, without their line ends.
struct SplitCase {
  std::string bytes;
  UnitText lines;
};

class SplitUnitLinesTest : public testing::TestWithParam<SplitCase> {};

TEST_P(SplitUnitLinesTest, SplitsAtEveryLineEnd) {
  EXPECT_EQ(SplitUnitLines(GetParam().bytes), GetParam().lines);
}

// A line end closes a line and does not open another: "a\n" is one line and "" is none. In
// "a\r\r\nb" the first CR ends "a" and the CR LF pair ends an empty line. The last case gives its
// length, 5, because a string built from the bare literal would stop at the zero byte.
INSTANTIATE_TEST_SUITE_P(
    LineEnds, SplitUnitLinesTest,
    testing::Values(SplitCase{"", {}}, SplitCase{"a", {"a"}}, SplitCase{"a\n", {"a"}},
                    SplitCase{"a\r\nb\r\n", {"a", "b"}}, SplitCase{"a\rb\nc", {"a", "b", "c"}},
                    SplitCase{"\n", {""}}, SplitCase{"\r\n\r\n", {"", ""}},
                    SplitCase{"a\n\rb", {"a", "", "b"}},  // LF then CR is two line ends
                    SplitCase{"a\r\r\nb", {"a", "", "b"}},
                    SplitCase{std::string("\t\xc0\xff\0x", 5), {std::string("\t\xc0\xff\0x", 5)}}));

// The process number and the test's name in the folder name keep parallel runs apart. TearDown
// also runs after a failed ASSERT, so the folder goes in that case too.
class UnitFileTest : public testing::Test {
 protected:
  void SetUp() override {
    folder_ = std::filesystem::temp_directory_path() /
              ("kaldo-unit-" + std::to_string(::getpid()) + "-" +
               testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(folder_);
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }
  // Reads in binary mode so that line ends are compared byte for byte. A file that cannot be
  // opened reads as an empty string.
  std::string ReadBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  std::filesystem::path folder_;
};

TEST_F(UnitFileTest, WritesCrLfAfterEveryLineAndReadsItBack) {
  const auto path = folder_ / "model.ald";
  const UnitText lines = UnitTemplate();
  std::string error;
  ASSERT_TRUE(WriteUnitText(path, lines, &error)) << error;
  const std::string bytes = ReadBytes(path);
  const std::string ending = "end.\r\n\r\n\t\t\t\t\t\r\n";
  // Without this check a short file would make the subtraction below wrap round and substr throw.
  ASSERT_GE(bytes.size(), ending.size());
  EXPECT_EQ(bytes.substr(bytes.size() - ending.size()), ending);
  EXPECT_EQ(bytes, JoinUnitLines(lines));
  const auto back = ReadUnitText(path, &error);
  ASSERT_TRUE(back.has_value()) << error;
  EXPECT_EQ(*back, lines);
  // The folder was empty before, so one entry means that the write left no helper file next to the
  // unit.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder_), {}), 1);  // no leftovers
}

TEST_F(UnitFileTest, ReadsFilesWithoutFinalLineBreakAndWithOtherLineEnds) {
  const auto path = folder_ / "other.ald";
  std::ofstream(path, std::ios::binary) << "a\rb\nc";
  const auto lines = ReadUnitText(path);
  ASSERT_TRUE(lines.has_value());
  EXPECT_EQ(*lines, (UnitText{"a", "b", "c"}));
}

TEST_F(UnitFileTest, AMissingFileIsAnErrorNamingIt) {
  std::string error;
  // The message is in Windows-1251 like the unit texts, hence the W around the words looked for.
  EXPECT_FALSE(ReadUnitText(folder_ / "absent.ald", &error).has_value());
  EXPECT_NE(error.find("absent.ald"), std::string::npos);
  EXPECT_NE(error.find(W("Не удалось")), std::string::npos);
}

TEST_F(UnitFileTest, AFailedWriteKeepsWhatStoodThere) {
  // A folder with something in it stands where the text goes: it cannot be replaced.
  const auto path = folder_ / "kept.ald";
  std::filesystem::create_directories(path / "inside");
  std::string error;
  EXPECT_FALSE(WriteUnitText(path, {"new"}, &error));
  // rfind with position 0 tests for a prefix; what follows the colon is not compared.
  EXPECT_EQ(error.rfind(W("Не удалось записать файл «") + path.string() + W("»: "), 0), 0u) << error;
  EXPECT_TRUE(std::filesystem::is_directory(path / "inside"));
  // The one entry is kept.ald itself, so the failed write has also cleared away whatever it made
  // beside it.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder_), {}), 1);  // no leftovers
}

TEST_F(UnitFileTest, ANameAsLongAsTheFolderAllowsIsWritten) {
  // 251 letters and ".ald" make 255 bytes, the usual limit for one file name. A helper file named
  // by adding to this name would be too long to create. The second write checks that replacing an
  // existing file works at this length too.
  const auto path = folder_ / (std::string(251, 'u') + ".ald");  // 255 bytes
  ASSERT_TRUE(WriteUnitText(path, {"old"}));
  std::string error;
  ASSERT_TRUE(WriteUnitText(path, {"new"}, &error)) << error;
  EXPECT_EQ(ReadBytes(path), "new\r\n");
}

}  // namespace
}  // namespace kaldo
