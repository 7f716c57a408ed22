#pragma once

#include "BluetoothService.h"
#include "MarkerListModel.h"
#include "MarkerRowMode.h"
#include "NewMarkerSheetModel.h"
#include "PreferenceWatch.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

namespace qv {

// The rules of the marker pop-up: its list of stored markers (seeded with the built-ins when
// empty), edit mode, the add and edit sheets with their drafts, delete and "Reset Defaults",
// sending a stored marker (with its own silent flag) and a one-off marker (silent unless
// "markerSoundOther" is on), the bottom-bar preference and the lift over a keyboard. Every send
// goes through the device service's sendMarker. A host makes one per showing.
class MarkerPopUpModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qv::BluetoothService *service READ service WRITE setService NOTIFY serviceChanged)
    Q_PROPERTY(qv::MarkerStore *store READ store WRITE setStore NOTIFY storeChanged)
    Q_PROPERTY(qv::Preferences *preferenceStore READ preferenceStore WRITE setPreferenceStore NOTIFY
                   preferenceStoreChanged)
    Q_PROPERTY(bool phoneLayout READ phoneLayout WRITE setPhoneLayout NOTIFY showMarkersInBottomBarChanged)
    Q_PROPERTY(qv::MarkerListModel *markers READ markers CONSTANT)
    Q_PROPERTY(bool hasMarkers READ hasMarkers NOTIFY hasMarkersChanged)
    Q_PROPERTY(QString storeProblem READ storeProblem NOTIFY storeChanged)
    // The last change that was not stored or marker that was not sent, said in the card (in red,
    // under the store's own problem); cleared by the next one that works.
    Q_PROPERTY(QString notice READ notice NOTIFY noticeChanged)
    Q_PROPERTY(bool isEditing READ isEditing NOTIFY isEditingChanged)
    Q_PROPERTY(QString editButtonSymbol READ editButtonSymbol NOTIFY isEditingChanged)
    Q_PROPERTY(bool isRecording READ isRecording NOTIFY isRecordingChanged)
    Q_PROPERTY(qv::MarkerRowMode rowMode READ rowMode NOTIFY rowModeChanged)
    Q_PROPERTY(bool showMarkersInBottomBar READ showMarkersInBottomBar NOTIFY showMarkersInBottomBarChanged)
    Q_PROPERTY(QString bottomBarCheckSymbol READ bottomBarCheckSymbol NOTIFY showMarkersInBottomBarChanged)
    Q_PROPERTY(QString customMarkerText READ customMarkerText WRITE setCustomMarkerText NOTIFY customMarkerChanged)
    Q_PROPERTY(bool canSendCustomMarker READ canSendCustomMarker NOTIFY customMarkerChanged)
    Q_PROPERTY(QString customMarkerHint READ customMarkerHint NOTIFY customMarkerChanged)
    Q_PROPERTY(double keyboardOffset READ keyboardOffset NOTIFY keyboardOffsetChanged)
    Q_PROPERTY(bool showAddSheet READ showAddSheet NOTIFY showAddSheetChanged)
    Q_PROPERTY(bool showEditSheet READ showEditSheet NOTIFY editingMarkerChanged)
    Q_PROPERTY(qv::NewMarkerSheetModel *addSheet READ addSheet CONSTANT)
    Q_PROPERTY(qv::NewMarkerSheetModel *editSheet READ editSheet CONSTANT)
