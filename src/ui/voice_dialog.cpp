// The voice settings dialog and the Voice menu command.
#include "ui/voice_dialog.h"

#include "app/guard.h"

#include "ui/self_voicing.h"
#include "ui/voice_names.h"

#include "localization/string_table.h"
#include "speech/screen_reader.h"
#include "speech/speech.h"
#include "speech/speech_state.h"
#include "speech/voice_choice.h"
#include "localization/cp1250.h"
#include "common/event_log.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QSlider>
#include <QSplitter>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdint>
#include <exception>

namespace {

using namespace speech;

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

// A list whose click (mouse, or a key that moves the selection) reaches voiceListClick, while a selection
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
void focusTheSelectedVoice(QAccessibleEvent* event);

// The redirection goes into the accessibility of the whole process, once, and keeps the handler that it
// replaced (none: the platform's own way). The application owns it, as its child of this name; its end
// puts the handler it replaced back.
const char* const kFocusRedirectName = "voiceFocusRedirect";

class FocusRedirect : public QObject {
public:
    explicit FocusRedirect(QObject* application)
        : QObject(application), platformUpdates(QAccessible::installUpdateHandler(focusTheSelectedVoice)) {
        setObjectName(kFocusRedirectName);
    }
    // A handler installed after this one stays.
    ~FocusRedirect() override {
        const QAccessible::UpdateHandler current = QAccessible::installUpdateHandler(platformUpdates);
        if (current != focusTheSelectedVoice) QAccessible::installUpdateHandler(current);
    }

    static FocusRedirect* of(const QCoreApplication* application) {
        return application ? static_cast<FocusRedirect*>(
                                 application->findChild<QObject*>(kFocusRedirectName, Qt::FindDirectChildrenOnly))
                           : nullptr;
    }
    static void install(QCoreApplication& application) {
        if (!of(&application)) new FocusRedirect(&application);
    }

    const QAccessible::UpdateHandler platformUpdates;
};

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
    const FocusRedirect* redirect = FocusRedirect::of(QCoreApplication::instance());
    if (redirect && redirect->platformUpdates) {
        redirect->platformUpdates(event);
        return;
    }
    // Without an earlier handler the event goes the platform's own way, which a handler replaces.
    QAccessible::installUpdateHandler(nullptr);
    QAccessible::updateAccessibility(event);
    QAccessible::installUpdateHandler(focusTheSelectedVoice);
}

QSlider* makeTrackBar(QWidget* parent) {
    auto* bar = new QSlider(Qt::Horizontal, parent);
    bar->setMinimumWidth(150);
    bar->setFocusPolicy(Qt::StrongFocus);
    bar->setTickPosition(QSlider::TicksBelow);
    bar->setEnabled(false);
    return bar;
}

QLabel* makeLabel(QWidget* parent, int n, QWidget* buddy, bool enabled) {
    auto* label = new QLabel(caption(n), parent);
    label->setBuddy(buddy);
    label->setEnabled(enabled);
    return label;
}

} // namespace

