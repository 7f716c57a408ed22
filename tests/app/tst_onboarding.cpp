#include "BackgroundQueue.h"
#include "DeploymentSettings.h"
#include "LogCapture.h"
#include "OnboardingModel.h"
#include "Preferences.h"
#include "Scheduler.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace qv;

namespace {

using Step = OnboardingModel::OnboardingStep;

const QString Leader = QStringLiteral("Qor-Leader 13");

// Deployment settings from a file with the given hash line (empty: none).
std::unique_ptr<DeploymentSettings> deployment(const QTemporaryDir &dir, const QByteArray &hashLine)
{
    const QString path = dir.filePath(QStringLiteral("deployment.ini"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return nullptr;
    if (!hashLine.isEmpty())
        file.write("leaderPasswordHash=" + hashLine + "\n");
    file.close();
    auto settings = std::make_unique<DeploymentSettings>();
    settings->load(path);
    return settings;
}

// Every write to the store, in order, as "key=value".
QStringList writesOf(const QSignalSpy &spy, const Preferences &prefs)
{
    QStringList out;
    for (const QList<QVariant> &args : spy)
        out << args.at(0).toString() + QLatin1Char('=') + prefs.value(args.at(0).toString()).toString();
    return out;
}

} // namespace

class TestOnboarding : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    std::unique_ptr<Preferences> m_prefs;
    std::unique_ptr<DeploymentSettings> m_deployment;
    // The hash runs when a test says so, and its answer comes at the clock's next turn.
    ManualScheduler m_scheduler;
    BackgroundQueue m_background{m_scheduler, SerialQueue::Mode::Manual};
    std::unique_ptr<OnboardingModel> m_model;

    OnboardingModel &model(DeploymentSettings *settings)
    {
        m_model = std::make_unique<OnboardingModel>();
        m_model->setPreferenceStore(m_prefs.get());
        m_model->setDeploymentSettings(settings);
        m_model->setBackgroundQueue(&m_background);
        return *m_model;
    }

    // Lets the hash run and its answer come back.
    void answer()
    {
        m_background.queue().drain();
        m_scheduler.runPending();
    }

    // "Continue" and the answer: true when the leader is signed in.
    bool check(OnboardingModel &m)
    {
        QSignalSpy finished(&m, &OnboardingModel::finished);
        m.checkPassword();
        answer();
        return finished.count() == 1;
    }

private slots:
    void initTestCase()
    {
        m_deployment = deployment(m_dir, DeploymentSettings::hashPassword(Leader, 1000).toLatin1());
        QVERIFY(m_deployment && m_deployment->hasLeaderPassword());
    }
    void init()
    {
        m_model.reset();
        answer();
        m_prefs = std::make_unique<Preferences>(m_dir.filePath(QStringLiteral("prefs-%1.ini").arg(QTest::currentTestFunction())));
        m_prefs->set(prefkeys::onboardingCompleted, false);
    }

    // Choosing a role and going back store nothing, and each step starts afresh.
    void stepsStoreNothing()
    {
        OnboardingModel &m = model(m_deployment.get());
        QSignalSpy writes(m_prefs.get(), &Preferences::changed);
        QCOMPARE(m.currentStep(), Step::roleSelection);
        m.selectRole(QStringLiteral("Leader")); // only the exact raw values
        QCOMPARE(m.currentStep(), Step::roleSelection);
        m.selectRole(QStringLiteral("leader"));
        QCOMPARE(m.currentStep(), Step::leaderPassword);
        m.setPassword(QStringLiteral("wrong"));
        QVERIFY(!check(m));
        QVERIFY(m.showError());
        m.setPassword(QStringLiteral("typed"));
        m.back();
        QCOMPARE(m.currentStep(), Step::roleSelection);
        QVERIFY(m.password().isEmpty());
        QVERIFY(!m.showError());
        m.selectRole(QStringLiteral("participant"));
        QCOMPARE(m.currentStep(), Step::participantStudy);
        m.setStudyName(QStringLiteral("Sleep"));
        m.back();
        QVERIFY(m.studyName().isEmpty());
        m.selectRole(QStringLiteral("leader"));
        QVERIFY(m.password().isEmpty());
        QVERIFY(!m.showError());
        QCOMPARE(writes.count(), 0);
    }

    void password_data()
    {
        QTest::addColumn<QByteArray>("hashLine"); // "default": the test's leader password
        QTest::addColumn<QString>("entered");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<bool>("logsMissing");
        QTest::newRow("right") << QByteArray("default") << Leader << true << false;
        QTest::newRow("other case") << QByteArray("default") << QStringLiteral("qor-leader 13") << false << false;
        QTest::newRow("blank before") << QByteArray("default") << QStringLiteral(" ") + Leader << false << false;
        QTest::newRow("blank after") << QByteArray("default") << Leader + QStringLiteral(" ") << false << false;
        QTest::newRow("empty (return key)") << QByteArray("default") << QString() << false << false;
        QTest::newRow("no setting") << QByteArray() << Leader << false << true;
        QTest::newRow("malformed setting") << QByteArray("sha256:0123abcd") << QStringLiteral("sha256:0123abcd") << false << true;
    }
    void password()
    {
        QFETCH(QByteArray, hashLine);
        QFETCH(QString, entered);
        QFETCH(bool, accepted);
        QFETCH(bool, logsMissing);
        QTemporaryDir dir;
        std::unique_ptr<DeploymentSettings> own;
        DeploymentSettings *settings = m_deployment.get();
        if (hashLine != "default") {
            own = deployment(dir, hashLine);
            settings = own.get();
        }
        OnboardingModel &m = model(settings);
        m.selectRole(QStringLiteral("leader"));
        m.setPassword(entered);
        QSignalSpy writes(m_prefs.get(), &Preferences::changed);
        QSignalSpy finished(&m, &OnboardingModel::finished);
        test::LogCapture log;
        m.checkPassword();
        // Without a usable setting the answer is at once; otherwise it waits for the hash.
        QCOMPARE(m.checking(), !logsMissing);
        QCOMPARE(m.showError(), logsMissing);
        QCOMPARE(m_background.queue().queuedCount(), std::size_t(logsMissing ? 0 : 1));
        QCOMPARE(writes.count(), 0);
        m_background.queue().drain();
        // Hashed, but the answer comes back at the main queue's next turn.
        QCOMPARE(m.checking(), !logsMissing);
        QCOMPARE(finished.count(), 0);
        m_scheduler.runPending();
        QVERIFY(!m.checking());
        QCOMPARE(finished.count(), accepted ? 1 : 0);
        // The entry is dropped either way and never reaches the log.
        QVERIFY(m.password().isEmpty());
        for (const auto &line : log.lines())
            QVERIFY2(entered.isEmpty() || !line.text.contains(entered), qPrintable(line.text));
        bool named = false;
        for (const auto &line : log.lines())
            named |= line.text.contains(QLatin1String("leaderPasswordHash"));
        QCOMPARE(named, logsMissing);
        if (accepted) {
            QCOMPARE(writesOf(writes, *m_prefs),
                     (QStringList{"userRole=leader", "userStudy=", "onboardingCompleted=true"}));
            QVERIFY(!m.showError());
        } else {
            QCOMPARE(writes.count(), 0);
            QVERIFY(m.showError());
            QCOMPARE(m.currentStep(), Step::leaderPassword);
        }
        // Without a usable setting no password can help: the second line says so.
        QCOMPARE(m.errorDetail(), logsMissing ? OnboardingModel::notSetUpText() : QString());
    }

    // Canonically equivalent texts are one password: the entry may come composed or decomposed.
    void composedAndDecomposedAccents_data()
    {
        QTest::addColumn<QString>("configured");
        QTest::addColumn<QString>("entered");
        const QString composed = QStringLiteral("Caf\u00e9-Leider 13");
        const QString decomposed = QStringLiteral("Cafe\u0301-Leider 13");
        QTest::newRow("composed, entered decomposed") << composed << decomposed;
        QTest::newRow("decomposed, entered composed") << decomposed << composed;
    }
    void composedAndDecomposedAccents()
    {
        QFETCH(QString, configured);
        QFETCH(QString, entered);
        QTemporaryDir dir;
        auto settings = deployment(dir, DeploymentSettings::hashPassword(configured, 1000).toLatin1());
        OnboardingModel &m = model(settings.get());
        m.selectRole(QStringLiteral("leader"));
        m.setPassword(entered);
        QVERIFY(check(m));
    }

    // Two wrong entries look like one: the error stays, the field empties each time, and typing
    // again keeps the error.
    void errorStaysWhileTyping()
    {
        OnboardingModel &m = model(m_deployment.get());
        m.selectRole(QStringLiteral("leader"));
        QVERIFY(!m.canCheckPassword());
        m.setPassword(QStringLiteral("one"));
        QVERIFY(m.canCheckPassword());
        QVERIFY(!check(m));
        QVERIFY(!m.canCheckPassword());
        m.setPassword(QStringLiteral("t"));
        QVERIFY(m.showError());
        QVERIFY(!check(m));
        QVERIFY(m.showError());
        QVERIFY(m.password().isEmpty());
        m.setPassword(Leader);
        QVERIFY(check(m));
        QCOMPARE(m_prefs->get(prefkeys::userRole), QStringLiteral("leader"));
    }

    // While the entry is hashed, "Continue" and the return key do nothing more: one check, one
    // answer, the outcome written once.
    void onePressWhileChecking_data()
    {
        QTest::addColumn<QString>("entered");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("right") << Leader << true;
        QTest::newRow("wrong") << QStringLiteral("Qor-Leader 14") << false;
    }
    void onePressWhileChecking()
    {
        QFETCH(QString, entered);
        QFETCH(bool, accepted);
        OnboardingModel &m = model(m_deployment.get());
        m.selectRole(QStringLiteral("leader"));
        m.setPassword(entered);
        QSignalSpy writes(m_prefs.get(), &Preferences::changed);
        QSignalSpy finished(&m, &OnboardingModel::finished);
        QSignalSpy checking(&m, &OnboardingModel::checkingChanged);
        m.checkPassword();
        QVERIFY(m.checking());
        QVERIFY(!m.showError());
        QCOMPARE(m.password(), entered);
        m.checkPassword();
        m.checkPassword();
        QCOMPARE(m_background.queue().queuedCount(), std::size_t(1));
        m_background.queue().runNext();
        m.checkPassword(); // hashed, the answer on its way
        QCOMPARE(m_background.queue().queuedCount(), std::size_t(0));
        m_scheduler.runPending();
        QVERIFY(!m.checking());
        QCOMPARE(checking.count(), 2);
        QCOMPARE(finished.count(), accepted ? 1 : 0);
        QCOMPARE(writes.count(), accepted ? 3 : 0);
        QCOMPARE(m.showError(), !accepted);
        QVERIFY(m.password().isEmpty());
        // After a wrong answer the next entry is checked as usual.
        if (!accepted) {
            m.setPassword(Leader);
            QVERIFY(check(m));
        }
    }

    // Leaving the step while the hash runs drops its answer: the role selection stays, nothing
    // is stored, and coming back shows the step afresh.
    void backWhileCheckingDropsTheAnswer()
    {
        OnboardingModel &m = model(m_deployment.get());
        m.selectRole(QStringLiteral("leader"));
        m.setPassword(Leader);
        QSignalSpy writes(m_prefs.get(), &Preferences::changed);
        QSignalSpy finished(&m, &OnboardingModel::finished);
        m.checkPassword();
        QVERIFY(m.checking());
        m.back();
        QVERIFY(!m.checking());
        QCOMPARE(m.currentStep(), Step::roleSelection);
        m.selectRole(QStringLiteral("leader"));
        answer();
        QCOMPARE(finished.count(), 0);
        QCOMPARE(writes.count(), 0);
        QVERIFY(!m.showError());
        QVERIFY(!m.checking());
        QCOMPARE(m.currentStep(), Step::leaderPassword);
        // The step works as before.
        m.setPassword(Leader);
        QVERIFY(check(m));
    }

    // The sign-in can go away while the hash runs (the window closes): the late answer finds no
    // model and does nothing.
    void answerAfterTheModelWentAway()
    {
        OnboardingModel &m = model(m_deployment.get());
        m.selectRole(QStringLiteral("leader"));
        m.setPassword(Leader);
        QSignalSpy writes(m_prefs.get(), &Preferences::changed);
        m.checkPassword();
        m_background.queue().drain();
        m_model.reset();
        m_scheduler.runPending();
        QCOMPARE(writes.count(), 0);
        // Gone before the hash ran: the same.
        OnboardingModel &again = model(m_deployment.get());
        again.selectRole(QStringLiteral("leader"));
        again.setPassword(Leader);
        again.checkPassword();
        m_model.reset();
        answer();
        QCOMPARE(writes.count(), 0);
    }

    // On the app's worker thread the hash gives the answer the main thread would: the same rows,
    // the real queue (no sleeping: draining waits for the worker).
    void answersOnAWorkerThread_data()
    {
        QTest::addColumn<QString>("entered");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("right") << Leader << true;
        QTest::newRow("other case") << QStringLiteral("qor-leader 13") << false;
        QTest::newRow("blank after") << Leader + QStringLiteral(" ") << false;
    }
    void answersOnAWorkerThread()
    {
        QFETCH(QString, entered);
        QFETCH(bool, accepted);
        BackgroundQueue worker(m_scheduler, SerialQueue::Mode::Thread);
        OnboardingModel &m = model(m_deployment.get());
        m.setBackgroundQueue(&worker);
        m.selectRole(QStringLiteral("leader"));
        m.setPassword(entered);
        QSignalSpy finished(&m, &OnboardingModel::finished);
        m.checkPassword();
        QVERIFY(m.checking());
        worker.queue().drain();
        QVERIFY(m.checking());
        m_scheduler.runPending();
        QVERIFY(!m.checking());
        QCOMPARE(finished.count() == 1, accepted);
        QCOMPARE(accepted, m_deployment->verifyLeaderPassword(entered));
        m_model.reset();
    }

    void study_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored"); // empty: Continue stays off
        QTest::newRow("plain") << "Sleep Lab" << "Sleep Lab";
        QTest::newRow("blanks and breaks around") << " \n\tSleep  lab B\r\n " << "Sleep  lab B";
        QTest::newRow("no-break space around") << QStringLiteral("\u00a0Sleep\u2028") << "Sleep";
        QTest::newRow("blanks only") << "   " << "";
        QTest::newRow("line breaks only") << "\n\r\n" << "";
        QTest::newRow("empty") << "" << "";
        QTest::newRow("rich text stays text") << "<b>Study</b>" << "<b>Study</b>";
    }
    void study()
    {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        QCOMPARE(onboarding::trimmedStudyName(typed), stored);
        // A leader's study from an earlier sign-in is replaced.
        m_prefs->set(prefkeys::userStudy, QStringLiteral("earlier"));
        OnboardingModel &m = model(m_deployment.get());
        m.selectRole(QStringLiteral("participant"));
        m.setStudyName(typed);
        QCOMPARE(m.canContinueStudy(), !stored.isEmpty());
        QSignalSpy writes(m_prefs.get(), &Preferences::changed);
        QCOMPARE(m.continueWithStudy(), !stored.isEmpty());
        if (stored.isEmpty()) {
            QCOMPARE(writes.count(), 0);
            QCOMPARE(m.currentStep(), Step::participantStudy);
        } else {
            QCOMPARE(writesOf(writes, *m_prefs),
                     (QStringList{"userRole=participant", "userStudy=" + stored, "onboardingCompleted=true"}));
        }
    }

