/*
 * Drives the marker pop-up by joining a device service, a marker store and a preference store in
 * one QObject that QML binds to. Service signals come back out as this object's own change
 * signals. Store changes rebuild the marker styles. The list model and the add and edit sheet
 * models are members owned by value. An edit flows through a sheet's draft: openAddSheet or
 * beginEditMarker fills it, and addMarker or saveEditedMarker turns it back into a Marker for the
 * store. Failed writes set the notice, successful ones clear it, and every send replaces it with
 * markerNotSentMessage's text.
 */
#include "MarkerPopUpModel.h"

#include "BluetoothService.h"
#include "MarkerStyleRebuild.h"
#include "PreferenceKeys.h"

#include <QGuiApplication>
#include <QInputMethod>
#include <QRectF>

namespace qv {

MarkerPopUpModel::MarkerPopUpModel(QObject *parent) : QObject(parent)
{
    // Forwarding countChanged keeps hasMarkers current. Editing and recording both feed rowMode,
    // so a change in either re-announces it.
    connect(&m_markers, &MarkerListModel::countChanged, this, &MarkerPopUpModel::hasMarkersChanged);
    connect(this, &MarkerPopUpModel::isEditingChanged, this, &MarkerPopUpModel::rowModeChanged);
    connect(this, &MarkerPopUpModel::isRecordingChanged, this, &MarkerPopUpModel::rowModeChanged);
    // The card rises over an on-screen keyboard (platforms with one; a desktop never reports one).
    if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        QInputMethod *input = app->inputMethod();
        // The lambda reads the input method's state itself and ignores the signal arguments, so
        // one function serves both signals. Passing this as the context ends both connections when
        // this object goes.
        const auto follow = [this, input] {
            // A keyboard that shows without a frame leaves the card where it is.
            if (!input->isVisible())
                setKeyboardHeight(0);
            else if (!input->keyboardRectangle().isEmpty())
                setKeyboardHeight(input->keyboardRectangle().height());
        };
        connect(input, &QInputMethod::keyboardRectangleChanged, this, follow);
        connect(input, &QInputMethod::visibleChanged, this, follow);
    }
}

MarkerPopUpModel::~MarkerPopUpModel()
{
    disconnect(m_recordingConnection);
    disconnect(m_statusConnection);
    disconnect(m_transportConnection);
    disconnect(m_storeConnection);
}

void MarkerPopUpModel::setService(BluetoothService *service)
{
    // Setting the same service again does nothing and emits nothing.
    if (m_service == service)
        return;
    // The old connections go first, so a replaced service stops driving this model's signals.
    disconnect(m_recordingConnection);
    disconnect(m_statusConnection);
    disconnect(m_transportConnection);
    m_service = service;
    if (service) {
        m_transportConnection =
            connect(service, &BluetoothService::deviceTransportChanged, this, &MarkerPopUpModel::transportChanged);
        m_recordingConnection =
            connect(service, &BluetoothService::recordingChanged, this, &MarkerPopUpModel::isRecordingChanged);
        m_statusConnection =
            connect(service, &BluetoothService::peripheralStatusChanged, this, &MarkerPopUpModel::customMarkerChanged);
    }
    // The new service, or none, may differ in recording state and transport, so both are
    // re-announced. transportChanged also pushes the transport into both sheets.
    emit serviceChanged();
    emit isRecordingChanged();
    transportChanged();
}

DeviceTransport MarkerPopUpModel::transport() const
{
    // Without a service the transport is unknown, and the sheets and hints receive it like any
    // other value.
    return m_service ? m_service->deviceTransport() : DeviceTransport::unknown;
}

void MarkerPopUpModel::transportChanged()
{
    // What a name may be depends on the recorder: the editors and the one-off field say so.
    m_addSheet.setTransport(transport());
    m_editSheet.setTransport(transport());
    emit customMarkerChanged();
    emit rowModeChanged();
}

