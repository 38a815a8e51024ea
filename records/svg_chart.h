// The frame the run page's charts share: the opening of an inline SVG chart
// and its two axes.
#pragma once

#include <QString>

// `<svg class="chart CLASS" data-KEY="VALUE" ...>` of `width` by `height`
// pixels; `value` is escaped here.
QString SvgChartOpening(const QString& extraClass, const QString& key, const QString& value,
                        int width, int height);
// The left and the bottom axis around a plot of `plotWidth` by `plotHeight`
// whose top left corner is at (`left`, `top`).
QString SvgChartAxes(int left, int top, int plotWidth, int plotHeight);
