// The face name new text and the font choosers start from.
#pragma once

#include <QString>

// The family fontconfig picks for "sans-serif:lang=zh-cn" (the system's
// default face for Chinese text); "SimSun" is given as "宋体". Empty when
// fontconfig has no match.
QString GetDefaultFontFamily();
