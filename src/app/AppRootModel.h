#pragma once

#include "AppRoutes.h"
#include "PreferenceWatch.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace qv {

// Which screen the window shows, for Main.qml: "edaCharts" while the interface-test variable asks
// for the EDA charts, else "onboarding" while "onboardingCompleted" is false, else "content".
// Follows the stored flag, so signing in or out swaps the screen at once.
class AppRootModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qv::Preferences *preferenceStore READ preferenceStore WRITE setPreferenceStore NOTIFY preferenceStoreChanged)
    // Starts from UI_TEST_SHOW_EDA_VIEW; tests set it by hand.
    Q_PROPERTY(bool showEdaView READ showEdaView WRITE setShowEdaView NOTIFY showEdaViewChanged)
    Q_PROPERTY(QString root READ root NOTIFY rootChanged)

public:
    explicit AppRootModel(QObject *parent = nullptr);

    Preferences *preferenceStore() const { return m_preferences; }
    void setPreferenceStore(Preferences *preferences);
    bool showEdaView() const { return m_showEdaView; }
    void setShowEdaView(bool show);

    AppRoot rootChoice() const { return m_root; }
    QString root() const { return approutes::rootName(m_root); }

signals:
    void preferenceStoreChanged();
    void showEdaViewChanged();
    void rootChanged();

private:
    void update();

    PreferenceWatch m_preferences;
    bool m_showEdaView = false;
    AppRoot m_root = AppRoot::Content;
};

} // namespace qv
