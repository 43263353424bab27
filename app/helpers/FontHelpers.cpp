/*
 * Asks fontconfig for the best match to a fixed pattern and returns its family name, releasing
 * both patterns it obtains.
 */
#include "app/helpers/FontHelpers.h"

#include <fontconfig/fontconfig.h>

#include <QCoreApplication>

QString GetDefaultFontFamily() {
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("sans-serif:lang=zh-cn"));
    if (!pattern) return QString();
    // FcFontMatch expects a pattern that has been through both substitutions, first the
    // configuration's rules and then the defaults.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    QString family;
    FcChar8* name = nullptr;
    // name points into match, so the text is copied to family before match is destroyed.
    if (match && FcPatternGetString(match, FC_FAMILY, 0, &name) == FcResultMatch && name)
        family = QString::fromUtf8(reinterpret_cast<const char*>(name));
    if (match) FcPatternDestroy(match);
    if (family == QLatin1String("SimSun")) return QCoreApplication::translate("KelvaneReader", "宋体");
    return family;
}
