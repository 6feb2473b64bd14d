// The voice settings dialog and the Voice menu command.
#include "ui/voice_dialog.h"

#include "localization/string_table.h"
#include "speech/screen_reader.h"
#include "speech/speech.h"
#include "speech/speech_state.h"
#include "localization/cp1250.h"
#include "common/event_log.h"

#include <QAccessible>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QSlider>
#include <QSplitter>

#include <algorithm>
#include <cstdint>
#include <exception>

namespace {

using namespace speech;

// Handlers run from Qt's event loop: an engine error ends the handler with the error box, never the loop.
template <typename F> void guarded(QWidget* parent, F&& f) {
    try {
        f();
    } catch (const std::exception& e) {
        QMessageBox::critical(parent, QString(), QString::fromStdString(e.what()));
    }
}

QString caption(int n) { return QString::fromStdString(loc::GetStringUtf8(n)); }
// A caption as a screen reader should name its control: without the accelerator marks ("&&" is a literal "&").
QString withoutAccelerators(const QString& text) {
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) == QLatin1Char('&') && i + 1 < text.size()) ++i;
        out += text.at(i);
    }
    return out;
}
std::string cp1250(const QString& s) { return loc::toCp1250(s.toStdString()); }

// A list whose click (mouse, or a key that moves the selection) reaches voicelistClick, while a selection
// made by the program does not, as the ini file's loading sets it and then runs the click itself.
class VoiceListBox : public QListWidget {
public:
    using QListWidget::QListWidget;
    std::function<void()> onClick;

protected:
    void keyPressEvent(QKeyEvent* e) override {
        int before = currentRow();
        QListWidget::keyPressEvent(e);
        if (currentRow() != before && onClick) onClick();
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        QListWidget::mouseReleaseEvent(e);
        if (itemAt(e->position().toPoint()) && onClick) onClick();
    }
};

// The platform learns of the voice list's focus as the focus of its selected voice, in one notification.
// Qt reports the list alone, and the voice that the arrows move from needed a second notification of our
// own; a screen reader handles every notification in turn (the list's focus, the list's loss of it, then the
// voice's) before it says anything. On the voice it still says the list's name and size first.
QAccessible::UpdateHandler platformUpdates = nullptr;

void focusTheSelectedVoice(QAccessibleEvent* event) {
    auto* list = event->type() == QAccessible::Focus && event->child() < 0
                     ? dynamic_cast<VoiceListBox*>(event->object())
                     : nullptr;
    if (list && list->currentRow() >= 0) {
        QAccessibleEvent onVoice(list, QAccessible::Focus);
        onVoice.setChild(list->currentRow());
        focusTheSelectedVoice(&onVoice);
        return;
    }
    if (platformUpdates) {
        platformUpdates(event);
        return;
    }
    // Without an earlier handler the event goes the platform's own way, which a handler replaces.
    QAccessible::installUpdateHandler(nullptr);
    QAccessible::updateAccessibility(event);
    QAccessible::installUpdateHandler(focusTheSelectedVoice);
}

QSlider* makeTrackBar(QWidget* parent, int x, int y) {
    auto* bar = new QSlider(Qt::Horizontal, parent);
    bar->setGeometry(x, y, 150, 45);
    bar->setFocusPolicy(Qt::StrongFocus);
    bar->setTickPosition(QSlider::TicksBelow);
    bar->setEnabled(false);
    return bar;
}

QLabel* makeLabel(QWidget* parent, int n, int x, int y, int w, QWidget* buddy, bool enabled) {
    auto* label = new QLabel(caption(n), parent);
    label->setGeometry(x, y, w, 17);
    label->setBuddy(buddy);
    label->setEnabled(enabled);
    return label;
}

} // namespace

