/*
 * Runs the install helper as a separate process and turns its end into one answer. StartInstaller
 * finds the package, starts the helper and opens the window. The finished signal and the
 * CheckAction timer both lead to OnFinished, which passes the verdict to End. m_answered is the
 * shared latch: once it is set, later reports are dropped.
 */
#include "updater/CQD_Installer.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QMessageBox>
#include <QTimer>
#include <QUrl>

#include "app/helpers/UpdateManifest.h"
#include "updater/CQD_InstallProgressDlg.h"
#include "updater/UpdateLog.h"

namespace {

QString Tr(const char* text) { return QCoreApplication::translate("CQD_UpdateVersion", text); }

bool AskManualInstall() {
    QMessageBox box(QMessageBox::Information, Tr("Kelvane阅读器个人版更新程序"),
                    Tr("Kelvane阅读器更新过程中出现异常，可能被拦截，是否进行手动安装？"),
                    QMessageBox::Yes | QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

}  // namespace

CQD_Installer::CQD_Installer(UpdaterSettings settings, Hooks hooks, QObject* parent)
    : QObject(parent), m_settings(std::move(settings)), m_hooks(std::move(hooks)) {
    // Each empty hook gets its real action, so End can call them untested; calling an empty
    // std::function would throw.
    if (!m_hooks.askManualInstall) m_hooks.askManualInstall = &AskManualInstall;
    if (!m_hooks.startDetached)
        m_hooks.startDetached = [](const QString& program, const QStringList& arguments) {
            return QProcess::startDetached(program, arguments);
        };
    if (!m_hooks.openByHand)
        m_hooks.openByHand = [](const QString& package) { QDesktopServices::openUrl(QUrl::fromLocalFile(package)); };
}

CQD_Installer::~CQD_Installer() {
    if (m_timer) m_timer->stop();
    if (m_helper && m_helper->state() != QProcess::NotRunning) {
        // The helper finishes what it started; the updater only stops
        // listening.
        m_helper->disconnect(this);
        m_helper->setParent(nullptr);
        // Waits without a time limit, because deleting a QProcess that is still running kills it.
        m_helper->waitForFinished(-1);
        delete m_helper;
        m_helper = nullptr;
    }
}

bool CQD_Installer::StartInstaller() {
    QString why;
    const std::optional<VerifiedPackage> package = FindVerifiedPackage(m_settings.dataDir, m_settings.publicKey, why);
    if (!package) {
        WriteUpdateLogString(QStringLiteral("install refused: ") + why);
        return false;
    }
    m_package = package->path;
    // With elevation {pkexec} the program is pkexec and the arguments are the helper path and the
    // data folder; with an empty list the helper is the program and the folder its only argument.
    QStringList arguments = m_settings.elevation;
    const QString program = arguments.isEmpty() ? m_settings.helperPath : arguments.takeFirst();
    if (!m_settings.elevation.isEmpty()) arguments << m_settings.helperPath;
    arguments << m_settings.dataDir;

    m_helper = new QProcess(this);
    m_helper->setProcessChannelMode(QProcess::ForwardedChannels);
    connect(m_helper, &QProcess::finished, this, &CQD_Installer::OnFinished);
    m_helper->start(program, arguments);
    // Blocks for up to 10 s. The window and the watch timer are made only after this succeeds, so
    // a false return leaves neither behind.
    if (!m_helper->waitForStarted(10000)) {
        WriteUpdateLogString(QStringLiteral("install helper not started: %1").arg(m_helper->errorString()));
        delete m_helper;
        m_helper = nullptr;
        return false;
    }
    WriteUpdateLogString(QStringLiteral("install started: %1").arg(package->entry.packageName));
    m_dialog = std::make_unique<CQD_InstallProgressDlg>();
    m_dialog->show();
    m_timer = new QTimer(this);
    connect(m_timer, &QTimer::timeout, this, &CQD_Installer::CheckAction);
    m_timer->start(kCheckMs);
    return true;
}

void CQD_Installer::CheckAction() {
    if (m_answered || !m_helper) return;
    if (m_helper->state() == QProcess::NotRunning) OnFinished(m_helper->exitCode(), m_helper->exitStatus());
}

void CQD_Installer::OnFinished(int exitCode, QProcess::ExitStatus status) {
    if (m_answered) return;
    // The exit code counts only after a normal exit; a crashed helper fails whatever code it left.
    const bool succeeded = status == QProcess::NormalExit && exitCode == 0;
    WriteUpdateLogString(succeeded ? QStringLiteral("install done")
                                   : QStringLiteral("install failed: helper exit %1").arg(exitCode));
    End(succeeded);
}

void CQD_Installer::End(bool succeeded) {
    // The first answer ends the watch, so nothing asks twice.
    m_answered = true;
    m_succeeded = succeeded;
    if (m_timer) m_timer->stop();
    if (m_dialog) {
        m_dialog->StopProgress();
        m_dialog->hide();
    }
    if (succeeded) {
        m_hooks.startDetached(m_settings.appDir + QStringLiteral("/KelvaneReaderPer"),
                              {QStringLiteral("/fromUpdaterInstall")});
    } else {
        ++m_questions;
        if (m_hooks.askManualInstall()) m_hooks.openByHand(m_package);
    }
    if (m_dialog) m_dialog->close();
    emit done(succeeded);
}
