// A listener of the ribbon's font controls (text colour, font name, font
// size). The text tools register one each with the application
// (IQD_App::RegisterFontSettingNotify), which tells them in registration
// order. The operations do nothing by default. GUI thread only.
#pragma once

#include <QColor>
#include <QString>

class IQD_FontSettingNotify {
public:
    virtual ~IQD_FontSettingNotify() = default;
    virtual void OnFontColorChanged(const QColor& /*color*/) {}
    virtual void OnFontNameChanged(const QString& /*name*/) {}
    // The size as the ribbon shows it, in the text objects' Size unit.
    virtual void OnFontSizeChanged(float /*size*/) {}
};
