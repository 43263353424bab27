// The annotation tool defaults of the settings group "Annot": a key is the
// prefix (an annotation subtype or a tool's prefix), "/" and the field
// ("Rectangle/LineWidth"). Fields: "LineWidth" (float, millimetres),
// "Alpha" (0-255), "LineColor" and "FillColor" (red + green × 256 + blue ×
// 65536), "bFillColor" (fill is on while the key exists, whatever it
// holds), "LineStyle" (0-6), "Creator", "Remark".
//
// Readers pass their own defaults for absent keys, by prefix (drawing tools,
// markup, links and text boxes, stamps, attachments, proof-reading marks).
// "LineWidth" is written as a double, so the store holds "0.3" and every
// reader's float conversion gives the value written. Any thread.
#pragma once

#include <QString>
#include <QVariant>

#include "annot/AnnotToolStyle.h"

class IQD_RegistryManager;

inline constexpr const char* kAnnotSettingsGroup = "Annot";

// The style a tool of prefix starts from: every key that is present, the
// prefix's defaults for the others. "Creator" and "Remark" keep the given
// start values when absent.
AnnotToolStyle ReadAnnotToolStyle(IQD_RegistryManager* store, const QString& prefix);

// Writes prefix/field; a float LineWidth is stored as the double of its
// shortest decimal text.
void WriteAnnotDefault(IQD_RegistryManager* store, const QString& prefix, const QString& field,
                       const QVariant& value);
void RemoveAnnotDefault(IQD_RegistryManager* store, const QString& prefix, const QString& field);
