// Drives the modal dialogs that the application's helpers run with exec(),
// the name field of Qt's file dialogs and the buttons of message boxes.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include <QApplication>
#include <QAbstractButton>
#include <QDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QString>
#include <QTest>
#include <QTimer>
#include <QWidget>

namespace apptest {

// Runs drive on the modal dialog once it is shown (the helpers run their
// dialogs with exec()). A dialog that does not appear, or that drive
// leaves open, fails the test instead of hanging it.
class ModalDriver : public QObject {
public:
    explicit ModalDriver(std::function<void(QWidget*)> drive) : m_drive(std::move(drive)) {
        QTimer::singleShot(0, this, [this] { Poll(); });
    }

private:
    void Poll() {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal && modal->isVisible()) {
            // The dialog lives on the helper's stack: the driver goes with it.
            setParent(modal);
            m_drive(modal);
            QTimer::singleShot(3000, this, [modal] {
                if (!modal->isVisible()) return;
                ADD_FAILURE() << "the dialog stayed open";
                if (auto* dialog = qobject_cast<QDialog*>(modal)) dialog->reject();
            });
            return;
        }
        if (++m_attempts > 300) {
            ADD_FAILURE() << "no modal dialog appeared";
            delete this;
            return;
        }
        QTimer::singleShot(10, this, [this] { Poll(); });
    }

    std::function<void(QWidget*)> m_drive;
    int m_attempts = 0;
};

inline void WhenModal(std::function<void(QWidget*)> drive) { new ModalDriver(std::move(drive)); }

// The file name field of a Qt file dialog.
inline QLineEdit* FileNameEdit(QWidget* dialog) { return dialog->findChild<QLineEdit*>("fileNameEdit"); }

inline void TypeAndEnter(QWidget* dialog, const QString& text) {
    QLineEdit* edit = FileNameEdit(dialog);
    ASSERT_NE(edit, nullptr);
    // Set rather than typed: typing opens the name completer's pop-up,
    // which would take the Enter.
    edit->setText(text);
    QTest::keyClick(edit, Qt::Key_Return);
}

// The next modal message box: its text goes to text (when given) and the
// button with that text is clicked (none: the box is rejected).
inline void AnswerMessageBox(const QString& button, QString* text = nullptr) {
    WhenModal([button, text](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        if (!box) {
            ADD_FAILURE() << "the modal dialog is no message box";
            if (auto* dialog = qobject_cast<QDialog*>(modal)) dialog->reject();
            return;
        }
        if (text) *text = box->text();
        for (QAbstractButton* candidate : box->buttons()) {
            if (candidate->text() == button) {
                QTest::mouseClick(candidate, Qt::LeftButton);
                return;
            }
        }
        box->reject();
    });
}

// Clicks the widget and answers the text of the message box the click
// shows (dismissed at once), or an empty text when none shows.
inline QString ClickAndReadMessage(QWidget* button) {
    auto seen = std::make_shared<QString>();
    auto done = std::make_shared<bool>(false);
    QTimer::singleShot(0, [seen, done] {
        if (*done) return;
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            *seen = box->text();
            box->accept();
        }
    });
    QTest::mouseClick(button, Qt::LeftButton);
    *done = true;
    return *seen;
}

}  // namespace apptest
