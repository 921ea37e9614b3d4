/*
 * Checks how the text fields of a form become an Experiment, and which message comes back when
 * they cannot. One valid form serves as the base, and the tests change a field or two of a copy,
 * so a failure points at that change. The refusals are rows of a table run as separate cases: the
 * message is compared whole or by its start, and the Experiment passed in must keep its takts. The
 * last test covers the texts for elapsed and remaining time.
 */
#include "simulation/ExperimentForm.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kaldo {
namespace {

ExperimentForm GoodForm() {
  ExperimentForm form;
  form.replications = "8";
  form.takts = "100";
  form.firstClock = "1000";
  form.element = "PEREXOD1";
  // The uneven blanks matter: the first test expects the bare values "1", "2" and "3" on the axis.
  form.values = " 1, 2 ,3 ";
  form.jobs = 4;
  return form;
}

TEST(ExperimentFormTest, ReadsTheFieldsIntoAnExperiment) {
  Experiment e;
  ASSERT_EQ(ReadExperimentForm(GoodForm(), 1, e), "");
  EXPECT_EQ(e.replications, 8);
  EXPECT_EQ(e.takts, 100);
  EXPECT_EQ(e.firstClock, 1000);
  // With no step given, 2^32 is shared among the replications: 4294967296 / 8 = 536870912.
  EXPECT_EQ(e.clockStep, (std::int64_t{1} << 32) / 8);
  EXPECT_EQ(e.settings, "");  // the built-in settings
  ASSERT_EQ(e.sweep.size(), 1u);
  EXPECT_EQ(e.sweep[0].key, "PEREXOD1.Parametr");
  EXPECT_EQ(e.sweep[0].target, SweepTarget::Parametr);
  EXPECT_EQ(e.sweep[0].element, "PEREXOD1");
  EXPECT_EQ(e.sweep[0].values, (std::vector<std::string>{"1", "2", "3"}));

  ExperimentForm index = GoodForm();
  // The same Experiment is read into again, so sweep[0] shows the new key only if the old axis is
  // replaced rather than added to.
  index.field = SweepTarget::IndexMain;
  index.firstClock = " -5 ";
  ASSERT_EQ(ReadExperimentForm(index, 1, e), "");
  EXPECT_EQ(e.sweep[0].key, "PEREXOD1.IndexMain");
  EXPECT_EQ(e.firstClock, -5);

  // No element: replications only; the values field is not read. No first clock: 0.
  ExperimentForm plain = GoodForm();
  plain.element.clear();
  plain.values = "never read";
  plain.firstClock = "";
  ASSERT_EQ(ReadExperimentForm(plain, 1, e), "");
  EXPECT_TRUE(e.sweep.empty());
  EXPECT_EQ(e.firstClock, 0);
}

// One refusal: `change` spoils a fresh GoodForm. It is a plain function pointer, so the lambdas in
// the table cannot capture anything.
struct BadForm {
  const char* name;
  void (*change)(ExperimentForm&);
  int kolMark;
  std::string message;  // the whole message, or its start when it ends with "…"
};

// The numbers sit just past the limits: 2147483648 is one above the largest int and is refused by
// range, while a number too long for 64 bits is refused as no integer. In the last row 2000000
// replications times 3 values ask for 6000000 runs.
const BadForm kBadForms[] = {
    {"zero replications", [](ExperimentForm& f) { f.replications = "0"; }, 1,
     "Число повторений должно быть от 1 до 2147483647, а не 0."},
    {"negative replications", [](ExperimentForm& f) { f.replications = "-3"; }, 1,
     "Число повторений должно быть от 1 до 2147483647, а не -3."},
    {"no replications", [](ExperimentForm& f) { f.replications = "  "; }, 1,
     "Не задано число повторений: впишите целое число от 1 до 2147483647."},
    {"replications too many", [](ExperimentForm& f) { f.replications = "2147483648"; }, 1,
     "Число повторений должно быть от 1 до 2147483647, а не 2147483648."},
    {"replications past 64 bits", [](ExperimentForm& f) { f.replications = "99999999999999999999"; }, 1,
     "Число повторений: «99999999999999999999» — не целое число; нужно от 1 до 2147483647."},
    {"replications a fraction", [](ExperimentForm& f) { f.replications = "2.5"; }, 1,
     "Число повторений: «2.5» — не целое число; нужно от 1 до 2147483647."},
    {"zero takts", [](ExperimentForm& f) { f.takts = "0"; }, 1, "Число тактов должно быть от 1 до 2147483647, а не 0."},
    {"clock in words", [](ExperimentForm& f) { f.firstClock = "утро"; }, 1,
     "Первое значение часов: «утро» — не целое число (нужно от -9223372036854775808 до 9223372036854775807)."},
    {"jobs", [](ExperimentForm& f) { f.jobs = 0; }, 1, "Одновременных прогонов должно быть от 1 до 256."},
    {"empty values", [](ExperimentForm& f) { f.values = " "; }, 1,
     "Не заданы значения перебора PEREXOD1.Parametr: впишите их через запятую, например «1, 2, 3»."},
    {"a value left out", [](ExperimentForm& f) { f.values = "1,,3"; }, 1,
     "Значения перебора: PEREXOD1.Parametr: пустое значение в списке «1,,3»."},
    {"a trailing comma", [](ExperimentForm& f) { f.values = "1,2,"; }, 1,
     "Значения перебора: PEREXOD1.Parametr: пустое значение в списке «1,2,»."},
    {"a value past 32 bits", [](ExperimentForm& f) { f.values = "1, 3000000000"; }, 1,
     "Значения перебора: PEREXOD1.Parametr: значение «3000000000» — не целое число от -2147483648 до 2147483647."},
    {"no marking", [](ExperimentForm&) {}, 0, "В модели нет ни одной маркировки: прогонам нечего запускать."},
    {"too many runs", [](ExperimentForm& f) { f.replications = "2000000"; }, 1, "Эксперимент не начат: слишком много прогонов…"},
};

class ExperimentFormRefusal : public ::testing::TestWithParam<BadForm> {};

TEST_P(ExperimentFormRefusal, NamesTheField) {
  const BadForm& c = GetParam();
  ExperimentForm form = GoodForm();
  c.change(form);
  Experiment e;
  // 77 differs from the form's 100, so a refusal that had already written the takts would show.
  e.takts = 77;
  const std::string message = ReadExperimentForm(form, c.kolMark, e);
  const std::string ellipsis = "…";
  // The ellipsis takes several bytes in UTF-8, so its whole size is cut off. A message of nothing
  // but the ellipsis is compared exactly, as an empty start would match any text.
  if (c.message.size() > ellipsis.size() && c.message.ends_with(ellipsis))
    EXPECT_TRUE(message.starts_with(c.message.substr(0, c.message.size() - ellipsis.size()))) << message;
  else
    EXPECT_EQ(message, c.message);
  EXPECT_EQ(e.takts, 77);  // left as it was
}

INSTANTIATE_TEST_SUITE_P(Fields, ExperimentFormRefusal, ::testing::ValuesIn(kBadForms),
                         [](const auto& info) {
                           // GoogleTest takes no spaces in the name of a parameterised case, and
                           // the names must differ from one another.
                           std::string name = info.param.name;
                           for (char& c : name)
                             if (c == ' ') c = '_';
                           return name;
                         });

TEST(ExperimentFormTest, TimesOfTheProgress) {
  EXPECT_EQ(DurationText(0), "0:00");
  EXPECT_EQ(DurationText(-1), "0:00");
  EXPECT_EQ(DurationText(59.4), "0:59");
  // Seconds are rounded before they are split into minutes, so 59.6 gives 1:00 and not 0:60.
  EXPECT_EQ(DurationText(59.6), "1:00");
  EXPECT_EQ(DurationText(3723), "1:02:03");
  EXPECT_EQ(ExperimentTimeText(0, 10, 2), "прошло 0:02");
  // Two runs in 3 s make 1.5 s a run, and the 8 left need 12 s. With none done or none left there
  // is no estimate.
  EXPECT_EQ(ExperimentTimeText(2, 10, 3), "прошло 0:03, осталось около 0:12");
  EXPECT_EQ(ExperimentTimeText(10, 10, 15), "прошло 0:15");
}

}  // namespace
}  // namespace kaldo
