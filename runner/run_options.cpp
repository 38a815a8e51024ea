#include "runner/run_options.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>

#include "camtests/test_page.h"
#include "camtests/test_property_sheet.h"
#include "platform/paths.h"

namespace {

// The Test sheet's tab order.
const std::vector<RunnableTest> kRunnableTests{
    {"snap-resolution", 0}, {"roi", 1},        {"resolution", 2}, {"snap", 3},
    {"bitdepth", 4},        {"open-close", 5}, {"trigger", 6},
};

QString OptionOf(InputRole role) {
    return role == InputRole::kTimes ? QStringLiteral("--times") : QStringLiteral("--interval");
}

QString RuleText(InputRule rule) {
    return rule == InputRule::kPositiveEven ? QStringLiteral("an even whole number above 0")
                                            : QStringLiteral("a whole number above 0");
}

CommandLine UsageError(const QString& error) {
    return CommandLine{CommandLine::Kind::kUsageError, {}, error};
}

const RunnableTest* FindTest(const QString& name) {
    const auto it =
        std::find_if(kRunnableTests.begin(), kRunnableTests.end(),
                     [&](const RunnableTest& t) { return name == QLatin1String(t.name); });
    return it == kRunnableTests.end() ? nullptr : &*it;
}

QString TestNames() {
    QStringList names;
    for (const RunnableTest& t : kRunnableTests) names << QString::fromLatin1(t.name);
    return names.join(QStringLiteral(", "));
}

// Each number the page needs is given and passes the page's rule; none is
// given that the page has no edit for. Empty when all is well.
QString CheckNumbers(const RunOptions& options, const QStringList& texts) {
    const std::vector<TestInput> inputs = InputsOfTest(options.test);
    const QString test = QString::fromLatin1(options.test.name);
    for (InputRole role : {InputRole::kTimes, InputRole::kInterval}) {
        const auto input = std::find_if(inputs.begin(), inputs.end(),
                                        [role](const TestInput& i) { return i.role == role; });
        const std::optional<int>& value =
            role == InputRole::kTimes ? options.times : options.interval;
        const QString& text = texts[role == InputRole::kTimes ? 0 : 1];
        if (input == inputs.end()) {
            if (!text.isNull()) return QString("the %1 test takes no %2").arg(test, OptionOf(role));
            continue;
        }
        if (text.isNull()) return QString("the %1 test needs %2 N").arg(test, OptionOf(role));
        if (!value || !InputRuleAllows(input->rule, *value)) {
            return QString("%1 must be %2 for the %3 test, not \"%4\"")
                .arg(OptionOf(role), RuleText(input->rule), test, text);
        }
    }
    return {};
}

bool IsHelpOption(const QString& argument) {
    return argument == QLatin1String("--help") || argument == QLatin1String("-h");
}

bool IsValueOption(const QString& argument) {
    static const QStringList options{"--run",    "--times",  "--interval",
                                     "--camera", "--report", "--output"};
    return options.contains(argument);
}

}  // namespace

const std::vector<RunnableTest>& RunnableTests() {
    return kRunnableTests;
}

std::vector<TestInput> InputsOfTest(const RunnableTest& test) {
    // The sheet without its window: only its pages' data is read.
    CTestPropertySheet sheet(QStringLiteral("Test"));
    const auto* page = dynamic_cast<const CTestPage*>(sheet.GetPage(test.tab));
    return page ? page->Data().inputs : std::vector<TestInput>{};
}

bool IsRunCommandLine(const QStringList& arguments) {
    return std::any_of(arguments.begin() + std::min<qsizetype>(1, arguments.size()),
                       arguments.end(),
                       [](const QString& a) { return IsHelpOption(a) || IsValueOption(a); });
}

