/*
 * Decides from the arguments and the environment how the desktop program starts. PrepareStart
 * answers a help or version request, or else sets the platform variable, which Qt reads when the
 * application object is constructed. ModelArgument works later, on the arguments Qt has left over.
 * PlatformToChoose receives the environment as a parameter, so its answer depends only on what it
 * is given.
 */
#include "app/CommandLine.h"

#include <QByteArray>
#include <cstdio>
#include <ostream>

namespace kaldo {

namespace {

const QString kEndOfOptions = QStringLiteral("--");

bool IsHelp(const QString& argument) {
  return argument == QStringLiteral("--help") || argument == QStringLiteral("-h");
}
bool IsVersion(const QString& argument) { return argument == QStringLiteral("--version"); }

void Print(const QString& text) {
  // The output is UTF-8 whatever the locale. It goes out as counted bytes, and the flush makes it
  // visible before the program ends.
  const QByteArray bytes = text.toUtf8();
  std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stdout);
  std::fflush(stdout);
}

QString Environment(const char* name) { return qEnvironmentVariable(name); }

}  // namespace

QString HelpText() {
  return QStringLiteral(
      "Использование: kaldo [ПАРАМЕТРЫ] [--] [МОДЕЛЬ.ALF]\n"
      "\n"
      "KALDO — система моделирования на основе E-сетей: сеть рисуется в рабочей области,\n"
      "процедуры элементов пишутся в текстовом редакторе, модель прогоняется по тактам в окне\n"
      "анимации. МОДЕЛЬ.ALF открывается при запуске, её процедуры читаются из МОДЕЛЬ.ald рядом.\n"
      "Если программа уже запущена, она выходит на передний план, а файл не открывается.\n"
      "\n"
      "Параметры:\n"
      "  -h, --help   Показать эту справку и выйти\n"
      "  --version    Показать версию и выйти\n"
      "  --           Дальше только имя модели (для файла, имя которого начинается с «-»)\n"
      "Принимаются и стандартные параметры Qt, например -platform xcb или -style fusion.\n"
      "\n"
      "Окружение:\n"
      "  KALDO_HOME           Папка данных: tevan.ini, $$ris.emf, файлы статистики,\n"
      "                       автосохранение (autosave/). Без неё — папка программы, если в неё\n"
      "                       можно писать и программа не установлена, иначе\n"
      "                       $XDG_CONFIG_HOME/kaldo (~/.config/kaldo), а автосохранение —\n"
      "                       в $XDG_STATE_HOME/kaldo/autosave (~/.local/state/kaldo/autosave)\n"
      "  KALDO_NO_REGISTER=1  Не регистрировать тип файлов .alf в папке пользователя\n"
      "  QT_QPA_PLATFORM      Платформа Qt. В сеансе Wayland, где есть XWayland, программа\n"
      "                       выбирает xcb (X11), чтобы самой расставлять свои окна;\n"
      "                       QT_QPA_PLATFORM=wayland оставляет Wayland\n"
      "\n"
      "Коды завершения: 0 — программа закрыта (или уже запущенная вышла на передний план),\n"
      "2 — неверные аргументы.\n"
      "\n"
      "Модели без окон прогоняет kaldo-cli (kaldo-cli --help).\n");
}

QString VersionText() {
  // KALDO_VERSION must be a macro for a string literal, because it is joined to its neighbours at
  // compile time.
  return QStringLiteral("kaldo " KALDO_VERSION "\n"
                        "Лицензия GPL-3.0-or-later: GNU GPL версии 3 или любой более поздней.\n");
}

std::optional<int> PrepareStart(int argc, char** argv) {
  QStringList arguments;
  for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
  // Index 0 is the program name. The scan ends at "--", so "kaldo -- --help" names a file, and
  // when both options are given the first one is answered.
  for (int i = 1; i < arguments.size() && arguments[i] != kEndOfOptions; ++i) {
    if (IsHelp(arguments[i])) {
      Print(HelpText());
      return 0;
    }
    if (IsVersion(arguments[i])) {
      Print(VersionText());
      return 0;
    }
  }
  const QString platform = PlatformToChoose(
      {Environment("QT_QPA_PLATFORM"), Environment("WAYLAND_DISPLAY"), Environment("XDG_SESSION_TYPE"),
       Environment("DISPLAY")},
      arguments);
  // Sets the variable for this process, so Qt finds it like one set by the user. An empty answer
  // leaves the environment untouched.
  if (!platform.isEmpty()) qputenv("QT_QPA_PLATFORM", platform.toLatin1());
  return std::nullopt;
}

std::optional<QByteArray> ModelArgument(const QByteArrayList& arguments, std::ostream& errors) {
  QByteArrayList models;
  bool optionsEnded = false;
  for (qsizetype i = 1; i < arguments.size(); ++i) {
    // Arguments stay raw bytes and are not decoded, which would alter names in another encoding. A
    // lone "-" is one byte long and therefore counts as a model name, while "-x" before "--" is an
    // unknown option.
    const QByteArray& argument = arguments[i];
    if (!optionsEnded && argument == kEndOfOptions.toLatin1()) {
      optionsEnded = true;
    } else if (!optionsEnded && argument.size() > 1 && argument.startsWith('-')) {
      errors << "kaldo: неизвестный параметр «" << argument.toStdString()
             << "» (справка: kaldo --help; файл, имя которого начинается с «-»: kaldo -- ИМЯ)\n";
      return std::nullopt;
    } else {
      models << argument;
    }
  }
  if (models.size() > 1) {
    errors << "kaldo: можно открыть только одну модель, а названо " << models.size() << ": «"
           << models.join("», «").toStdString() << "»\n";
    return std::nullopt;
  }
  // An empty array means no model was named, which callers must keep apart from nullopt, the
  // refusal.
  return models.isEmpty() ? QByteArray() : models.front();
}

QString PlatformToChoose(const PlatformEnvironment& environment, const QStringList& arguments) {
  // A platform the user chose in the environment comes first, whatever its value.
  if (!environment.qtQpaPlatform.isEmpty()) return {};
  // Only the option's presence matters; its value is left to Qt. After "--" the same word would be
  // a file name.
  for (const QString& argument : arguments) {
    if (argument == kEndOfOptions) break;
    if (argument == QStringLiteral("-platform") || argument == QStringLiteral("--platform")) return {};
  }
  // Either sign of Wayland is enough, and the session type is compared without regard to case.
  const bool wayland = !environment.waylandDisplay.isEmpty() ||
                       environment.sessionType.compare(QStringLiteral("wayland"), Qt::CaseInsensitive) == 0;
  // Without DISPLAY there is no X server to connect to, so xcb could not start. For example,
  // WAYLAND_DISPLAY=wayland-0 with DISPLAY=:0 gives "xcb", and with DISPLAY unset the choice stays
  // with Qt.
  if (!wayland || environment.display.isEmpty()) return {};
  return QStringLiteral("xcb");
}

}  // namespace kaldo
