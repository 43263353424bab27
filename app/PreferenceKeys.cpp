/*
 * Holds one table of preference names, types and defaults, and looks defaults up in it.
 * PreferenceDefault searches the list that PreferenceKeys returns, except for the user name, which
 * it works out on each call.
 */
#include "app/PreferenceKeys.h"

#include <QDir>

const std::vector<PreferenceKey>& PreferenceKeys() {
    using T = PreferenceType;
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. The literal decides the type inside the QVariant, so a kFloat entry needs the f
    // suffix and a kUInt entry the u.
    static const std::vector<PreferenceKey> keys = {
        {"bCheckNameSpace", T::kBool, false},
        {"bCheckOFDA", T::kBool, true},
        {"bAutoSave", T::kBool, false},
        {"AutoSaveTime", T::kInt, 3},
        {"bSaveasEmbedFont", T::kBool, false},
        {"bSaveasLinearize", T::kBool, false},
        {"NavPanel", T::kInt, 0},
        // The preferences dialog shows 1 when the key is absent; the views
        // open in layout 0.
        {"PageLayout", T::kInt, 0},
        {"FullScreen", T::kBool, false},
        {"HideToolBar", T::kBool, false},
        {"HideStatusBar", T::kBool, false},
        {"ZoomMode", T::kInt, 0},
        {"ZoomTo", T::kFloat, 100.0f},
        {"RecordHistory", T::kBool, false},
        {"bUseAppColor", T::kBool, true},
        {"PageBgColor", T::kUInt, 0xFFFFFFu},
        {"TextColor", T::kUInt, 0x000000u},
        {"bOnlyForWB", T::kBool, false},
        {"ColorMode", T::kInt, 0},
        {"bOpenMediaAsk", T::kBool, true},
        {"bOpenFAAsk", T::kBool, true},
        {"bOpenLinkAsk", T::kBool, true},
        {"bOpenVerify", T::kBool, false},
        {"bClickVerify", T::kBool, false},
        {"bSetGrey", T::kBool, true},
        {"bCoverupPrint_Show", T::kBool, true},
        {"bCoverupPrint_Print", T::kBool, true},
        {"bSnapshotToFile", T::kBool, true},
        {"qsUserName", T::kString, QVariant()},
        {"bShowVerifySealDlg", T::kBool, false},
        {"bShowSnapShotMsg", T::kBool, true},
    };
    return keys;
}

QVariant PreferenceDefault(const QString& key) {
    // Answered before the search, because the table's entry holds only an invalid value. A home
    // folder "/home/anna" gives "anna".
    if (key == QLatin1String("qsUserName")) return QDir::homePath().section(QLatin1Char('/'), -1);
    for (const PreferenceKey& entry : PreferenceKeys())
        if (key == QLatin1String(entry.name)) return entry.defaultValue;
    return QVariant();
}