VoiceDialog::VoiceDialog(QWidget* parent) : QDialog(parent) {
    SelfVoicing::leaveTo(this);
    setWindowTitle(caption(11));
    resize(521, 388);

    // The list sits alone in a splitter, which looks and behaves as the list alone. A screen reader searches
    // the whole dialog for loose labels at every focus change inside it; it does not descend into split
    // panes, so the search no longer visits every voice of the list (a hundred and more, each a round trip
    // to this process), which held back the reader's announcement of each Tab by a fifth of a second.
    auto* pane = new QSplitter(this);
    auto* list = new VoiceListBox(pane);
    pane->addWidget(list);
    list->onClick = [this] { app::guarded(this, [this] { voiceListClick(); }); };
    voiceList = list;
    FocusRedirect::install(*QCoreApplication::instance());
    pitchSlider = makeTrackBar(this);
    speedSlider = makeTrackBar(this);
    volumeSlider = makeTrackBar(this);
    // The voices label names the list, so its accelerator reaches the list.
    voiceLabel = makeLabel(this, 12, voiceList, true);
    // A list takes no name from its label's buddy link as the other controls do: name it after the label.
    voiceList->setAccessibleName(withoutAccelerators(voiceLabel->text()));
    pitchLabel = makeLabel(this, 13, pitchSlider, false);
    speedLabel = makeLabel(this, 14, speedSlider, false);
    volumeLabel = makeLabel(this, 15, volumeSlider, false);
    selectVoiceButton = new QPushButton(caption(16), this);
    selectVoiceButton->setDefault(true);
    closeButton = new QPushButton(caption(17), this);
    // The voices on the left, the three bars under their labels on the right, the buttons below: laid out,
    // so that enlarged fonts move the controls apart instead of clipping their captions.
    auto* grid = new QGridLayout;
    grid->addWidget(voiceLabel, 0, 0);
    grid->addWidget(pane, 1, 0, 5, 1);
    int row = 0;
    for (auto [label, bar] :
         {std::pair{pitchLabel, pitchSlider}, {speedLabel, speedSlider}, {volumeLabel, volumeSlider}}) {
        grid->addWidget(label, row++, 1);
        grid->addWidget(bar, row++, 1);
    }
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(selectVoiceButton);
    buttons->addWidget(closeButton);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    for (QPushButton* b : {selectVoiceButton, closeButton}) b->setFocusPolicy(Qt::StrongFocus);
    voiceList->setFocusPolicy(Qt::StrongFocus);

    QWidget::setTabOrder(voiceList, pitchSlider);
    QWidget::setTabOrder(pitchSlider, speedSlider);
    QWidget::setTabOrder(speedSlider, volumeSlider);
    QWidget::setTabOrder(volumeSlider, selectVoiceButton);
    QWidget::setTabOrder(selectVoiceButton, closeButton);

    connect(selectVoiceButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(closeButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(pitchSlider, &QSlider::valueChanged, this, [this] { trackChange(pitchSlider, Track::pitch); });
    connect(speedSlider, &QSlider::valueChanged, this, [this] { trackChange(speedSlider, Track::speed); });
    connect(volumeSlider, &QSlider::valueChanged, this, [this] { trackChange(volumeSlider, Track::volume); });
    for (QWidget* w : std::initializer_list<QWidget*>{voiceList, pitchSlider, speedSlider, volumeSlider,
                                                      selectVoiceButton, closeButton})
        w->installEventFilter(this);

    // voiceAllowed has been read from the ini file by the main window's start-up just before.
    if (speech::state().voiceAllowed) app::guarded(this, [this] { fillVoiceList(); });
    speech::state().wordDelimiters = {'\r', ' ', ','};
}

VoiceDialog::~VoiceDialog() = default;

void VoiceDialog::fillVoiceList() {
    if (!speech::state().enumerator) return;
    voiceList->clear();
    check(speech::state().enumerator->Reset(), "Reset");
    TtsModeInfo mode;
    // The list shows each voice in the interface language and keeps the engine's name, which the settings
    // file stores, with it.
    int jakub = -1;
    while (speech::state().enumerator->Next(mode)) {
        const QString name = QString::fromStdString(loc::fromCp1250(mode.modeName));
        if (jakub < 0 && name == QStringLiteral("Jakub")) jakub = voiceList->count();
        auto* item = new QListWidgetItem(voicecaption(mode), voiceList);
        item->setData(Qt::UserRole, name);
    }
    if (voiceList->count() == 0) return;
    voiceList->setCurrentRow(jakub < 0 ? 0 : jakub);
    voiceListClick();
}

void VoiceDialog::voiceListClick() {
    if (!speech::state().enumerator) return;
    if (isActiveWindow() && speech::state().engine) {
        obs::speechLog("stop", "voice list");
        check(speech::state().engine->AudioReset(), "AudioReset");
    }
    const int row = voiceList->currentRow();
    if (row < 0) return;
    check(speech::state().enumerator->Reset(), "Reset");
    TtsModeInfo mode;
    for (int i = 0; i <= row; ++i)
        if (!speech::state().enumerator->Next(mode)) return; // the engine lists fewer modes than the list shows
    speech::state().mode = mode;
    if (isActiveWindow() && !leftToReader(Said::Focus)) speak(cp1250(voiceList->currentItem()->text()));
}

void VoiceDialog::enableTrackBars() {
    for (QWidget* w :
         std::initializer_list<QWidget*>{speedSlider, pitchSlider, volumeSlider, speedLabel, pitchLabel, volumeLabel})
        w->setEnabled(true);
}

void VoiceDialog::silenceIfActive() {
    if (isActiveWindow() && speech::state().engine) {
        obs::speechLog("stop", "voice dialog");
        check(speech::state().engine->AudioReset(), "AudioReset");
    }
}

void VoiceDialog::trackChange(QSlider* bar, speech::Track track) {
    app::guarded(this, [&] {
        const int p = bar->value();
        setattribute(track, p);
        if (isActiveWindow() && !leftToReader(Said::SliderValue)) speak(std::to_string(p));
    });
}

std::string VoiceDialog::selectedVoiceText() const { return cp1250(spokenControl(voiceList)); }

void VoiceDialog::enterSpeech(const std::string& text) {
    silenceIfActive();
    if (leftToReader(Said::Focus)) return;
    speakAfterFocus([self = QPointer<VoiceDialog>(this), text] {
        if (self) app::guarded(self, [&text] { speak(text); });
    });
}

void VoiceDialog::trackEnter(QSlider* bar) { enterSpeech(cp1250(spokenControl(bar))); }

void VoiceDialog::voiceListEnter() {
    if (!voiceformactive_) return;
    enterSpeech(selectedVoiceText());
}

void VoiceDialog::buttonEnter(QPushButton* button) { enterSpeech(cp1250(spokenControl(button))); }

void VoiceDialog::onActivate() {
    if (!leftToReader(Said::WindowName)) speak(loc::GetString(11));
    if (!leftToReader(Said::Focus)) speak(selectedVoiceText());
    voiceformactive_ = true;
}

void VoiceDialog::onClose() { voiceformactive_ = false; }

bool VoiceDialog::event(QEvent* e) {
    // Qt gives the list its focus right after the activation; the title is said after that first enter,
    // which stays silent. Once per opening: a later return of the focus from another window of the desktop
    // does not repeat the title.
    if (e->type() == QEvent::WindowActivate && !voiceformactive_ && !activating_) {
        activating_ = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (isVisible()) app::guarded(this, [this] { onActivate(); });
                activating_ = false;
            },
            Qt::QueuedConnection);
    }
    return QDialog::event(e);
}

