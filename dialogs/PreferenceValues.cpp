/*
 * Moves the preferences between the settings store and a plain PreferenceValues struct. Reading
 * goes through typed helpers that replace unusable numbers by a fallback, so a load yields a
 * complete struct even from an empty or damaged group. Writing goes through one helper that fixes
 * the group, and the colour keys are first compared with what the store still holds. The functions
 * keep no state of their own: the store passed in is the only thing they share, so the order of
 * reads and writes on it matters.
 */
#include "dialogs/PreferenceValues.h"

#include <QVariant>

#include "app/IQD_RegistryManager.h"
#include "app/PreferenceKeys.h"

namespace {

// Qt turns text into a bool too: "false", "0" and an empty string read as false, any other text as
// true, so a store that hands back strings still works.
bool ReadBool(IQD_RegistryManager& store, const char* key) {
    const QString name = QLatin1String(key);
    return store.Value(name, PreferenceDefault(name), kGroupPreferences).toBool();
}

// The stored integer, or fallback when it is absent, not a number or
// outside low .. high.
int ReadInt(IQD_RegistryManager& store, const char* key, int fallback, int low, int high) {
    const QString name = QLatin1String(key);
    bool ok = false;
    const int value = store.Value(name, fallback, kGroupPreferences).toInt(&ok);
    // Both bounds are inclusive. With 1 .. 99 and a default of 3, a stored 99 is kept, while 0,
    // 120 or "abc" give 3. The fallback itself is not checked against the range, so callers must
    // pass one that lies inside it.
    return ok && value >= low && value <= high ? value : fallback;
}

uint32_t ReadColour(IQD_RegistryManager& store, const char* key) {
    const QString name = QLatin1String(key);
    const QVariant fallback = PreferenceDefault(name);
    bool ok = false;
    const uint value = store.Value(name, fallback, kGroupPreferences).toUInt(&ok);
    // The mask keeps the 24 colour bits: a stored 0xFF112233 reads as 0x00112233. Without it a set
    // top byte would make ColourChoiceChanged see a difference between two equal colours.
    return ok ? (value & 0xFFFFFFu) : fallback.toUInt();
}

// The QVariant keeps the C++ type of the field given, so the type of a PreferenceValues member
// decides the type handed to the store.
void Write(IQD_RegistryManager& store, const char* key, const QVariant& value) {
    store.SetValue(QLatin1String(key), value, kGroupPreferences);
}

}  // namespace

PreferenceValues LoadPreferenceValues(IQD_RegistryManager& store, const QString& userName) {
    PreferenceValues v;
    v.checkNameSpace = ReadBool(store, "bCheckNameSpace");
    v.checkOfdA = ReadBool(store, "bCheckOFDA");
    v.autoSave = ReadBool(store, "bAutoSave");
    v.autoSaveMinutes = ReadInt(store, "AutoSaveTime", PreferenceDefault("AutoSaveTime").toInt(), 1, 99);
    v.saveAsEmbedFont = ReadBool(store, "bSaveasEmbedFont");
    v.saveAsLinearize = ReadBool(store, "bSaveasLinearize");
    v.navPanel = ReadInt(store, "NavPanel", PreferenceDefault("NavPanel").toInt(), 0, 6);
    // The dialog shows "单页连续" for an absent layout (the views open in 0).
    v.pageLayout = ReadInt(store, "PageLayout", 1, 0, 5);
    v.fullScreen = ReadBool(store, "FullScreen");
    v.hideToolBar = ReadBool(store, "HideToolBar");
    v.hideStatusBar = ReadBool(store, "HideStatusBar");
    v.zoomMode = ReadInt(store, "ZoomMode", PreferenceDefault("ZoomMode").toInt(), 0, 3);
    {
        const QVariant fallback = PreferenceDefault("ZoomTo");
        bool ok = false;
        const float zoom = store.Value(QStringLiteral("ZoomTo"), fallback, kGroupPreferences).toFloat(&ok);
        // A value that is no number, one outside the limits, and NaN (which fails both
        // comparisons) all give the default. The limits are float literals because zoom is a
        // float: 8.33 read as float equals 8.33f and passes.
        v.zoomTo = ok && zoom >= 8.33f && zoom <= 6400.0f ? zoom : fallback.toFloat();
    }
    v.recordHistory = ReadBool(store, "RecordHistory");
    v.useAppColor = ReadBool(store, "bUseAppColor");
    v.pageBgColor = ReadColour(store, "PageBgColor");
    v.textColor = ReadColour(store, "TextColor");
    v.onlyForWB = ReadBool(store, "bOnlyForWB");
    v.openMediaAsk = ReadBool(store, "bOpenMediaAsk");
    v.openFAAsk = ReadBool(store, "bOpenFAAsk");
    v.openLinkAsk = ReadBool(store, "bOpenLinkAsk");
    v.openVerify = ReadBool(store, "bOpenVerify");
    v.clickVerify = ReadBool(store, "bClickVerify");
    v.setGrey = ReadBool(store, "bSetGrey");
    v.coverupShow = ReadBool(store, "bCoverupPrint_Show");
    v.coverupPrint = ReadBool(store, "bCoverupPrint_Print");
    v.snapshotToFile = ReadBool(store, "bSnapshotToFile");
    v.userName = userName;
    return v;
}

