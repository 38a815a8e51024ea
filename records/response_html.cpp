#include "records/response_html.h"

#include <QByteArray>
#include <algorithm>
#include <cmath>

#include "records/finding_words.h"
#include "records/svg_chart.h"

namespace {

constexpr int kWidth = 560;
constexpr int kHeight = 230;
constexpr int kLeft = 48;  // room for "100%"
constexpr int kRight = 16;
constexpr int kTop = 12;
constexpr int kBottom = 36;  // room for the two ends' settings and the axis' name
constexpr int kPlotWidth = kWidth - kLeft - kRight;
constexpr int kPlotHeight = kHeight - kTop - kBottom;

QString Esc(const QString& text) {
    return text.toHtmlEscaped();
}

// Exposure spreads its steps on a log scale, so its axis is one; the others
// are even.
bool LogAxis(ResponseControl control) {
    return control == ResponseControl::kExposure;
}

// Where a setting lies across the plot, from 0 to 1.
double Across(const ResponseCurve& curve, double value) {
    double low = curve.steps.front().set, high = curve.steps.back().set;
    for (const ResponseStep& step : curve.steps) {
        low = std::min<double>(low, step.set);
        high = std::max<double>(high, step.set);
    }
    if (LogAxis(curve.control) && low > 0) {
        low = std::log(low);
        high = std::log(high);
        value = std::log(std::max(value, 1.0));
    }
    return high > low ? (value - low) / (high - low) : 0.5;
}

QString Chart(const ResponseCurve& curve) {
    const auto xOf = [&](const ResponseStep& step) {
        return kLeft + Across(curve, step.set) * kPlotWidth;
    };
    const auto yOf = [](double percent) {
        return kTop + kPlotHeight - std::clamp(percent, 0.0, 100.0) * kPlotHeight / 100.0;
    };
    const QString name = QString::fromLatin1(ResponseControlName(curve.control));
    QString svg = SvgChartOpening(QStringLiteral("response-chart"), QStringLiteral("control"), name,
                                  kWidth, kHeight);
    // The axes, the levels 0, 50 and 100% and saturation.
    svg += SvgChartAxes(kLeft, kTop, kPlotWidth, kPlotHeight);
    for (int percent : {0, 50, 100}) {
        svg += QString("<text x=\"%1\" y=\"%2\" font-size=\"11\" text-anchor=\"end\">%3%</text>")
                   .arg(kLeft - 4)
                   .arg(yOf(percent) + 4, 0, 'f', 1)
                   .arg(percent);
    }
    svg += QString(
               "<line class=\"saturation\" x1=\"%1\" y1=\"%2\" x2=\"%3\" y2=\"%2\" "
               "stroke=\"#888\" stroke-dasharray=\"4 3\"/>"
               "<text x=\"%3\" y=\"%4\" font-size=\"10\" fill=\"#555\" "
               "text-anchor=\"end\">saturation</text>")
               .arg(kLeft)
               .arg(yOf(PercentOfFullScale(kSaturation)), 0, 'f', 1)
               .arg(kLeft + kPlotWidth)
               .arg(yOf(PercentOfFullScale(kSaturation)) + 12, 0, 'f', 1);
    svg += QString(
               "<text x=\"%1\" y=\"%2\" font-size=\"11\">%3</text>"
               "<text x=\"%4\" y=\"%2\" font-size=\"11\" text-anchor=\"end\">%5</text>"
               "<text x=\"%6\" y=\"%7\" font-size=\"11\" text-anchor=\"middle\" "
               "fill=\"#555\">%8%9</text>")
               .arg(kLeft)
               .arg(kTop + kPlotHeight + 14)
               .arg(Esc(ControlValueWords(curve.control, curve.steps.front().set)))
               .arg(kLeft + kPlotWidth)
               .arg(Esc(ControlValueWords(curve.control, curve.steps.back().set)))
               .arg(kLeft + kPlotWidth / 2)
               .arg(kHeight - 4)
               .arg(Esc(ControlTitle(curve.control)))
               .arg(LogAxis(curve.control) ? QStringLiteral(" (log scale)") : QString());
    // Each channel thin in its colour, the mean level bold over them.
    struct Series {
        const char* cls;
        const char* colour;
        double width;
        double (*of)(const FrameLevel&);
    };
    const Series series[] = {
        {"red", "#d33", 1, [](const FrameLevel& l) { return l.red; }},
        {"green", "#3a3", 1, [](const FrameLevel& l) { return l.green; }},
        {"blue", "#36c", 1, [](const FrameLevel& l) { return l.blue; }},
        {"level", "#1f5fa8", 2.5, [](const FrameLevel& l) { return l.Mean(); }},
    };
    for (const Series& s : series) {
        QString path;
        for (const ResponseStep& step : curve.steps) {
            path += QString("%1%2 %3")
                        .arg(path.isEmpty() ? QLatin1Char('M') : QLatin1Char('L'))
                        .arg(xOf(step), 0, 'f', 1)
                        .arg(yOf(PercentOfFullScale(s.of(step.level))), 0, 'f', 1);
        }
        svg += QString(
                   "<path class=\"%1\" d=\"%2\" fill=\"none\" stroke=\"%3\" stroke-width=\"%4\" "
                   "stroke-opacity=\"%5\"/>")
                   .arg(QLatin1String(s.cls), path, QLatin1String(s.colour))
                   .arg(s.width)
                   .arg(s.width > 1 ? 1.0 : 0.6);
    }
    for (const ResponseStep& step : curve.steps) {
        svg += QString(
                   "<circle class=\"step\" data-set=\"%1\" cx=\"%2\" cy=\"%3\" r=\"4\" "
                   "fill=\"#1f5fa8\"><title>%4: %5% of full scale</title></circle>")
                   .arg(step.set)
                   .arg(xOf(step), 0, 'f', 1)
                   .arg(yOf(PercentOfFullScale(step.level.Mean())), 0, 'f', 1)
                   .arg(Esc(ControlValueWords(curve.control, step.set)))
                   .arg(PercentOfFullScale(step.level.Mean()), 0, 'f', 1);
    }
    return svg + QStringLiteral("</svg>");
}

// The sweep's captures, each a small picture linking to its file.
QString Captures(const ResponseCurve& curve,
                 const std::function<QString(const std::string&)>& link) {
    QString html = "<div class=\"sheet response-captures\">";
    for (const ResponseStep& step : curve.steps) {
        if (step.capture.empty()) continue;
        const QString file = Esc(QString::fromStdString(step.capture));
        const QString value = Esc(ControlValueWords(curve.control, step.set));
        QString picture = file;  // where no picture could be made
        if (!step.thumbnail.jpeg.empty()) {
            const QByteArray jpeg = QByteArray::fromStdString(step.thumbnail.jpeg).toBase64();
            picture = QString(
                          "<img src=\"data:image/jpeg;base64,%1\" width=\"%2\" height=\"%3\" "
                          "alt=\"%4\">")
                          .arg(QString::fromLatin1(jpeg))
                          .arg(step.thumbnail.width)
                          .arg(step.thumbnail.height)
                          .arg(file);
        }
        html += QString("<div class=\"thumb small\"><a href=\"%1\">%2</a>%3</div>")
                    .arg(link(step.capture), picture, value);
    }
    return html + "</div>";
}

}  // namespace

QString ResponseSection(const RunRecord& record,
                        const std::function<QString(const std::string&)>& link) {
    QString html;
    for (const Note& note : record.notes) {
        const ResponseCurve& curve = note.curve;
        if (note.kind != NoteKind::kResponseCurve || curve.steps.empty()) continue;
        html +=
            QString("<h3>%1, sweep %2</h3>").arg(Esc(ControlTitle(curve.control))).arg(curve.sweep);
        html += QString("<div class=\"sweep\">%1%2</div>").arg(Chart(curve), Captures(curve, link));
        html += QString("<p class=\"curve\">%1</p>").arg(Esc(ResponseCurveWords(curve)));
    }
    return html.isEmpty() ? html : "<h2>Response</h2>" + html;
}
