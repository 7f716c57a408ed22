#pragma once

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>

namespace qv {

// The line-thickness pop-up: the four offered thicknesses as rows and the user's pick while the
// pop-up is open. The pick starts from the thickness in use each time the pop-up is built and is
// reported only by "Save"; the host stores it.
class LineThicknessPopUpModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    // The thickness in use; setting it starts the pick again from it.
    Q_PROPERTY(double currentThickness READ currentThickness WRITE setCurrentThickness NOTIFY currentThicknessChanged)
    Q_PROPERTY(double selected READ selected NOTIFY selectedChanged)

public:
    enum Role { LabelRole = Qt::UserRole + 1, ValueRole, ValueTextRole, PickedRole };
    Q_ENUM(Role)

    explicit LineThicknessPopUpModel(QObject *parent = nullptr);

    double currentThickness() const { return m_current; }
    void setCurrentThickness(double thickness);
    double selected() const { return m_selected; }

    // A row was tapped: it becomes the pick; nothing is stored.
    Q_INVOKABLE void pick(int row);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void currentThicknessChanged();
    void selectedChanged();

private:
    void setSelected(double thickness);

    double m_current = 1.0;
    double m_selected = 1.0;
};

} // namespace qv
