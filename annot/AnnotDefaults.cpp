/*
 * Reads and writes the per-tool annotation defaults in the settings store. A read starts from
 * StartStyle for the prefix and lays the stored values over it, so an absent key leaves the
 * starting value in place. Writing and removing put together the same prefix/field key that Key
 * builds for reading; the spellings have to stay alike or saved values are not found again.
 */
#include "annot/AnnotDefaults.h"

#include <QSet>

#include "app/IQD_RegistryManager.h"

namespace {

QString Key(const QString& prefix, const char* field) { return prefix + QLatin1Char('/') + QLatin1String(field); }

bool Among(const QString& prefix, std::initializer_list<const char*> names) {
    for (const char* name : names)
        if (prefix == QLatin1String(name)) return true;
    return false;
}

// The defaults of a reader prefix where they differ from the record's own.
AnnotToolStyle StartStyle(const QString& prefix) {
    AnnotToolStyle style;
    // As red + green × 256 + blue × 65536 this is RGB (104, 183, 65): 104 + 183 × 256 + 65 × 65536
    // = 4306792.
    if (Among(prefix, {"Underline", "Squiggly"})) style.LineColor = 4306792;
    if (prefix == QLatin1String("Strikeout")) style.LineColor = 4473593;
    if (prefix == QLatin1String("Highlight")) style.FillColor = 191487;
    return style;
}

}  // namespace

AnnotToolStyle ReadAnnotToolStyle(IQD_RegistryManager* store, const QString& prefix) {
    AnnotToolStyle style = StartStyle(prefix);
    if (!store) return style;
    const QString group = QLatin1String(kAnnotSettingsGroup);
    auto read = [&](const char* field, const QVariant& fallback) { return store->Value(Key(prefix, field), fallback, group); };
    style.LineWidth = read("LineWidth", style.LineWidth).toFloat();
    style.Alpha = read("Alpha", style.Alpha).toInt();
    style.LineColor = read("LineColor", style.LineColor).toInt();
    style.FillColor = read("FillColor", style.FillColor).toInt();
    // Presence alone counts, so a stored false also reads as filled; switching the fill off takes
    // RemoveAnnotDefault, not a written value.
    style.bFillColor = store->Contains(Key(prefix, "bFillColor"), group);
    style.LineStyle = read("LineStyle", style.LineStyle).toInt();
    if (store->Contains(Key(prefix, "Creator"), group)) {
        const QVariant creator = read("Creator", QStringLiteral(" "));
        // A key that holds a null or invalid value keeps the starting text, as an absent key does.
        if (creator.isValid() && !creator.isNull()) style.Creator = creator.toString();
    }
    if (store->Contains(Key(prefix, "Remark"), group)) {
        const QVariant remark = read("Remark", QStringLiteral(" "));
        if (remark.isValid() && !remark.isNull()) style.Remark = remark.toString();
    }
    return style;
}

void WriteAnnotDefault(IQD_RegistryManager* store, const QString& prefix, const QString& field,
                       const QVariant& value) {
    // An empty prefix would give a key such as "/LineWidth" that belongs to no tool.
    if (!store || prefix.isEmpty()) return;
    QVariant stored = value;
    if (field == QLatin1String("LineWidth")) {
        // The float's shortest text read back as a double: "0.3", not the
        // float's 0.30000001192092896.
        const float width = value.toFloat();
        stored = QString::number(width, 'g', 7).toDouble();
    }
    store->SetValue(prefix + QLatin1Char('/') + field, stored, QLatin1String(kAnnotSettingsGroup));
}

void RemoveAnnotDefault(IQD_RegistryManager* store, const QString& prefix, const QString& field) {
    if (!store || prefix.isEmpty()) return;
    store->Remove(prefix + QLatin1Char('/') + field, QLatin1String(kAnnotSettingsGroup));
}