void MarkerPopUpModel::setNotice(const QString &notice)
{
    if (m_notice == notice)
        return;
    m_notice = notice;
    emit noticeChanged();
}

void MarkerPopUpModel::changeFailed(const QString &what, NewMarkerSheetModel *sheet)
{
    const QString why = m_store ? m_store->lastWriteFailure() : QString();
    // A write failure with reason R gives "The marker was not saved: R."; with no reason it gives
    // "The marker was not saved.".
    const QString text = why.isEmpty() ? what + QLatin1Char('.') : what + QStringLiteral(": ") + why + QLatin1Char('.');
    setNotice(text);
    if (sheet)
        sheet->setSaveProblem(text);
}

void MarkerPopUpModel::sent(const QString &text, CommandRouteResult result)
{
    // Whatever markerNotSentMessage returns for this result and transport replaces the earlier
    // notice.
    setNotice(markerNotSentMessage(text, result, transport()));
}

void MarkerPopUpModel::setStore(MarkerStore *store)
{
    if (m_store == store)
        return;
    disconnect(m_storeConnection);
    m_store = store;
    // The list model is pointed at the same store, so its rows come from the store this model
    // edits.
    m_markers.setStore(store);
    // Any change of the stored definitions (also one made elsewhere) brings the styles in line.
    if (store)
        m_storeConnection = connect(store, &MarkerStore::changed, this, &MarkerPopUpModel::rebuildStyles);
    emit storeChanged();
    emit hasMarkersChanged();
}

void MarkerPopUpModel::setPreferenceStore(Preferences *store)
{
    // follow returns whether the watched store changed. Its callback re-announces the bottom-bar
    // choice whenever that key changes in the store.
    const bool changed = m_preferences.follow(this, store, [this](const QString &key) {
        if (prefkeys::showMarkersInBottomBar.is(key))
            emit showMarkersInBottomBarChanged();
    });
    if (!changed)
        return;
    emit preferenceStoreChanged();
    emit showMarkersInBottomBarChanged();
}

void MarkerPopUpModel::setPhoneLayout(bool phone)
{
    if (m_phone == phone)
        return;
    m_phone = phone;
    // The phone flag changes the fallback in markersInBottomBar, so the shown choice can change
    // without any stored change.
    emit showMarkersInBottomBarChanged();
}

QString MarkerPopUpModel::storeProblem() const
{
    return m_store ? m_store->problem() : QString();
}

QString MarkerPopUpModel::editButtonSymbol() const
{
    return m_editing ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("pencil");
}

bool MarkerPopUpModel::isRecording() const
{
    return m_service && m_service->recording();
}

MarkerRowMode MarkerPopUpModel::rowMode() const
{
    return MarkerRowMode::of(m_editing, isRecording());
}

MarkerRowMode MarkerPopUpModel::rowModeFor(const QString &marker, const MarkerRowMode &listMode) const
{
    Q_UNUSED(listMode)
    return MarkerRowMode::of(m_editing, isRecording(), markerSendHint(marker, transport()).isEmpty());
}

bool MarkerPopUpModel::markersInBottomBar(const Preferences *preferences, bool phone)
{
    // The strip takes room a phone's bottom bar hardly has.
    const bool fallback = !phone;
    // Without a preference store the fallback stands: off on a phone, on elsewhere.
    return preferences ? preferences->boolValue(prefkeys::showMarkersInBottomBar.key(), fallback) : fallback;
}

bool MarkerPopUpModel::showMarkersInBottomBar() const
{
    return markersInBottomBar(m_preferences, m_phone);
}

QString MarkerPopUpModel::bottomBarCheckSymbol() const
{
    return showMarkersInBottomBar() ? QStringLiteral("checkmark.square.fill") : QStringLiteral("square");
}