bool ColourChoiceChanged(IQD_RegistryManager& store, const PreferenceValues& values) {
    const bool storedUseApp = ReadBool(store, "bUseAppColor");
    // While the program's colours stay in use the custom ones have no effect, so edits to them
    // alone do not count as a change and are not written.
    if (storedUseApp && values.useAppColor) return false;
    if (!storedUseApp && !values.useAppColor && ReadColour(store, "PageBgColor") == values.pageBgColor &&
        ReadColour(store, "TextColor") == values.textColor && ReadBool(store, "bOnlyForWB") == values.onlyForWB)
        return false;
    return true;
}

bool WritePreferenceValues(IQD_RegistryManager& store, const PreferenceValues& v) {
    Write(store, "bCheckNameSpace", v.checkNameSpace);
    Write(store, "bCheckOFDA", v.checkOfdA);
    Write(store, "bAutoSave", v.autoSave);
    Write(store, "AutoSaveTime", v.autoSaveMinutes);
    Write(store, "bSaveasEmbedFont", v.saveAsEmbedFont);
    Write(store, "bSaveasLinearize", v.saveAsLinearize);
    Write(store, "NavPanel", v.navPanel);
    Write(store, "PageLayout", v.pageLayout);
    Write(store, "FullScreen", v.fullScreen);
    Write(store, "HideToolBar", v.hideToolBar);
    Write(store, "HideStatusBar", v.hideStatusBar);
    Write(store, "ZoomMode", v.zoomMode);
    Write(store, "ZoomTo", v.zoomTo);
    Write(store, "RecordHistory", v.recordHistory);
    // Must run before the first colour key is written, because it compares v with the store. Once
    // "bUseAppColor" and the colours were stored, v would be compared with itself and the result
    // would be false.
    const bool colours = ColourChoiceChanged(store, v);
    if (colours) {
        Write(store, "bUseAppColor", v.useAppColor);
        // Derived from useAppColor and written beside it so that the two keys agree;
        // LoadPreferenceValues does not read it back.
        Write(store, "ColorMode", v.useAppColor ? 0 : 3);
        Write(store, "PageBgColor", static_cast<uint>(v.pageBgColor));
        Write(store, "TextColor", static_cast<uint>(v.textColor));
        Write(store, "bOnlyForWB", v.onlyForWB);
    }
    Write(store, "bOpenMediaAsk", v.openMediaAsk);
    Write(store, "bOpenFAAsk", v.openFAAsk);
    Write(store, "bOpenLinkAsk", v.openLinkAsk);
    Write(store, "bOpenVerify", v.openVerify);
    Write(store, "bClickVerify", v.clickVerify);
    Write(store, "bSetGrey", v.setGrey);
    Write(store, "bCoverupPrint_Show", v.coverupShow);
    Write(store, "bCoverupPrint_Print", v.coverupPrint);
    Write(store, "bSnapshotToFile", v.snapshotToFile);
    Write(store, "qsUserName", v.userName);
    return colours;
}

void RemovePreferenceGroup(IQD_RegistryManager& store) { store.Remove(kGroupPreferences, QString()); }