bool VoiceDialog::eventFilter(QObject* watched, QEvent* e) {
    if (e->type() == QEvent::FocusIn) {
        app::guarded(this, [&] {
            if (watched == voiceList) voiceListEnter();
            else if (watched == pitchSlider || watched == speedSlider || watched == volumeSlider)
                trackEnter(static_cast<QSlider*>(watched));
            else if (watched == selectVoiceButton || watched == closeButton)
                buttonEnter(static_cast<QPushButton*>(watched));
        });
    }
    return QDialog::eventFilter(watched, e);
}

void VoiceDialog::done(int result) {
    onClose();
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
    voiceList->setFocus();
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

void VoiceDialog::selectvoice() {
    speech::selectvoice();
    if (!speech::state().enumerator || !speech::state().mode) return; // nothing to select, nothing found
    const auto& found = speech::state().tracks;
    QSlider* bars[] = {speedSlider, pitchSlider, volumeSlider};
    for (std::size_t i = 0; i < found.size(); ++i)
        if (found[i]) showtrack(bars[i], *found[i]);
    enableTrackBars();
}

speech::VoiceSettings VoiceDialog::voicesettings() const {
    const QListWidgetItem* item = voiceList->currentItem();
    return {item ? item->data(Qt::UserRole).toString().toStdString() : std::string(), pitchSlider->value(),
            speedSlider->value(), volumeSlider->value()};
}

bool VoiceDialog::applyvoicesettings(const speech::VoiceSettings& s) {
    const QString person = QString::fromStdString(s.person);
    int row = -1;
    for (int i = 0; i < voiceList->count() && row < 0; ++i)
        if (voiceList->item(i)->data(Qt::UserRole).toString().compare(person, Qt::CaseInsensitive) == 0) row = i;
    if (row < 0) return false;
    voiceList->setCurrentRow(row);
    voiceListClick();
    selectvoice();
    pitchSlider->setValue(s.pitch);
    speedSlider->setValue(s.speed);
    volumeSlider->setValue(s.volume);
    return true;
}
