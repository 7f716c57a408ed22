#pragma once

#include <QColor>
#include <QObject>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace qv {

// The symbol picker's list: the symbol catalogue filtered by the search text, and the colour
// palette it offers.
class SymbolPickerModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QStringList catalogue READ catalogue WRITE setCatalogue NOTIFY namesChanged)
    Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY namesChanged)
    Q_PROPERTY(QStringList names READ names NOTIFY namesChanged)
    Q_PROPERTY(QVariantList palette READ paletteVariant CONSTANT)
public:
    explicit SymbolPickerModel(QObject *parent = nullptr);

    QStringList catalogue() const { return m_catalogue; }
    void setCatalogue(const QStringList &names);
    QString searchText() const { return m_search; }
    void setSearchText(const QString &text);
    QStringList names() const { return m_names; }

    static const QList<QColor> &palette();
    QVariantList paletteVariant() const;

    // The names that hold every word of `search` (blanks and dots separate words), in catalogue
    // order, ignoring letter case; all of them for a blank search.
    static QStringList filter(const QStringList &catalogue, const QString &search);

signals:
    void namesChanged();

private:
    QStringList m_catalogue;
    QString m_search;
    QStringList m_names;
};

} // namespace qv
