#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <QString>

#include <optional>

namespace qv {

class Preferences;

// Phone or tablet layout. On a desktop it comes from the --idiom option, else the stored
// preference "deviceIdiom" ("phone" or "tablet"), else tablet. Fixed for the life of the process.
class DeviceIdiom : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The app resolves its idiom at start")
    Q_PROPERTY(Idiom idiom READ idiom CONSTANT)
    Q_PROPERTY(bool isPhone READ isPhone CONSTANT)
    Q_PROPERTY(bool isTablet READ isTablet CONSTANT)
    Q_PROPERTY(QString name READ name CONSTANT)
public:
    enum class Idiom { Phone, Tablet };
    Q_ENUM(Idiom)


    explicit DeviceIdiom(Idiom idiom = Idiom::Tablet, QObject *parent = nullptr) : QObject(parent), m_idiom(idiom) {}

    // A phone or tablet system, whose idiom comes from its screen. False on a desktop whatever
    // layout its window takes: what the system itself can do (open a phone's install link, for
    // one) is decided here, never by the idiom.
    static constexpr bool isMobilePlatform()
    {
#if defined(Q_OS_ANDROID) || defined(Q_OS_IOS)
        return true;
#else
        return false;
#endif
    }

    // The idiom for this run: the option when given, else the stored preference, else tablet.
    static Idiom resolve(std::optional<Idiom> option, const Preferences &preferences);
    // "phone" / "tablet"; nothing for any other text.
    static std::optional<Idiom> fromName(const QString &name);
    static QString nameOf(Idiom idiom) { return idiom == Idiom::Phone ? QStringLiteral("phone") : QStringLiteral("tablet"); }

    Idiom idiom() const { return m_idiom; }
    bool isPhone() const { return m_idiom == Idiom::Phone; }
    bool isTablet() const { return m_idiom == Idiom::Tablet; }
    QString name() const { return nameOf(m_idiom); }

private:
    Idiom m_idiom;
};

} // namespace qv
