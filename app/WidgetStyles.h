// Screen resolution and the shared look of the application's widgets.
// GUI thread only.
#pragma once

#include <QList>

class IQD_App;
class QWidget;

// The primary screen's logical horizontal DPI (96 without a screen).
int GetLogicalDpiX();
// True above 96 logical DPI.
bool IsHighDpi();
// min(logical DPI y / 96, logical DPI x / 96); 1.0 without a screen.
float GetDpiScale();
// Above 96 DPI: fixes the widget's size to its size times GetDpiScale()
// (cut, with the font one point smaller, to the desktop less 149 pixels
// each way when larger) and, unless noChildren, scales the geometry of its
// child widgets the same way. Nothing at 96 DPI or less.
void ScaleWidgetForDpi(IQD_App* app, QWidget* widget, bool noChildren = false);

// The shared look: combo boxes and table widgets get the shared item
// delegate; list widgets, tree widgets and tree views the shared item
// colours (hover rgb(218,240,232), selected rgb(175,218,202) on black);
// line edits, text edits, spin boxes and date-time edits the selection
// colours rgb(175,218,202) on black. Other widgets are left alone.
void ApplyItemViewStyles(const QList<QWidget*>& widgets);
