/*
 * Keeps the filtered symbol names in step with the catalogue and the search text. Either setter
 * recomputes m_names through the static filter and emits namesChanged, the one signal the three
 * list properties share. The palette is a fixed static list, converted for QML on each read.
 */
#include "SymbolPickerModel.h"

#include <QRegularExpression>

namespace qv {

SymbolPickerModel::SymbolPickerModel(QObject *parent) : QObject(parent) {}

void SymbolPickerModel::setCatalogue(const QStringList &names)
{
    if (m_catalogue == names)
        return;
    m_catalogue = names;
    // The filter runs when an input changes, so names() is a plain read.
    m_names = filter(m_catalogue, m_search);
    emit namesChanged();
}

void SymbolPickerModel::setSearchText(const QString &text)
{
    if (m_search == text)
        return;
    m_search = text;
    m_names = filter(m_catalogue, m_search);
    emit namesChanged();
}

QStringList SymbolPickerModel::filter(const QStringList &catalogue, const QString &search)
{
    // The pattern is static, so it is compiled once; a run of blanks or dots counts as one
    // separator.
    static const QRegularExpression separators(QStringLiteral("[\\s.]+"));
    // Example: "arrow.up  circle" gives the words "arrow", "up" and "circle", and
    // "arrow.up.circle" matches them while "arrow.down" does not.
    const QStringList words = search.split(separators, Qt::SkipEmptyParts);
    if (words.isEmpty())
        return catalogue;
    QStringList out;
    for (const QString &name : catalogue) {
        // Each word may match anywhere in the name, in any order and overlapping others; a
        // duplicate name in the catalogue stays duplicated.
        const bool all = std::all_of(words.cbegin(), words.cend(),
                                     [&name](const QString &w) { return name.contains(w, Qt::CaseInsensitive); });
        if (all)
            out << name;
    }
    return out;
}

const QList<QColor> &SymbolPickerModel::palette()
{
    // The platform's system colours, light variants.
    static const QList<QColor> colors{
        QColor(0xFF, 0x3B, 0x30), QColor(0xFF, 0x95, 0x00), QColor(0xFF, 0xCC, 0x00), QColor(0x34, 0xC7, 0x59),
        QColor(0x00, 0xC7, 0xBE), QColor(0x30, 0xB0, 0xC7), QColor(0x32, 0xAD, 0xE6), QColor(0x00, 0x7A, 0xFF),
        QColor(0x58, 0x56, 0xD6), QColor(0xAF, 0x52, 0xDE), QColor(0xFF, 0x2D, 0x55), QColor(0xA2, 0x84, 0x5E),
        QColor(0x8E, 0x8E, 0x93),
    };
    return colors;
}

QVariantList SymbolPickerModel::paletteVariant() const
{
    QVariantList out;
    for (const QColor &c : palette())
        out << c;
    return out;
}

} // namespace qv