CommandLine ParseRunCommandLine(const QStringList& arguments) {
    CommandLine line{CommandLine::Kind::kRun, {}, {}};
    RunOptions& options = line.options;
    QString testName;
    QStringList numberTexts{QString(), QString()};  // --times, --interval as typed
    bool seenCamera = false;
    bool seenReport = false;
    bool seenOutput = false;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& option = arguments[i];
        if (IsHelpOption(option)) return CommandLine{CommandLine::Kind::kHelp, {}, {}};
        if (!IsValueOption(option)) return UsageError(QString("unknown argument \"%1\"").arg(option));
        if (i + 1 >= arguments.size()) return UsageError(QString("%1 needs a value").arg(option));
        const QString value = arguments[++i];
        QString* slot = nullptr;
        bool* seen = nullptr;
        if (option == QLatin1String("--run")) {
            slot = &testName;
        } else if (option == QLatin1String("--times")) {
            slot = &numberTexts[0];
        } else if (option == QLatin1String("--interval")) {
            slot = &numberTexts[1];
        } else if (option == QLatin1String("--camera")) {
            slot = &options.camera;
            seen = &seenCamera;
        } else if (option == QLatin1String("--output")) {
            slot = &options.outputDir;
            seen = &seenOutput;
        } else {
            slot = &options.reportPath;
            seen = &seenReport;
        }
        if (!slot->isNull() || (seen && *seen))
            return UsageError(QString("%1 is given twice").arg(option));
        if (seen) *seen = true;
        *slot = value;
    }
    if (testName.isNull()) return UsageError(QStringLiteral("--run TEST is missing"));
    const RunnableTest* test = FindTest(testName);
    if (!test) {
        return UsageError(
            QString("unknown test \"%1\" (the tests: %2)").arg(testName, TestNames()));
    }
    options.test = *test;
    bool ok = false;
    if (!numberTexts[0].isNull()) {
        const int times = numberTexts[0].toInt(&ok);
        if (ok) options.times = times;
    }
    if (!numberTexts[1].isNull()) {
        const int interval = numberTexts[1].toInt(&ok);
        if (ok) options.interval = interval;
    }
    if (const QString error = CheckNumbers(options, numberTexts); !error.isEmpty())
        return UsageError(error);
    if (seenCamera && options.camera.isEmpty())
        return UsageError(QStringLiteral("--camera needs a value"));
    if (seenReport) {
        if (options.reportPath.isEmpty())
            return UsageError(QStringLiteral("--report needs a value"));
        const QFileInfo report(options.reportPath);
        if (!report.absoluteDir().exists()) {
            return UsageError(
                QString("--report: the folder %1 does not exist").arg(report.absolutePath()));
        }
        if (report.isDir())
            return UsageError(QString("--report: %1 is a folder").arg(options.reportPath));
    }
    if (seenOutput) {
        if (options.outputDir.isEmpty())
            return UsageError(QStringLiteral("--output needs a value"));
        options.outputDir = QFileInfo(options.outputDir).absoluteFilePath();
        if (!QDir().mkpath(options.outputDir) || !IsWritableFolder(options.outputDir.toStdString())) {
            return UsageError(
                QString("--output: the folder %1 cannot be written").arg(options.outputDir));
        }
    }
    return line;
}

int ChooseCamera(const QString& wanted, const QStringList& names, const QStringList& ids) {
    if (names.isEmpty()) return -1;
    if (wanted.isEmpty()) return 0;
    if (const auto i = names.indexOf(wanted); i >= 0) return static_cast<int>(i);
    if (const auto i = ids.indexOf(wanted); i >= 0) return static_cast<int>(i);
    bool ok = false;
    const int position = wanted.toInt(&ok);
    return ok && position >= 0 && position < names.size() ? position : -1;
}

QString RunUsage() {
    return QStringLiteral(
        "Usage: quorvane [--cameras SOURCES] --run TEST [--times N] [--interval N]\n"
        "                [--camera CAMERA] [--report FILE] [--output DIR]\n"
        "       quorvane [--cameras SOURCES]\n"
        "       quorvane --help\n"
        "Runs one test of the Test sheet on a camera, unattended, and exits.\n"
        "  TEST             open-close, resolution, snap, snap-resolution, roi, trigger or "
        "bitdepth\n"
        "  --times N        cycles to run (every test but roi)\n"
        "  --interval N     roi: the step of the sizes in pixels, even; trigger: ms between "
        "triggers\n"
        "  --camera CAMERA  display name, id or position in the camera list from 0 (default: 0)\n"
        "  --report FILE    write a report: JUnit XML when FILE ends in .xml, HTML when it\n"
        "                   ends in .html, JSON otherwise\n"
        "  --output DIR     make the run's folder in DIR (made when missing) instead of\n"
        "                   beside the program\n"
        "  --cameras SOURCES  where cameras come from, in either mode: a comma-separated list\n"
        "                   of sim (the simulated bench), genicam (GenICam cameras on GigE\n"
        "                   Vision and USB3 Vision) and genicam-fake (the GenICam library's\n"
        "                   in-process fake camera; no network); default sim\n"
        "Exit status: 0 every cycle ran and the test reported nothing wrong; 1 the run failed,\n"
        "was stopped (SIGINT, SIGTERM) or the camera could not be used; 2 a usage error.\n"
        "Without --run the program shows its main window.\n");
}