    // A leader's sign-in clears a study stored before.
    void leaderClearsTheStudy()
    {
        m_prefs->set(prefkeys::userStudy, QStringLiteral("Sleep"));
        m_prefs->set(prefkeys::userRole, QStringLiteral("participant"));
        OnboardingModel &m = model(m_deployment.get());
        m.selectRole(QStringLiteral("leader"));
        m.setPassword(Leader);
        QVERIFY(check(m));
        QCOMPARE(m_prefs->get(prefkeys::userStudy), QString());
        QCOMPARE(m_prefs->get(prefkeys::userRole), QStringLiteral("leader"));
        QVERIFY(m_prefs->get(prefkeys::onboardingCompleted));
    }

    // Whoever stores the flag may take the model with it (the window swaps its screen).
    void finishingMayDestroyTheModel()
    {
        OnboardingModel &m = model(m_deployment.get());
        m.selectRole(QStringLiteral("participant"));
        m.setStudyName(QStringLiteral("Sleep"));
        connect(m_prefs.get(), &Preferences::changed, this, [this](const QString &key) {
            if (prefkeys::onboardingCompleted.is(key))
                m_model.reset();
        });
        QVERIFY(m.continueWithStudy());
        QVERIFY(!m_model);
        disconnect(m_prefs.get(), nullptr, this, nullptr);
    }
};

QTEST_GUILESS_MAIN(TestOnboarding)
#include "tst_onboarding.moc"
