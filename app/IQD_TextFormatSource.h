// A tool with an in-place text edit that fills the ribbon's "格式" page: the
// page's items (font name, font size) ask the current tool for the values
// of their commands (kCmdFormatFontName, kCmdFormatFontSize) when the page
// is brought forward. GUI thread only.
#pragma once

#include <QVariant>

class IQD_TextFormatSource {
public:
    virtual ~IQD_TextFormatSource() = default;
    // The value of the command for the text edited now; invalid when
    // nothing is edited or for another command.
    virtual QVariant FormatValue(int id) const = 0;
};
