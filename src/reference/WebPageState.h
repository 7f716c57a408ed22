#pragma once

#include <QObject>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

namespace qv {

// What a web view reports to its owner: whether a load runs, whether its history allows going
// back or forward, and the address it shows (empty while it shows none). The web view writes it;
// the owner reads it and reacts to its changes.
class WebPageState : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(bool isLoading READ isLoading WRITE setLoading NOTIFY isLoadingChanged)
    Q_PROPERTY(bool canGoBack READ canGoBack WRITE setCanGoBack NOTIFY canGoBackChanged)
    Q_PROPERTY(bool canGoForward READ canGoForward WRITE setCanGoForward NOTIFY canGoForwardChanged)
    Q_PROPERTY(QUrl currentURL READ currentURL WRITE setCurrentURL NOTIFY currentURLChanged)

public:
    explicit WebPageState(QObject *parent = nullptr) : QObject(parent) {}

    bool isLoading() const { return m_loading; }
    void setLoading(bool value)
    {
        if (m_loading == value)
            return;
        m_loading = value;
        emit isLoadingChanged();
    }
    bool canGoBack() const { return m_canGoBack; }
    void setCanGoBack(bool value)
    {
        if (m_canGoBack == value)
            return;
        m_canGoBack = value;
        emit canGoBackChanged();
    }
    bool canGoForward() const { return m_canGoForward; }
    void setCanGoForward(bool value)
    {
        if (m_canGoForward == value)
            return;
        m_canGoForward = value;
        emit canGoForwardChanged();
    }
    const QUrl &currentURL() const { return m_currentURL; }
    void setCurrentURL(const QUrl &value)
    {
        if (m_currentURL == value)
            return;
        m_currentURL = value;
        emit currentURLChanged();
    }

signals:
    void isLoadingChanged();
    void canGoBackChanged();
    void canGoForwardChanged();
    void currentURLChanged();

private:
    bool m_loading = false;
    bool m_canGoBack = false;
    bool m_canGoForward = false;
    QUrl m_currentURL;
};

} // namespace qv