void MarkerPopUpModel::toggleShowMarkersInBottomBar()
{
    if (!m_preferences)
        return;
    // The inverse of the shown value is written, not the inverse of the stored one. On a phone
    // with nothing stored, the first tap therefore stores true. The watch's callback then
    // announces the change.
    m_preferences->set(prefkeys::showMarkersInBottomBar, !showMarkersInBottomBar());
}

void MarkerPopUpModel::setCustomMarkerText(const QString &text)
{
    if (m_customText == text)
        return;
    m_customText = text;
    emit customMarkerChanged();
}

bool MarkerPopUpModel::connected() const
{
    return m_service && m_service->peripheralStatus() == ConnectionStatus::connected;
}

bool MarkerPopUpModel::canSendCustomMarker() const
{
    // Sending needs text, a connected device and an empty hint, which means the transport takes
    // that text.
    return !m_customText.isEmpty() && connected() && customMarkerHint().isEmpty();
}

void MarkerPopUpModel::setKeyboardHeight(double height)
{
    // Only half the height lifts the card: a 300-point keyboard gives 150. Adding 1 to both sides
    // lets qFuzzyCompare work when a value is 0, which it cannot compare directly.
    const double offset = height > 0 ? height / 2 : 0;
    if (qFuzzyCompare(1 + offset, 1 + m_keyboardOffset))
        return;
    m_keyboardOffset = offset;
    emit keyboardOffsetChanged();
}

void MarkerPopUpModel::rebuildStyles()
{
    if (m_store)
        rebuildMarkerStyles(m_store->markers());
}

void MarkerPopUpModel::shown()
{
    if (!m_store)
        return;
    // Seeding runs before the rebuild, so a first showing builds its styles from the built-ins.
    m_store->seedIfEmpty();
    rebuildStyles();
}

void MarkerPopUpModel::toggleEditing()
{
    m_editing = !m_editing;
    emit isEditingChanged();
}

void MarkerPopUpModel::activateRow(qint64 key)
{
    switch (rowMode().tap) {
    case MarkerRowMode::Tap::Edit:
        beginEditMarker(key);
        break;
    case MarkerRowMode::Tap::Send:
        sendSavedMarker(key);
        break;
    case MarkerRowMode::Tap::None:
        break;
    }
}

void MarkerPopUpModel::openAddSheet()
{
    // Each opening starts from a fresh draft and clears the last save problem, so an earlier
    // failed attempt does not carry over.
    m_addSheet.setDraft(NewMarkerDraft::fresh());
    m_addSheet.setSaveProblem(QString());
    m_addSheet.setPresented(false);
    if (!m_showAddSheet) {
        m_showAddSheet = true;
        emit showAddSheetChanged();
    }
}

void MarkerPopUpModel::closeAddSheet()
{
    m_addSheet.setPresented(false);
    if (m_showAddSheet) {
        m_showAddSheet = false;
        emit showAddSheetChanged();
    }
}

bool MarkerPopUpModel::addMarker()
{
    const NewMarkerDraft draft = m_addSheet.draft();
    const QString name = storedMarkerName(draft.name);
    // Without a store, or with a draft canSave refuses, nothing is stored and the sheet stays
    // open.
    if (!m_store || !canSave(draft))
        return false;
    // A colour that hexString cannot express is stored as grey #808080.
    const QString colorHex = hexString(draft.color).value_or(QStringLiteral("#808080"));
    if (!m_store->add(makeMarker(name, draft.symbol, colorHex, draft.isPhase, draft.isSilent))) {
        changeFailed(QStringLiteral("The marker was not saved"), &m_addSheet);
        return false;
    }
    // Success clears any earlier notice and rebuilds the styles at once, without waiting for the
    // store's signal.
    setNotice(QString());
    rebuildStyles();
    m_addSheet.setDraft(NewMarkerDraft::fresh());
    closeAddSheet();
    return true;
}

