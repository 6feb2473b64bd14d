// The screen reader as the desktop's accessibility bus reports it, with the ini file's override.
#pragma once

#include "speech/screen_reader.h"

#include <QObject>
#include <QString>
#include <QVariantMap>

namespace app {

// [voice] screenreader: auto follows the accessibility bus; on and off decide regardless of it.
enum class ReaderMode { Auto, On, Off };
// "auto", "on" or "off" in any letter case; anything else is auto.
ReaderMode readerModeFrom(const QString& value);

// Reads ScreenReaderEnabled of org.a11y.Status (object /org/a11y/bus of org.a11y.Bus on the session bus)
// at start-up without waiting for the answer, and follows its PropertiesChanged signal. Without a session
// bus or an accessibility bus no reader runs.
class AtspiScreenReader : public QObject, public speech::ScreenReader {
    Q_OBJECT
public:
    explicit AtspiScreenReader(ReaderMode mode, QObject* parent = nullptr);

    bool saysItself(speech::Said what) const override;
    // A screen reader counts as running: by the mode, or (auto) as the bus last reported.
    bool running() const;
    // False in auto mode until the bus has answered at start-up (or failed to): until then running() is
    // only a guess.
    bool decided() const { return decided_; }
    // The bus's report, as the signal and the start-up answer deliver it (tests call it directly).
    void setEnabled(bool enabled);

signals:
    // The bus has answered at start-up, or reported a change: running() may differ.
    void changed();

private slots:
    void propertiesChanged(const QString& interface, const QVariantMap& changed, const QStringList& invalidated);

private:
    ReaderMode mode_;
    bool enabled_ = false;
    bool decided_ = true;
};

} // namespace app
