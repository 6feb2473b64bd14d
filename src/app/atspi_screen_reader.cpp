// The accessibility bus's ScreenReaderEnabled, asked once and then followed through PropertiesChanged.
#include "app/atspi_screen_reader.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>

#include <array>
#include <utility>

namespace app {
namespace {

const QString kService = QStringLiteral("org.a11y.Bus");
const QString kPath = QStringLiteral("/org/a11y/bus");
const QString kStatus = QStringLiteral("org.a11y.Status");
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");
const QString kProperty = QStringLiteral("ScreenReaderEnabled");

// What a running screen reader announces from the accessibility tree: the focus and its name and value,
// caret moves, window names, typed keys, and a focused slider's value as it changes. Everything else the
// program says (printed text, "ready", the review's position report, messages after a dialog closes)
// and every tone stays the program's.
constexpr std::array<std::pair<speech::Said, bool>, 5> kReaderSays{{
    {speech::Said::Focus, true},
    {speech::Said::Caret, true},
    {speech::Said::WindowName, true},
    {speech::Said::TypedKey, true},
    {speech::Said::SliderValue, true},
}};

} // namespace

ReaderMode readerModeFrom(const QString& value) {
    const QString v = value.trimmed().toLower();
    if (v == QLatin1String("on")) return ReaderMode::On;
    if (v == QLatin1String("off")) return ReaderMode::Off;
    return ReaderMode::Auto;
}

AtspiScreenReader::AtspiScreenReader(ReaderMode mode, QObject* parent) : QObject(parent), mode_(mode) {
    if (mode_ != ReaderMode::Auto) return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return;
    bus.connect(kService, kPath, kProperties, QStringLiteral("PropertiesChanged"), this,
                SLOT(propertiesChanged(QString, QVariantMap, QStringList)));
    QDBusMessage get = QDBusMessage::createMethodCall(kService, kPath, kProperties, QStringLiteral("Get"));
    get << kStatus << kProperty;
    // Asking must not start an accessibility bus that nobody runs: then no screen reader runs either.
    get.setAutoStartService(false);
    decided_ = false;
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(get), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
        QDBusPendingReply<QDBusVariant> reply = *w;
        setEnabled(reply.isError() ? enabled_ : reply.value().variant().toBool());
        w->deleteLater();
    });
}

bool AtspiScreenReader::running() const {
    switch (mode_) {
    case ReaderMode::On:
        return true;
    case ReaderMode::Off:
        return false;
    case ReaderMode::Auto:
        break;
    }
    return enabled_;
}

bool AtspiScreenReader::saysItself(speech::Said what) const {
    if (!running()) return false;
    for (const auto& [said, says] : kReaderSays)
        if (said == what) return says;
    return false;
}

void AtspiScreenReader::setEnabled(bool enabled) {
    enabled_ = enabled;
    decided_ = true;
    emit changed();
}

void AtspiScreenReader::propertiesChanged(const QString& interface, const QVariantMap& changed, const QStringList&) {
    if (interface != kStatus) return;
    if (auto it = changed.find(kProperty); it != changed.end()) setEnabled(it->toBool());
}

} // namespace app