void MarkerPopUpModel::beginEditMarker(qint64 key)
{
    if (!m_store)
        return;
    const std::optional<Marker> m = m_store->find(key);
    if (!m)
        return;
    NewMarkerDraft draft;
    draft.name = m->marker;
    // An unreadable colour text opens as markerEditorBlue, and an empty emoji opens as the
    // tag.fill symbol.
    draft.color = colorFromHex(m->colorHex).value_or(markerEditorBlue());
    draft.symbol = m->emoji.isEmpty() ? QStringLiteral("tag.fill") : m->emoji;
    draft.isPhase = m->isPhase;
    draft.isSilent = m->isSilent;
    m_editSheet.setDraft(draft);
    m_editSheet.setSaveProblem(QString());
    m_editSheet.setPresented(false);
    // A non-zero m_editingKey is what shows the edit sheet; 0 means no sheet is open.
    m_editingKey = key;
    emit editingMarkerChanged();
}

void MarkerPopUpModel::closeEditSheet()
{
    m_editSheet.setPresented(false);
    // The presented flag is dropped even when no edit was open, but editingMarkerChanged fires
    // only on a real close.
    if (m_editingKey == 0)
        return;
    m_editingKey = 0;
    emit editingMarkerChanged();
}

bool MarkerPopUpModel::saveEditedMarker()
{
    if (!m_store || m_editingKey == 0)
        return false;
    const NewMarkerDraft draft = m_editSheet.draft();
    if (!canSave(draft))
        return false;
    // The marker is looked up again at save time. If it was deleted meanwhile, the save returns
    // false and the marker is not recreated.
    std::optional<Marker> m = m_store->find(m_editingKey);
    if (!m)
        return false;
    m->marker = storedMarkerName(draft.name);
    m->emoji = draft.symbol;
    // A colour that cannot be expressed keeps the marker's old colour text, unlike addMarker,
    // which falls back to grey.
    m->colorHex = hexString(draft.color).value_or(m->colorHex);
    m->isPhase = draft.isPhase;
    m->isSilent = draft.isSilent;
    if (!m_store->update(*m)) {
        changeFailed(QStringLiteral("The change was not saved"), &m_editSheet);
        return false;
    }
    setNotice(QString());
    rebuildStyles();
    closeEditSheet();
    return true;
}

void MarkerPopUpModel::deleteMarker(qint64 key)
{
    // A key the store does not hold does nothing and leaves the notice as it was.
    if (!m_store || !m_store->find(key))
        return;
    if (!m_store->remove(key)) {
        // No sheet is open here, so the failure is shown in the notice only.
        changeFailed(QStringLiteral("The marker was not deleted"));
        return;
    }
    setNotice(QString());
    rebuildStyles();
}

void MarkerPopUpModel::resetDefaultMarkers()
{
    if (!m_store)
        return;
    // A refused reset leaves the styles untouched and reports the failure in the notice.
    if (!m_store->resetDefaults()) {
        changeFailed(QStringLiteral("The markers were not reset"));
        return;
    }
    setNotice(QString());
    rebuildStyles();
}

void MarkerPopUpModel::sendSavedMarker(qint64 key)
{
    if (!m_service || !m_store)
        return;
    // A stored marker goes out with its own silent flag. An unknown key sends nothing and leaves
    // the notice as it was.
    if (const std::optional<Marker> m = m_store->find(key))
        sent(m->marker, m_service->sendMarker(m->marker, m->isSilent));
}

void MarkerPopUpModel::sendCustomMarker()
{
    if (!canSendCustomMarker())
        return;
    // A one-off marker is audible only when a preference store is present and markerSoundOther is
    // on. sendMarker takes a silent flag, hence the negation.
    const bool audible = m_preferences && m_preferences->get(prefkeys::markerSoundOther);
    // Sent as typed: sendMarker alone decides what a recorder may receive.
    const QString text = m_customText;
    const CommandRouteResult result = m_service->sendMarker(text, !audible);
    // The field is cleared whatever the result, and the notice still works from the copied text.
    setCustomMarkerText(QString());
    sent(text, result);
}

} // namespace qv
