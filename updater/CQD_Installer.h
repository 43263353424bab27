// The updater's install mode: the package the check kept is checked again
// (FindVerifiedPackage), then the install helper is run through the
// elevation command (pkexec) with the data folder as its only argument,
// while the install window animates. The helper verifies and installs on
// its own; its exit status is the result. Exit 0: the reader is started
// again with "/fromUpdaterInstall". Anything else: the window goes and the
// user is asked once whether to install by hand, which hands the verified
// package to the desktop's package installer. A 15 s check watches the
// helper as well and stops at the first answer.
//
// GUI thread only.
#pragma once

#include <functional>
#include <memory>

#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>

#include "updater/UpdaterSettings.h"

class CQD_InstallProgressDlg;
class QTimer;

class CQD_Installer : public QObject {
    Q_OBJECT
public:
    static constexpr int kCheckMs = 15000;

    // The seams of the ending: the question (true: install by hand), the
    // start of a detached program, and opening the package by hand.
    struct Hooks {
        std::function<bool()> askManualInstall;
        std::function<bool(const QString& program, const QStringList& arguments)> startDetached;
        std::function<void(const QString& package)> openByHand;
    };

    explicit CQD_Installer(UpdaterSettings settings, Hooks hooks = {}, QObject* parent = nullptr);
    ~CQD_Installer() override;

    // True when the helper was started (the event loop then runs until the
    // windows are gone); false, logged, when there is no verified package
    // or the helper could not start.
    bool StartInstaller();

    CQD_InstallProgressDlg* Dialog() const { return m_dialog.get(); }
    QTimer* CheckTimer() const { return m_timer; }
    bool Finished() const { return m_answered; }
    bool Succeeded() const { return m_succeeded; }
    int QuestionsAsked() const { return m_questions; }

public slots:
    // The 15 s watch: a helper that is gone without a report ends the run.
    void CheckAction();

signals:
    void done(bool succeeded);

private:
    void OnFinished(int exitCode, QProcess::ExitStatus status);
    void End(bool succeeded);

    UpdaterSettings m_settings;
    Hooks m_hooks;
    QString m_package;
    std::unique_ptr<CQD_InstallProgressDlg> m_dialog;
    QProcess* m_helper = nullptr;
    QTimer* m_timer = nullptr;
    bool m_answered = false;
    bool m_succeeded = false;
    int m_questions = 0;
};
