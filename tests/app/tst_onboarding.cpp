#include "DeploymentSettings.h"
#include "LogCapture.h"
#include "OnboardingModel.h"
#include "Preferences.h"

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
    std::unique_ptr<OnboardingModel> m_model;

    OnboardingModel &model(DeploymentSettings *settings)
    {
        m_model = std::make_unique<OnboardingModel>();
        m_model->setPreferenceStore(m_prefs.get());
        m_model->setDeploymentSettings(settings);
        return *m_model;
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
        QVERIFY(!m.checkPassword());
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
        QCOMPARE(m.checkPassword(), accepted);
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
        QVERIFY(m.checkPassword());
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
        QVERIFY(!m.checkPassword());
        QVERIFY(!m.canCheckPassword());
        m.setPassword(QStringLiteral("t"));
        QVERIFY(m.showError());
        QVERIFY(!m.checkPassword());
        QVERIFY(m.showError());
        QVERIFY(m.password().isEmpty());
        m.setPassword(Leader);
        QVERIFY(m.checkPassword());
        QCOMPARE(m_prefs->get(prefkeys::userRole), QStringLiteral("leader"));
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
        QVERIFY(m.checkPassword());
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
