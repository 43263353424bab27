#include "app/ui/UiDescription.h"

#include <QFile>
#include <QXmlStreamReader>

#include "app/helpers/AppLog.h"

namespace {

bool Flag(const QXmlStreamAttributes& attributes, const char* name, bool fallback) {
    const QStringView value = attributes.value(QLatin1String(name));
    if (value.isEmpty()) return fallback;
    return value == u"1" || value.compare(u"true", Qt::CaseInsensitive) == 0;
}

int Number(const QXmlStreamAttributes& attributes, const char* name, int fallback) {
    bool ok = false;
    const int value = attributes.value(QLatin1String(name)).toInt(&ok);  // C locale
    return ok ? value : fallback;
}

QString Text(const QXmlStreamAttributes& attributes, const char* name) {
    return attributes.value(QLatin1String(name)).toString();
}

class Reader {
public:
    Reader(const QByteArray& xml, std::vector<QString>* skipped) : m_xml(xml), m_skipped(skipped) {}

    bool Read(UiDescription& out) {
        if (!m_xml.readNextStartElement()) return Fail();
        if (m_xml.name() != u"uidata") {
            m_xml.raiseError(QStringLiteral("the root element is not uidata"));
            return Fail();
        }
        out.version = Number(m_xml.attributes(), "version", 0);
        while (m_xml.readNextStartElement()) {
            const QStringView section = m_xml.name();
            if (section == u"quickaccess") {
                ReadItems(out.quickAccess, "quick-access item");
            } else if (section == u"backstage") {
                out.backstageTitle = Text(m_xml.attributes(), "title");
                out.backstageKeytip = Text(m_xml.attributes(), "keytip");
                ReadItems(out.backstage, "backstage item");
            } else if (section == u"ribbon") {
                ReadPages(out.pages);
            } else if (section == u"menus") {
                ReadMenus(out.menus);
            } else if (section == u"panels") {
                ReadPanels(out.panels);
            } else {
                m_xml.skipCurrentElement();
            }
        }
        return m_xml.hasError() ? Fail() : true;
    }

    QString Error() const {
        return QStringLiteral("%1 (line %2, column %3)")
            .arg(m_xml.errorString())
            .arg(m_xml.lineNumber())
            .arg(m_xml.columnNumber());
    }

private:
    bool Fail() {
        if (!m_xml.hasError()) m_xml.raiseError(QStringLiteral("no uidata element"));
        return false;
    }

    void Skip(const char* what) {
        if (m_skipped)
            m_skipped->push_back(QStringLiteral("%1 without a name at line %2").arg(QLatin1String(what)).arg(m_xml.lineNumber()));
        m_xml.skipCurrentElement();
    }

    // One item element with its children (the menu of a menu button).
    void ReadItem(UiItemDesc& item) {
        const QXmlStreamAttributes a = m_xml.attributes();
        item.name = Text(a, "name");
        item.title = Text(a, "title");
        item.tooltip = Text(a, "tooltip");
        item.icon = Text(a, "icon");
        item.keytip = Text(a, "keytip");
        item.shortcut = Text(a, "shortcut");
        item.instance = Text(a, "instance");
        item.cmdid = Number(a, "cmdid", 0);
        item.type = Number(a, "type", kUiButton);
        item.checkable = Flag(a, "checkable", item.type == kUiCheck);
        item.visible = Flag(a, "visible", true);
        ReadMenuEntries(item.children);
    }

    // Items, separators and submenus up to the end of the current element.
    void ReadMenuEntries(std::vector<UiItemDesc>& entries) {
        while (m_xml.readNextStartElement()) {
            const QStringView element = m_xml.name();
            if (element == u"separator") {
                UiItemDesc separator;
                separator.kind = UiItemDesc::Kind::Separator;
                entries.push_back(separator);
                m_xml.skipCurrentElement();
            } else if (element == u"item" || element == u"submenu") {
                if (m_xml.attributes().value(QLatin1String("name")).isEmpty()) {
                    Skip(element == u"item" ? "menu item" : "submenu");
                    continue;
                }
                UiItemDesc item;
                ReadItem(item);
                if (element == u"submenu") item.kind = UiItemDesc::Kind::Submenu;
                entries.push_back(std::move(item));
            } else {
                m_xml.skipCurrentElement();
            }
        }
    }

