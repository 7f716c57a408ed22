#pragma once

#include "PreferenceWatch.h"
#include "ServiceSubscription.h"
#include "WikiContent.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace qv {

class BluetoothService;

// The reader's wiki: the guide on view (stored, and set from the recorder each time the reader
// comes on screen), the search, the open cards and the texts of the header and the warning.
class WikiModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The reader's model owns its wiki.")

    Q_PROPERTY(QString wikiProfileRaw READ wikiProfileRaw WRITE setWikiProfileRaw NOTIFY wikiProfileRawChanged)
    Q_PROPERTY(QString wikiSearchQuery READ wikiSearchQuery WRITE setWikiSearchQuery NOTIFY wikiSearchQueryChanged)
    Q_PROPERTY(QStringList expandedSections READ expandedSections NOTIFY expandedSectionsChanged)
    // The shown cards: maps of id, title, icon and items (texts).
    Q_PROPERTY(QVariantList sections READ sections NOTIFY sectionsChanged)
    Q_PROPERTY(bool hasMatches READ hasMatches NOTIFY sectionsChanged)
    Q_PROPERTY(QString switchLabel READ switchLabel NOTIFY wikiProfileRawChanged)
    Q_PROPERTY(QString connectionText READ connectionText NOTIFY deviceTextsChanged)
    Q_PROPERTY(bool showsMismatch READ showsMismatch NOTIFY deviceTextsChanged)
    Q_PROPERTY(QString mismatchText READ mismatchText NOTIFY deviceTextsChanged)

public:
    explicit WikiModel(QObject *parent = nullptr);

    // The device service the guide follows; its preference store holds the guide on view.
    void setService(BluetoothService *service);

    QString wikiProfileRaw() const { return m_profileRaw; }
    void setWikiProfileRaw(const QString &raw);
    const QString &wikiSearchQuery() const { return m_query; }
    void setWikiSearchQuery(const QString &query);
    const QStringList &expandedSections() const { return m_expanded; }

    WikiProfile shownProfile() const { return wiki::shownProfile(m_profileRaw); }
    std::optional<WikiProfile> activeWikiProfile() const;
    QList<WikiSection> filteredWikiSections() const;
    QVariantList sections() const;
    bool hasMatches() const { return !filteredWikiSections().isEmpty(); }
    QString switchLabel() const { return wiki::switchLabel(m_profileRaw); }
    QString connectionText() const { return wiki::connectionText(activeWikiProfile()); }
    bool showsMismatch() const { return !mismatchText().isEmpty(); }
    QString mismatchText() const { return wiki::mismatchText(shownProfile(), activeWikiProfile()); }

    // The user opened or closed a card.
    Q_INVOKABLE void setSectionExpanded(const QString &id, bool open);
    Q_INVOKABLE bool isSectionExpanded(const QString &id) const { return m_expanded.contains(id); }
    // The switch button.
    Q_INVOKABLE void toggleWikiProfile();
    // The reader came on screen: the guide follows the recorder.
    void setProfileFromDevice();

signals:
    void wikiProfileRawChanged();
    void wikiSearchQueryChanged();
    void expandedSectionsChanged();
    void sectionsChanged();
    void deviceTextsChanged();

private:
    void storedProfileChanged();
    void setExpanded(const QStringList &ids);

    QPointer<BluetoothService> m_service;
    ServiceSubscription m_connections;
    PreferenceWatch m_preferences;
    QString m_profileRaw;
    QString m_query;
    QStringList m_expanded;
};

} // namespace qv
