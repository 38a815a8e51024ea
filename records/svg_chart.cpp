#include "records/svg_chart.h"

QString SvgChartOpening(const QString& extraClass, const QString& key, const QString& value,
                        int width, int height) {
    const QString classes =
        extraClass.isEmpty() ? QStringLiteral("chart") : QStringLiteral("chart ") + extraClass;
    return QString(
               "<svg class=\"%1\" data-%2=\"%3\" width=\"%4\" height=\"%5\" "
               "viewBox=\"0 0 %4 %5\" xmlns=\"http://www.w3.org/2000/svg\">")
        .arg(classes, key, value.toHtmlEscaped())
        .arg(width)
        .arg(height);
}

QString SvgChartAxes(int left, int top, int plotWidth, int plotHeight) {
    return QString(
               "<line x1=\"%1\" y1=\"%2\" x2=\"%1\" y2=\"%3\" stroke=\"#999\"/>"
               "<line x1=\"%1\" y1=\"%3\" x2=\"%4\" y2=\"%3\" stroke=\"#999\"/>")
        .arg(left)
        .arg(top)
        .arg(top + plotHeight)
        .arg(left + plotWidth);
}
