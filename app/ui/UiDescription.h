// The user-interface description: what the reader's ribbon, quick-access
// bar, backstage view, context menus and side-panel buttons hold, read from
// an XML file (":/res/ui_data_reader.xml") without widgets.
//
// The format: root "uidata" (version 1) with "quickaccess" (items),
// "backstage" (items), "ribbon" (pages of groups of items), "menus" (menus
// of items, separators and submenus) and "panels" (type 9, panel entries).
// Attributes: name, title, tooltip, icon, keytip, shortcut, cmdid,
// instance, type, checkable, visible; panels add index and both.
#pragma once

#include <vector>

#include <QByteArray>
#include <QString>

// Item kinds of the "type" attribute.
enum UiItemType {
    kUiButton = 1,
    kUiCheck = 2,
    kUiMenuButton = 3,  // its child items form the menu
    kUiLineEdit = 4,
    kUiComboBox = 5,
    kUiColorButton = 6,
    kUiPanelsNode = 9,
    kUiFindGroup = 20,  // a group laid out as the find box
};

// One item; in menus also a separator or a submenu (children are its items).
struct UiItemDesc {
    enum class Kind { Item, Separator, Submenu };
    Kind kind = Kind::Item;
    QString name, title, tooltip, icon, keytip, shortcut, instance;
    int cmdid = 0;
    int type = kUiButton;
    bool checkable = false;
    bool visible = true;
    std::vector<UiItemDesc> children;
};

struct UiGroupDesc {
    QString name, title, keytip;
    int type = 0;
    bool visible = true;
    std::vector<UiItemDesc> items;
};

struct UiPageDesc {
    QString name, title, keytip;
    bool visible = true;
    std::vector<UiGroupDesc> groups;
};

struct UiMenuDesc {
    QString name;
    std::vector<UiItemDesc> items;
};

struct UiPanelDesc {
    QString name, title, tooltip, icon;
    int index = 0;
    bool both = false;  // offered in PDF frames too
};

struct UiDescription {
    int version = 0;
    QString backstageTitle, backstageKeytip;
    std::vector<UiItemDesc> quickAccess;
    std::vector<UiItemDesc> backstage;
    std::vector<UiPageDesc> pages;
    std::vector<UiMenuDesc> menus;
    std::vector<UiPanelDesc> panels;

    const UiMenuDesc* FindMenu(const QString& name) const;
    const UiPageDesc* FindPage(const QString& name) const;
};

// Reads a description. A document that is not well-formed XML, or whose
// root is not "uidata", gives false, an empty description and the reason
// in error. Nameless items, groups and pages are left out; each one adds a
// line to skipped.
bool ParseUiDescription(const QByteArray& xml, UiDescription& out, QString& error,
                        std::vector<QString>* skipped = nullptr);

// Reads the file (a resource path or a file path) and parses it, writing
// one "OFD_General" log line for a file that cannot be read or parsed and
// one for each item left out; the description is then empty or partial,
// never a reason to stop.
UiDescription LoadUiDescription(const QString& path);