    // Calls read for each child element named element that has a name;
    // other elements are skipped, nameless ones left out with a line.
    template <typename Read>
    void ForEachNamed(QStringView element, const char* what, Read read) {
        while (m_xml.readNextStartElement()) {
            if (m_xml.name() != element) {
                m_xml.skipCurrentElement();
            } else if (m_xml.attributes().value(QLatin1String("name")).isEmpty()) {
                Skip(what);
            } else {
                read(m_xml.attributes());
            }
        }
    }

    void ReadItems(std::vector<UiItemDesc>& items, const char* what) {
        ForEachNamed(u"item", what, [&](const QXmlStreamAttributes&) {
            UiItemDesc item;
            ReadItem(item);
            items.push_back(std::move(item));
        });
    }

    void ReadPages(std::vector<UiPageDesc>& pages) {
        ForEachNamed(u"page", "ribbon page", [&](const QXmlStreamAttributes& a) {
            UiPageDesc page;
            page.name = Text(a, "name");
            page.title = Text(a, "title");
            page.keytip = Text(a, "keytip");
            page.visible = Flag(a, "visible", true);
            ForEachNamed(u"group", "ribbon group", [&](const QXmlStreamAttributes& g) {
                UiGroupDesc group;
                group.name = Text(g, "name");
                group.title = Text(g, "title");
                group.keytip = Text(g, "keytip");
                group.type = Number(g, "type", 0);
                group.visible = Flag(g, "visible", true);
                ReadItems(group.items, "ribbon item");
                page.groups.push_back(std::move(group));
            });
            pages.push_back(std::move(page));
        });
    }

    void ReadMenus(std::vector<UiMenuDesc>& menus) {
        ForEachNamed(u"menu", "menu", [&](const QXmlStreamAttributes& a) {
            UiMenuDesc menu;
            menu.name = Text(a, "name");
            ReadMenuEntries(menu.items);
            menus.push_back(std::move(menu));
        });
    }

    void ReadPanels(std::vector<UiPanelDesc>& panels) {
        ForEachNamed(u"panel", "panel", [&](const QXmlStreamAttributes& a) {
            UiPanelDesc panel;
            panel.name = Text(a, "name");
            panel.title = Text(a, "title");
            panel.tooltip = Text(a, "tooltip");
            panel.icon = Text(a, "icon");
            panel.index = Number(a, "index", static_cast<int>(panels.size()));
            panel.both = Flag(a, "both", false);
            panels.push_back(std::move(panel));
            m_xml.skipCurrentElement();
        });
    }

    // QXmlStreamReader never fetches external entities or DTDs; an entity it
    // cannot resolve is an error.
    QXmlStreamReader m_xml;
    std::vector<QString>* m_skipped;
};

template <typename T>
const T* FindByName(const std::vector<T>& list, const QString& name) {
    for (const T& entry : list)
        if (entry.name == name) return &entry;
    return nullptr;
}

}  // namespace

const UiMenuDesc* UiDescription::FindMenu(const QString& name) const { return FindByName(menus, name); }
const UiPageDesc* UiDescription::FindPage(const QString& name) const { return FindByName(pages, name); }

bool ParseUiDescription(const QByteArray& xml, UiDescription& out, QString& error, std::vector<QString>* skipped) {
    out = UiDescription();
    Reader reader(xml, skipped);
    UiDescription read;
    if (!reader.Read(read)) {
        error = reader.Error();
        if (skipped) skipped->clear();
        return false;
    }
    out = std::move(read);
    error.clear();
    return true;
}

UiDescription LoadUiDescription(const QString& path) {
    UiDescription description;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        WriteLog(QStringLiteral("UI description %1 cannot be read: %2").arg(path, file.errorString()),
                 QStringLiteral("OFD_General"));
        return description;
    }
    QString error;
    std::vector<QString> skipped;
    if (!ParseUiDescription(file.readAll(), description, error, &skipped)) {
        WriteLog(QStringLiteral("UI description %1 is not valid: %2").arg(path, error), QStringLiteral("OFD_General"));
        return description;
    }
    for (const QString& line : skipped)
        WriteLog(QStringLiteral("UI description %1: %2 left out").arg(path, line), QStringLiteral("OFD_General"));
    return description;
}
