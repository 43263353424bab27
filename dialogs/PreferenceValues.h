// The preferences of group "prefersetting" as the preferences dialog shows
// them, read from and written to the settings store without widgets: what
// a load shows (the defaults of PreferenceKeys.h for absent keys, the
// dialog's own layout 1 for an absent "PageLayout"), what a confirmation
// writes (every key with its type; the five colour keys only when the
// colour choice changed) and the removal of the whole group that restores
// the defaults.
#pragma once

#include <cstdint>

#include <QString>

class IQD_RegistryManager;

struct PreferenceValues {
    // The document page (no row of the dialog's list leads to it).
    bool checkNameSpace = false;
    bool checkOfdA = true;
    bool autoSave = false;
    int autoSaveMinutes = 3;  // 1 .. 99
    bool saveAsEmbedFont = false;
    bool saveAsLinearize = false;
    // Reading.
    int navPanel = 0;    // 0 .. 6
    int pageLayout = 1;  // 0 .. 5
    bool fullScreen = false;
    bool hideToolBar = false;
    bool hideStatusBar = false;
    int zoomMode = 0;  // 0 .. 3
    float zoomTo = 100.0f;  // percent, 8.33 .. 6400
    bool recordHistory = false;
    // Colours, BGR words 0x00BBGGRR (ColorFromBgr, BgrOf).
    bool useAppColor = true;
    uint32_t pageBgColor = 0xFFFFFFu;
    uint32_t textColor = 0x000000u;
    bool onlyForWB = false;
    // Trust and seals.
    bool openMediaAsk = true;
    bool openFAAsk = true;
    bool openLinkAsk = true;
    bool openVerify = false;
    bool clickVerify = false;
    bool setGrey = true;
    // Cover-up (no row either).
    bool coverupShow = true;
    bool coverupPrint = true;
    // Common.
    bool snapshotToFile = true;
    QString userName;

    bool operator==(const PreferenceValues&) const = default;
};

// What the dialog shows: each key as stored, else its default; numbers
// outside their ranges give the default too. userName is the name the
// application holds (it is not read from the store here).
PreferenceValues LoadPreferenceValues(IQD_RegistryManager& store, const QString& userName);

// Whether a confirmation with values writes the colour keys: not when the
// stored and the chosen "bUseAppColor" are both true, nor when both are
// false and the two colours and "bOnlyForWB" equal the stored ones.
bool ColourChoiceChanged(IQD_RegistryManager& store, const PreferenceValues& values);

// Writes every key of the dialog with its type (bool, int, uint, float,
// string) to "prefersetting"; the colour keys ("bUseAppColor", "ColorMode"
// 0 for the program's colours and 3 for custom ones, "PageBgColor",
// "TextColor", "bOnlyForWB") only when ColourChoiceChanged. True when the
// colour keys were written.
bool WritePreferenceValues(IQD_RegistryManager& store, const PreferenceValues& values);

// Removes the whole group "prefersetting" at once.
void RemovePreferenceGroup(IQD_RegistryManager& store);