VoiceDialog::VoiceDialog(QWidget* parent) : QDialog(parent) {
    if (!speech::trackView()) speech::setTrackView(this);
    setWindowTitle(caption(11));
    resize(521, 388);

    // The list sits alone in a splitter, which looks and behaves as the list alone. A screen reader searches
    // the whole dialog for loose labels at every focus change inside it; it does not descend into split
    // panes, so the search no longer visits every voice of the list (a hundred and more, each a round trip
    // to this process), which held back the reader's announcement of each Tab by a fifth of a second.
    auto* pane = new QSplitter(this);
    pane->setGeometry(80, 64, 121, 97);
    auto* list = new VoiceListBox(pane);
    pane->addWidget(list);
    list->onClick = [this] { guarded(this, [this] { voicelistClick(); }); };
    voicelist = list;
    static const bool redirected = [] {
        platformUpdates = QAccessible::installUpdateHandler(focusTheSelectedVoice);
        return true;
    }();
    (void)redirected;
    pitchtb = makeTrackBar(this, 256, 64);
    speedtb = makeTrackBar(this, 256, 121);
    volumetb = makeTrackBar(this, 256, 184);
    // The voices label names the list, so its accelerator reaches the list.
    voicestatic = makeLabel(this, 12, 80, 48, 60, voicelist, true);
    // A list takes no name from its label's buddy link as the other controls do: name it after the label.
    voicelist->setAccessibleName(withoutAccelerators(voicestatic->text()));
    pitchstatic = makeLabel(this, 13, 256, 48, 60, pitchtb, false);
    speedstatic = makeLabel(this, 14, 256, 104, 60, speedtb, false);
    volumestatic = makeLabel(this, 15, 256, 168, 60, volumetb, false);
    vyberhlasbitbtn = new QPushButton(caption(16), this);
    vyberhlasbitbtn->setGeometry(80, 256, 105, 25);
    vyberhlasbitbtn->setDefault(true);
    closebitbtn = new QPushButton(caption(17), this);
    closebitbtn->setGeometry(264, 256, 75, 25);
    for (QPushButton* b : {vyberhlasbitbtn, closebitbtn}) b->setFocusPolicy(Qt::StrongFocus);
    voicelist->setFocusPolicy(Qt::StrongFocus);

    QWidget::setTabOrder(voicelist, pitchtb);
    QWidget::setTabOrder(pitchtb, speedtb);
    QWidget::setTabOrder(speedtb, volumetb);
    QWidget::setTabOrder(volumetb, vyberhlasbitbtn);
    QWidget::setTabOrder(vyberhlasbitbtn, closebitbtn);

    connect(vyberhlasbitbtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(closebitbtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(pitchtb, &QSlider::valueChanged, this, [this] { trackChange(pitchtb, "Pit", 1); });
    connect(speedtb, &QSlider::valueChanged, this, [this] { trackChange(speedtb, "Spd", 1); });
    connect(volumetb, &QSlider::valueChanged, this, [this] { trackChange(volumetb, "Vol", 256); });
    for (QWidget* w :
         std::initializer_list<QWidget*>{voicelist, pitchtb, speedtb, volumetb, vyberhlasbitbtn, closebitbtn})
        w->installEventFilter(this);

    // voiceAllowed has been read from the ini file by the main window's start-up just before.
    if (speech::state().voiceAllowed) guarded(this, [this] { fillvoicelist(); });
    speech::state().wordDelimiters = {'\r', ' ', ','};
}

VoiceDialog::~VoiceDialog() {
    if (speech::trackView() == this) speech::setTrackView(nullptr);
}

void VoiceDialog::fillvoicelist() {
    if (!speech::state().enumerator) return;
    voicelist->clear();
    check(speech::state().enumerator->Reset(), "Reset");
    TtsModeInfo mode;
    while (speech::state().enumerator->Next(mode))
        voicelist->addItem(QString::fromStdString(loc::fromCp1250(mode.modeName)));
    if (voicelist->count() == 0) return;
    const auto jakub = voicelist->findItems(QStringLiteral("Jakub"), Qt::MatchExactly | Qt::MatchCaseSensitive);
    voicelist->setCurrentRow(jakub.isEmpty() ? 0 : voicelist->row(jakub.first()));
    voicelistClick();
}

void VoiceDialog::voicelistClick() {
    if (!speech::state().enumerator) return;
    if (isActiveWindow() && speech::state().engine) {
        obs::speechLog("stop", "voice list");
        check(speech::state().engine->AudioReset(), "AudioReset");
    }
    const int row = voicelist->currentRow();
    if (row < 0) return;
    check(speech::state().enumerator->Reset(), "Reset");
    TtsModeInfo mode;
    for (int i = 0; i <= row; ++i)
        if (!speech::state().enumerator->Next(mode)) return; // the engine lists fewer modes than the list shows
    speech::state().mode = mode;
    if (isActiveWindow() && !leftToReader(Said::Focus)) speak(cp1250(voicelist->currentItem()->text()));
}

void VoiceDialog::enableTrackBars() {
    for (QWidget* w :
         std::initializer_list<QWidget*>{speedtb, pitchtb, volumetb, speedstatic, pitchstatic, volumestatic})
        w->setEnabled(true);
}

void VoiceDialog::silenceIfActive() {
    if (isActiveWindow() && speech::state().engine) {
        obs::speechLog("stop", "voice dialog");
        check(speech::state().engine->AudioReset(), "AudioReset");
    }
}

void VoiceDialog::trackChange(QSlider* bar, const char* tag, int factor) {
    guarded(this, [&] {
        const int p = bar->value();
        if (speech::state().engine) {
            check(speech::state().engine->AudioReset(), "AudioReset");
            check(speech::state().engine->Inject("\\" + std::string(tag) + "=" + std::to_string(p * factor) + "\\"),
                  "Inject");
        }
        if (isActiveWindow() && !leftToReader(Said::SliderValue)) speak(std::to_string(p));
    });
}

std::string VoiceDialog::selectedVoiceText() const {
    std::string text = loc::spokencaption(cp1250(voicestatic->text()));
    if (QListWidgetItem* item = voicelist->currentItem()) text += " " + cp1250(item->text());
    return text;
}

void VoiceDialog::enterSpeech(const std::string& text) {
    silenceIfActive();
    if (leftToReader(Said::Focus)) return;
    speakAfterFocus([self = QPointer<VoiceDialog>(this), text] {
        if (self) guarded(self, [&text] { speak(text); });
    });
}

void VoiceDialog::trackEnter(QLabel* label, QSlider* bar) {
    enterSpeech(loc::spokencaption(cp1250(label->text())) + " " + std::to_string(bar->value()));
}

void VoiceDialog::voicelistEnter() {
    if (!voiceformactive_) return;
    enterSpeech(selectedVoiceText());
}

void VoiceDialog::buttonEnter(QPushButton* button) { enterSpeech(loc::spokencaption(cp1250(button->text()))); }

void VoiceDialog::FormActivate() {
    if (!leftToReader(Said::WindowName)) speak(loc::GetString(11));
    if (!leftToReader(Said::Focus)) speak(selectedVoiceText());
    voiceformactive_ = true;
}

void VoiceDialog::FormClose() { voiceformactive_ = false; }

bool VoiceDialog::event(QEvent* e) {
    // Qt gives the list its focus right after the activation; the title is said after that first enter,
    // which stays silent. Once per opening: a later return of the focus from another window of the desktop
    // does not repeat the title.
    if (e->type() == QEvent::WindowActivate && !voiceformactive_ && !activating_) {
        activating_ = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (isVisible()) guarded(this, [this] { FormActivate(); });
                activating_ = false;
            },
            Qt::QueuedConnection);
    }
    return QDialog::event(e);
}