public:
    explicit MarkerPopUpModel(QObject *parent = nullptr);
    ~MarkerPopUpModel() override;

    BluetoothService *service() const { return m_service; }
    void setService(BluetoothService *service);
    MarkerStore *store() const { return m_store; }
    void setStore(MarkerStore *store);
    Preferences *preferenceStore() const { return m_preferences; }
    void setPreferenceStore(Preferences *store);
    bool phoneLayout() const { return m_phone; }
    void setPhoneLayout(bool phone);

    MarkerListModel *markers() { return &m_markers; }
    bool hasMarkers() const { return m_markers.rowCount() > 0; }
    QString storeProblem() const;
    QString notice() const { return m_notice; }
    bool isEditing() const { return m_editing; }
    QString editButtonSymbol() const;
    bool isRecording() const;
    bool showMarkersInBottomBar() const;
    // The stored choice, shared with the bottom bar; a phone's default is off.
    static bool markersInBottomBar(const Preferences *preferences, bool phone);
    QString bottomBarCheckSymbol() const;
    QString customMarkerText() const { return m_customText; }
    void setCustomMarkerText(const QString &text);
    bool canSendCustomMarker() const;
    QString customMarkerHint() const { return markerSendHint(m_customText, transport()); }
    double keyboardOffset() const { return m_keyboardOffset; }
    bool showAddSheet() const { return m_showAddSheet; }
    bool showEditSheet() const { return m_editingKey != 0; }
    NewMarkerSheetModel *addSheet() { return &m_addSheet; }
    NewMarkerSheetModel *editSheet() { return &m_editSheet; }
    qint64 editingKey() const { return m_editingKey; }

    // The card was shown: seeds an empty store, then rebuilds the style cache.
    Q_INVOKABLE void shown();
    Q_INVOKABLE void toggleEditing();
    MarkerRowMode rowMode() const;
    // The mode of the row that holds `marker`: a text the connected recorder refuses shows no
    // send symbol. `listMode` is `rowMode`, passed so that a binding follows its changes.
    Q_INVOKABLE qv::MarkerRowMode rowModeFor(const QString &marker, const qv::MarkerRowMode &listMode) const;
    // A tap on a row: edits it in edit mode, sends it while recording, else nothing.
    Q_INVOKABLE void activateRow(qint64 key);
    Q_INVOKABLE void openAddSheet();
    Q_INVOKABLE void closeAddSheet();
    // Stores the add sheet's draft and closes the sheet; when the store refuses, the sheet stays
    // open with the draft and says why. False when nothing was stored.
    Q_INVOKABLE bool addMarker();
    Q_INVOKABLE void beginEditMarker(qint64 key);
    Q_INVOKABLE void closeEditSheet();
    // Like addMarker, for the edit sheet.
    Q_INVOKABLE bool saveEditedMarker();
    Q_INVOKABLE void deleteMarker(qint64 key);
    Q_INVOKABLE void resetDefaultMarkers();
    Q_INVOKABLE void sendSavedMarker(qint64 key);
    Q_INVOKABLE void sendCustomMarker();
    Q_INVOKABLE void toggleShowMarkersInBottomBar();
    // The keyboard's height while it shows, 0 when it hides: the card rises by half of it.
    Q_INVOKABLE void setKeyboardHeight(double height);

signals:
    void serviceChanged();
    void storeChanged();
    void preferenceStoreChanged();
    void hasMarkersChanged();
    void isEditingChanged();
    void isRecordingChanged();
    void rowModeChanged();
    void showMarkersInBottomBarChanged();
    void customMarkerChanged();
    void keyboardOffsetChanged();
    void showAddSheetChanged();
    void editingMarkerChanged();
    void noticeChanged();

private:
    void rebuildStyles();
    bool connected() const;
    DeviceTransport transport() const;
    void transportChanged();
    void setNotice(const QString &notice);
    // A change the store did not take: said in the card, and in the open sheet when there is one.
    void changeFailed(const QString &what, NewMarkerSheetModel *sheet = nullptr);
    void sent(const QString &text, CommandRouteResult result);

    QPointer<BluetoothService> m_service;
    QMetaObject::Connection m_recordingConnection;
    QMetaObject::Connection m_statusConnection;
    QMetaObject::Connection m_transportConnection;
    QString m_notice;
    QPointer<MarkerStore> m_store;
    QMetaObject::Connection m_storeConnection;
    PreferenceWatch m_preferences;
    bool m_phone = false;
    MarkerListModel m_markers;
    bool m_editing = false;
    QString m_customText;
    double m_keyboardOffset = 0;
    bool m_showAddSheet = false;
    qint64 m_editingKey = 0;
    NewMarkerSheetModel m_addSheet{QStringLiteral("New Marker")};
    NewMarkerSheetModel m_editSheet{QStringLiteral("Edit Marker")};
};

} // namespace qv
