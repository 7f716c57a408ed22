#pragma once

#include <QString>
#include <QUrl>

#include <optional>

namespace qv {

// The reader's tabs, in the order of its tab bar.
enum class ReaderTab { manual, wiki, versionLog, waiting };
inline constexpr ReaderTab AllReaderTabs[] = {ReaderTab::manual, ReaderTab::wiki, ReaderTab::versionLog,
                                              ReaderTab::waiting};

// "Manual", "Wiki", "Version Log", "Stress roulette": the stored form and the tab's label.
QString rawValue(ReaderTab tab);
// Exact and case-sensitive, as stored by this app: "wiki" names no tab.
std::optional<ReaderTab> readerTabFromRawValue(const QString &text);
// "detail-tab-" and the lowercased label, blanks kept: "detail-tab-version log".
QString readerTabIdentifier(ReaderTab tab);

namespace reader {

// The address the manual tab shows: the stored one when it parses and keeps the manual's host and
// path (its query and fragment may differ: another document in the same viewer), else the
// deployment's manual address. A stored text that no longer fits is left as it is.
QUrl manualURL(const QString &storedText, const QUrl &manualAddress);

// Whether a page the web view arrived at is remembered: only pages on the manual's host. An empty
// address (the web view shows nothing) is never stored.
bool storesManualAddress(const QUrl &current, const QUrl &manualAddress);

// Hosts as the two rules compare them: an absent host equals only another absent one.
bool sameHost(const QUrl &a, const QUrl &b);

} // namespace reader

} // namespace qv