bool VoiceDialog::eventFilter(QObject* watched, QEvent* e) {
    if (e->type() == QEvent::FocusIn) {
        guarded(this, [&] {
            if (watched == voicelist) voicelistEnter();
            else if (watched == pitchtb) trackEnter(pitchstatic, pitchtb);
            else if (watched == speedtb) trackEnter(speedstatic, speedtb);
            else if (watched == volumetb) trackEnter(volumestatic, volumetb);
            else if (watched == vyberhlasbitbtn || watched == closebitbtn)
                buttonEnter(static_cast<QPushButton*>(watched));
        });
    }
    return QDialog::eventFilter(watched, e);
}

void VoiceDialog::done(int result) {
    FormClose();
    QDialog::done(result);
}

void VoiceDialog::openFromMenu(const std::function<void()>& loadvoicesettings,
                               const std::function<void()>& savevoicesettings, const std::string& mainWindowCaption) {
    if (!speech::state().voiceAllowed) {
        QMessageBox::information(parentWidget(), QString::fromStdString(mainWindowCaption),
                                 QString::fromStdString(loc::GetStringUtf8(18)));
        return;
    }
    loadvoicesettings();
    if (!speech::state().voiceReady) {
        selectvoice();
        savevoicesettings();
        loadvoicesettings();
    }
    voicelist->setFocus();
    if (exec() == QDialog::Accepted) {
        savevoicesettings();
        loadvoicesettings();
        speak(loc::GetString(19));
    } else if (!leftToReader(Said::WindowName)) {
        // The focus goes back to the main window: its caption tells where the user is.
        speak(loc::toCp1250(mainWindowCaption));
    }
}

// A track bar ignores a maximum below its minimum and a minimum above its maximum (QSlider would move the
// other end instead).
void VoiceDialog::showtrack(QSlider* bar, const speech::TrackSetting& t) {
    if (static_cast<long long>(t.max) >= bar->minimum())
        bar->setMaximum(static_cast<int>(std::min<std::uint32_t>(t.max, INT32_MAX)));
    if (static_cast<long long>(t.min) <= bar->maximum())
        bar->setMinimum(static_cast<int>(std::min<std::uint32_t>(t.min, INT32_MAX)));
    bar->setValue(t.position);
    if (t.tick) bar->setTickInterval(*t.tick);
}

void VoiceDialog::showTrack(speech::Track track, const speech::TrackSetting& setting) {
    showtrack(track == speech::Track::speed ? speedtb : track == speech::Track::pitch ? pitchtb : volumetb, setting);
}

void VoiceDialog::enableTracks() { enableTrackBars(); }

speech::VoiceSettings VoiceDialog::voicesettings() const {
    const QListWidgetItem* item = voicelist->currentItem();
    return {item ? item->text().toStdString() : std::string(), pitchtb->value(), speedtb->value(), volumetb->value()};
}

bool VoiceDialog::applyvoicesettings(const speech::VoiceSettings& s) {
    const QString person = QString::fromStdString(s.person);
    int row = -1;
    for (int i = 0; i < voicelist->count() && row < 0; ++i)
        if (voicelist->item(i)->text().compare(person, Qt::CaseInsensitive) == 0) row = i;
    if (row < 0) return false;
    voicelist->setCurrentRow(row);
    voicelistClick();
    selectvoice();
    pitchtb->setValue(s.pitch);
    speedtb->setValue(s.speed);
    volumetb->setValue(s.volume);
    return true;
}
