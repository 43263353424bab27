// Helpers of the seal module's tests: environment variables set for a
// scope, and a script that answers the modal windows a call opens.
// Header-only.
#pragma once

#include "seal/CSeal_VerifyResultDlg.h"
#include <cstdlib>
#include <fstream>
#include <functional>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <QDialog>
#include <QLabel>
#include <QWidget>

namespace sealtest {

// Sets (or, for nullopt, unsets) the variable and restores it afterwards.
class EnvScope {
public:
    EnvScope(const char* name, std::optional<std::string> value) : m_name(name) {
        if (const char* old = std::getenv(name)) m_old = old;
        if (value)
            ::setenv(name, value->c_str(), 1);
        else
            ::unsetenv(name);
    }
    ~EnvScope() {
        if (m_old)
            ::setenv(m_name.c_str(), m_old->c_str(), 1);
        else
            ::unsetenv(m_name.c_str());
    }
    EnvScope(const EnvScope&) = delete;
    EnvScope& operator=(const EnvScope&) = delete;

private:
    std::string m_name;
    std::optional<std::string> m_old;
};

// While it lives, every modal message box is recorded (text and icon) and
// closed with its first button, and so is every verification result dialog
// (with its text, rejected); every other modal window is handed, once,
// to the next dialog driver (a driver must close its dialog). Windows that
// nobody drives are rejected, so a test never hangs.
class ModalScript : public QObject {
public:
    struct Box {
        QString text;
        QMessageBox::Icon icon;
        bool hasParent;
    };
    explicit ModalScript(std::vector<std::function<void(QWidget*)>> drivers = {}) : m_drivers(std::move(drivers)) {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, this, [this] { Poll(); });
        m_timer.start();
    }
    std::vector<Box> boxes;
    int driven = 0;

private:
    void Poll() {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible()) return;
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            boxes.push_back({box->text(), box->icon(), box->parentWidget() != nullptr});
            box->done(QMessageBox::Ok);
            return;
        }
        // A verification result dialog counts as a box with its text, closed
        // without asking for details.
        auto* result = qobject_cast<QDialog*>(modal);
        if (QLabel* text = result ? result->findChild<QLabel*>(QStringLiteral("label_Describe")) : nullptr) {
            auto* seal = qobject_cast<CSeal_VerifyResultDlg*>(result);
            boxes.push_back({text->text(), seal && seal->IsWarning() ? QMessageBox::Warning : QMessageBox::Information,
                             result->parentWidget() != nullptr});
            result->reject();
            return;
        }
        // A destroyed window's pointer goes null, so a new window made at
        // the same address counts as new.
        for (const QPointer<QWidget>& seen : m_seen)
            if (seen == modal) return;
        m_seen.push_back(modal);
        if (static_cast<size_t>(driven) < m_drivers.size()) {
            auto drive = m_drivers[static_cast<size_t>(driven++)];
            drive(modal);
            return;
        }
        if (auto* dialog = qobject_cast<QDialog*>(modal)) dialog->reject();
    }
    std::vector<std::function<void(QWidget*)>> m_drivers;
    std::vector<QPointer<QWidget>> m_seen;
    QTimer m_timer;
};

// The lines of a text file; empty when it cannot be read.
inline std::vector<std::string> ReadLines(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

}  // namespace sealtest
