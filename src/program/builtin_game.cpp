// The built-in program in the line scheme: labels as states, GOSUB through the return stack, one dispatcher.
#include "program/builtin_game.h"

#include "localization/cp1250.h"
#include "program/melodies.h"
#include "runtime/return_stack.h"
#include "runtime/commands.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vkl {

namespace {

// Plays the talking sound and tone game as a state machine: runprogram keeps a current label, runs
// that label's case and goes on with the label it leaves behind. A subroutine call pushes a
// numeric return id on returnstack and moves to the subroutine's label; the Return case pops the
// id and looks up in kReturnIds where to resume. The texts are converted to Windows-1250 on first
// use and shared from then on, while the melodies come ready expanded from melodies.h. returnstack
// and returnline outlive a run, so runprogram clears the stack before its first push.
ReturnStack returnstack;
// Receives the id popped by the Return case; its value matters only until the look-up there is
// done.
std::int32_t returnline = 0;

// Every place the program can continue at: the lines that are jumped to, the lines at which a return id
// resumes, and the rests of lines after a GOSUB. Listed in the order of the program.
enum class Label {
    Opening,
    RulesQuestion1, // rest of line 70
    SoundRules,
    Line100,
    Line110,
    Line120,
    Line130,
    Line140,
    SoundGame,     // line 150
    SoundGameRest, // rest of line 150
    SoundKeys,
    SoundUp,
    SoundSteps,
    SoundPulses,
    SoundDown,
    SoundChord,
    SoundTurn,
    Melody,
    MelodyTunes, // the ten melodies, reached by the computed jump
    MelodyEnd,
    Goodbye,
    SpecialEntry,     // line 270
    SpecialEntryRest, // rest of line 270
    SpecialFirst,     // line 280
    SpecialFirstRest, // rest of line 280
    RulesQuestion2,   // line 290
    ToneRules,
    Line320,
    Line330,
    Line340,
    Line350,
    Line360,
    Line370,
    Line380,
    Line390,
    ToneKeys,
    Fanfare,
    StartSignal,
    BeepSeparator,
    // The subroutines end by moving here instead of to a fixed label, so one subroutine can serve
    // several callers.
    Return, // the return dispatcher after the last line
    End,
};

// Every id a GOSUB of the program pushes and where it resumes; the dispatcher knows no other.
constexpr std::array<std::pair<std::int32_t, Label>, 18> kReturnIds{{
    {100070, Label::RulesQuestion1},
    {100, Label::Line100},
    {110, Label::Line110},
    {120, Label::Line120},
    {130, Label::Line130},
    {140, Label::Line140},
    {100150, Label::SoundGameRest},
    {100270, Label::SpecialEntryRest},
    {100280, Label::SpecialFirstRest},
    {290, Label::RulesQuestion2},
    {320, Label::Line320},
    {330, Label::Line330},
    {340, Label::Line340},
    {350, Label::Line350},
    {360, Label::Line360},
    {370, Label::Line370},
    {380, Label::Line380},
    {390, Label::Line390},
}};

// The tone game's keys in the order they are compared, with the tone each one plays; the second seven are
// the first seven with dot 5, an octave higher.
constexpr std::array<std::pair<char, double>, 14> kNoteKeys{{
    {'\'', 405},
    {',', 454},
    {'a', 510},
    {';', 541},
    {'b', 607},
    {'k', 680},
    {'l', 721},
    {'*', 809},
    {':', 910},
    {'e', 1024},
    {'!', 1082},
    {'h', 1212},
    {'o', 1363},
    {'r', 1442},
}};

// The literals handed in must be UTF-8; the member initialisers of Texts depend on that.
std::string cp(std::string_view utf8) { return loc::toCp1250(utf8); }

// The program's texts in Windows-1250, converted once. Their letters, accents and marks are the phonetic
// forms the speech engine is meant to say; leading , ; . ? are pauses.
struct Texts {
    std::string title = cp(",hra zvuky.");
    std::string goodday = cp("dobrý ďeň;");
    std::string goodmorning = cp("dobré ráno;");
    std::string goodevening = cp("dobrý večer.");
    std::string switchkeys = cp(";prepňi režim vyslovovaňia klávesňice na zvuky.");
    std::string rulesquestion1 = cp(";chceš pravidlá? stlač hociktorú klávesu okrem medzerníka.");
    // One text for each label from SoundRules to Line140. The labels pick them by fixed index, so
    // reordering entries changes what is spoken at which step.
    std::array<std::string, 6> soundrules{
        cp(";zahrám ti ruozne zvuky."),
        cp("vyberať si ich buďeš pomocou kombinácií troch lavých dolných kláves."),
        cp("okrem nich sa používajú nasledovné kombinácie."),
        cp("špeciálny podprogram;, medzerník."),
        cp("ukončeňie hry;, bod číslo štyri."),
        cp("zopakujem kódy;, body číslo štyri a peť."),
    };
    std::string soundplay = cp(";základný program; hraj!");
    std::string upcomment = cp("a skončil ňiekďe v oblakoch.");
    std::string stepscomment = cp("vyššie už nepokračuje.");
    std::string pulsescomment = cp("tak čo, páči sa ti?");
    std::string downcomment = cp("ten zmyzol ňiekďe pod zemou.");
    std::string chordcomment = cp("ten bol pekný, že?");
    std::string turncomment = cp("to bola otočka, že?");
    // A space, like the semicolon in pause, is the same single byte in UTF-8 and Windows-1250, so
    // neither goes through cp.
    std::string blank = " ";
    std::string hint = cp("stlač ešťe raz tú istú kombináciu.");
    std::string farewell = cp("škoda, že sa už musíme rozlúčiť.");
    std::string bye = cp("tak, ahoj!");
    std::string pause = ";";
    std::string toneplay = cp(";hra s tónmy; hraj!");
    std::string toneintro = cp(";vstúpil si do špeciálneho podprogramu. volá sa hra s tónmy.");
    // Has no leading pause, unlike rulesquestion1: it is spoken after BeepSeparator, which ends by
    // printing a pause itself.
    std::string rulesquestion2 = cp("chceš pravidlá? stlač hociktorú klávesu okrem medzerníka.");
    // Indexed 0 to 8 by ToneRules and then Line320 to Line390.
    std::array<std::string, 9> tonerules{
        cp(";v predchádzajúcom podprograme si sa oboznámil s ruoznymy zvukmy."),
        cp("pri tejto hre buďeš zasa používať tri lavé dolné klávesy."),
        cp("ich kombináciami muožeš určovať výšku tónu."),
        cp("aj tu sa používajú ďalšie kombinácie."),
        cp("bod číslo peť stlačený súčasňe s lavými klávesami zvyšuje tón o oktávu."),
        cp("bod číslo štyri ukončí hru."),
        cp("zopakujem kódy;, body číslo štyri a peť."),
        cp("návrat do puovodnej hry;, medzerník."),
        cp("skús zahrať durovú stupnicu, alebo jednoduchšiu pesničku."),
    };
};

// Builds the texts on the first call and returns the same object afterwards. Should a conversion
// throw, the static stays unbuilt and the next call tries again.
const Texts& texts() {
    static const Texts t;
    return t;
}

void print(const std::string& text) { printtext(text, 0); }

// ON value GOTO with `targets` targets: the target's number from 1, or 0 (the next line) for any value
// that truncates to none of them.
int computedjump(double value, int targets) {
    std::int32_t v = trunc32(value);
    // With 10 targets, 7 gives 7, while 0 and 11 both give 0.
    return v >= 1 && v <= targets ? v : 0;
}

// Every note is a SOUND of its own; the first selects wave 8 and the others keep it by passing 10.
void playmelody(std::span<const melodies::Note> notes) {
    double wave = 8;
    for (const melodies::Note& n : notes) {
        // The tone is an int in the score; the explicit cast keeps the braced list free of a
        // narrowing conversion to double.
        playtones({static_cast<double>(n.tone)}, n.ms, wave);
        wave = 10;
    }
}

} // namespace

// Each round of the loop runs one case. A case that leaves label unchanged is simply run again,
// which is how the key labels wait for input and how Melody draws a new number.
void runprogram() {
    // An error thrown between a push and its pop leaves an id behind, and the stack survives the
    // run; without clearing, a later run would start on top of it.
    stackclear(returnstack);
    // Prepares the random numbers that the Melody case draws with rnd.
    randomize();

    double hour = 0;
    // 1 while the hint is due. Starting the sound game and each sound effect set it, and the first
    // melody after that speaks the hint and clears it.
    double hintpending = 0;
    // Number of the melody played last, or -1 after the sound game starts, a value no draw can
    // equal.
    double lastmelody = 0;
    // Shared by the sound loops and BeepSeparator. That works because no loop makes a subroutine
    // call halfway; a call inside one would overwrite its position.
    double counter = 0;
    double sweeps = 0;
    double repeat = 0;
    // 0 until the tone game has been introduced, then 2. Being local, it starts afresh with each
    // run.
    double tonegameseen = 0;
    // Holds a melody number in the Melody cases and a tone in ToneKeys, so lastmelody has to keep
    // the previous melody separately.
    double choice = 0;
    double tonehalf = 0;
    double tonedouble = 0;
    double tonequad = 0;
    std::string key;
    std::string tonekey;

    const Texts& t = texts();
    // Pushes the id first and returns the subroutine's label for the caller to assign. The id must
    // be listed in kReturnIds, or the Return case ends the program.
    auto gosub = [](std::int32_t returnid, Label target) {
        stackpush(returnid, returnstack);
        return target;
    };

    Label label = Label::Opening;
    while (label != Label::End) {
        switch (label) {
        case Label::Opening:
            playtones({300, 355, 400}, 1200, 1);
            print(t.title);
            hour = val(leftstr(timestr(), 2));
            // Whole hours 9 to 17 get the day greeting, 3 to 8 the morning one, and 18 to 23 and 0
            // to 2 the evening one. At 8 the first test fails and the second holds.
            if (hour > 8 && hour < 18) print(t.goodday);
            else if (hour > 2 && hour < 9) print(t.goodmorning);
            else print(t.goodevening);
            print(t.switchkeys);
            // The id is 100000 + 70: the added 100000 marks the rest of a line, where a plain
            // number such as 100 means its start.
            label = gosub(100070, Label::Fanfare);
            break;

        case Label::RulesQuestion1:
            print(t.rulesquestion1);
            click(19);
            // Waits for a key by polling: an empty string means that none has arrived, so the loop
            // goes round until inkey returns something.
            do {
                click(6);
                key = inkey();
            } while (key.empty());
            // Only the space skips the rules; whatever else was pressed leads to them.
            label = key == " " ? Label::SoundGame : Label::SoundRules;
            break;

        case Label::SoundRules:
            print(t.soundrules[0]);
            // The rules form a chain: each label speaks one text and calls the separator with the
            // id of the next label, so the order lies in these ids.
            label = gosub(100, Label::BeepSeparator);
            break;
        case Label::Line100:
            print(t.soundrules[1]);
            label = gosub(110, Label::BeepSeparator);
            break;
        case Label::Line110:
            print(t.soundrules[2]);
            label = gosub(120, Label::BeepSeparator);
            break;
        case Label::Line120:
            print(t.soundrules[3]);
            label = gosub(130, Label::BeepSeparator);
            break;
        case Label::Line130:
            print(t.soundrules[4]);
            label = gosub(140, Label::BeepSeparator);
            break;
        case Label::Line140:
            print(t.soundrules[5]);
            // The last rule goes straight on without a separator, since SoundGame opens with its
            // own signal.
            label = Label::SoundGame;
            break;

        case Label::SoundGame:
            label = gosub(100150, Label::StartSignal);
            break;
        case Label::SoundGameRest:
            hintpending = 1;
            // Forgets the last melody, so the first one after entering the game may be any of the
            // ten, even the one heard before leaving.
            lastmelody = -1;
            print(t.soundplay);
            label = Label::SoundKeys;
            break;

        case Label::SoundKeys:
            // Polls once per round. An empty or unlisted key matches no branch, label stays
            // SoundKeys and the next round polls again.
            key = inkey();
            if (key == "a") label = Label::SoundUp;
            else if (key == ",") label = Label::SoundChord;
            else if (key == "'") label = Label::SoundDown;
            else if (key == " ") label = Label::SpecialEntry;
            else if (key == "k") label = Label::SoundTurn;
            else if (key == "+") label = Label::Goodbye;
            else if (key == "/") label = Label::SoundRules;
            else if (key == ";") label = Label::SoundPulses;
            else if (key == "b") label = Label::SoundSteps;
            else if (key == "l") label = Label::Melody;
            break;

        case Label::SoundUp:
            hintpending = 1;
            counter = 50;
            // The test comes after the body, so a tone sounds before fornext first looks at the
            // limit. The other sound loops are built the same way.
            do {
                playtones({counter}, 60, 0);
            } while (fornext(counter, 10, 1500));
            print(t.upcomment);
            label = Label::SoundKeys;
            break;

        case Label::SoundSteps:
            hintpending = 1;
            sweeps = 1;
            do {
                // Has to be set inside the outer loop; otherwise the second sweep would start
                // where the first one stopped instead of at 300.
                counter = 300;
                do {
                    playtones({counter}, 100, 8);
                } while (fornext(counter, 100, 1000));
            } while (fornext(sweeps, 1, 4));
            print(t.stepscomment);
            label = Label::SoundKeys;
            break;

        case Label::SoundPulses:
            hintpending = 1;
            repeat = 1;
            do {
                counter = 0;
                do {
                    // Selects wave 4 anew for each pair, and the 580 tone keeps it by passing 10.
                    playtones({480}, 40, 4);
                    playtones({580}, 40, 10);
                } while (fornext(counter, 1, 9));
                // Tone 0 is the pause: 0.9 seconds separate the groups, and the same gap follows
                // the last group before the comment is spoken.
                playtones({0}, 900, 10);
            } while (fornext(repeat, 1, 3));
            print(t.pulsescomment);
            label = Label::SoundKeys;
            break;

        case Label::SoundDown:
            hintpending = 1;
            // The mirror of SoundUp: the same range and step size, run downwards with a negative
            // step.
            counter = 1500;
            do {
                playtones({counter}, 60, 4);
            } while (fornext(counter, -10, 50));
            print(t.downcomment);
            label = Label::SoundKeys;
            break;

        case Label::SoundChord:
            hintpending = 1;
            playtones({300, 400, 500}, 3000, 8);
            print(t.chordcomment);
            label = Label::SoundKeys;
            break;

        case Label::SoundTurn:
            hintpending = 1;
            // Steps of 20 do not meet the limits exactly: down from 1500 they reach 60 and then
            // 40, and on the way back up from 50 they reach 1490 and then 1510.
            counter = 1500;
            do {
                playtones({counter}, 60, 3);
            } while (fornext(counter, -20, 50));
            playtones({300, 400, 500}, 110, 2);
            print(t.blank);
            playtones({300, 400, 500}, 110, 2);
            counter = 50;
            do {
                playtones({counter}, 60, 3);
            } while (fornext(counter, 20, 1500));
            print(t.blank);
            playtones({50}, 600, 5);
            print(t.blank);
            beep();
            beep();
            beep();
            beep();
            beep();
            print(t.turncomment);
            label = Label::SoundKeys;
            break;

        case Label::Melody:
            // The same melody never comes twice in a row: choose again until it differs.
            choice = std::trunc(rnd(1) * 10 + 1);
            // Leaves label at Melody, so the next round draws again; the pause below is therefore
            // played only once a number is accepted.
            if (choice == lastmelody) break;
            playtones({0}, 400, 10);
            label = Label::MelodyTunes;
            break;
        case Label::MelodyTunes: {
            // Target 0 stands for going on to the next line, which is the first tune, so it shares
            // index 0 with target 1. Choice 10 gives index 9, the last entry.
            int target = computedjump(choice, 10);
            playmelody(melodies::kTunes[static_cast<std::size_t>(target == 0 ? 0 : target - 1)]);
            label = Label::MelodyEnd;
            break;
        }
        case Label::MelodyEnd:
            // Recorded before returning to the keys, so the next draw is compared with the tune
            // just heard.
            lastmelody = choice;
            // The hint comes only after the first melody since another effect; pressing the melody
            // key repeatedly does not repeat it.
            if (hintpending == 1) {
                print(t.hint);
                hintpending = 0;
            }
            label = Label::SoundKeys;
            break;

        case Label::Goodbye:
            print(t.farewell);
            // Falls by 100 from 2500, meeting the limit of 100 exactly after 24 steps.
            counter = 2500;
            do {
                playtones({counter}, 100, 8);
            } while (fornext(counter, -100, 100));
            print(t.bye);
            label = Label::End;
            break;

        case Label::SpecialEntry:
            // On later visits the short signal is enough; the first visit goes through the
            // fanfare, the introduction and the question about the rules.
            label = tonegameseen == 2 ? gosub(100270, Label::StartSignal) : Label::SpecialFirst;
            break;
        case Label::SpecialEntryRest:
            print(t.toneplay);
            label = Label::ToneKeys;
            break;

        case Label::SpecialFirst:
            label = gosub(100280, Label::Fanfare);
            break;
        case Label::SpecialFirstRest:
            // Must be set before the question: both the space and the end of the rules lead back
            // to SpecialEntry, which would otherwise start the introduction over and over.
            tonegameseen = 2;
            print(t.toneintro);
            label = gosub(290, Label::BeepSeparator);
            break;

        case Label::RulesQuestion2:
            print(t.rulesquestion2);
            click(19);
            do {
                click(6);
                key = inkey();
            } while (key.empty());
            // The program tests "a" before falling into the rules; both roads lead there.
            label = key == " " ? Label::SpecialEntry : Label::ToneRules;
            break;

        case Label::ToneRules:
            print(t.tonerules[0]);
            label = gosub(320, Label::BeepSeparator);
            break;
        case Label::Line320:
            print(t.tonerules[1]);
            label = gosub(330, Label::BeepSeparator);
            break;
        case Label::Line330:
            print(t.tonerules[2]);
            label = gosub(340, Label::BeepSeparator);
            break;
        case Label::Line340:
            print(t.tonerules[3]);
            label = gosub(350, Label::BeepSeparator);
            break;
        case Label::Line350:
            print(t.tonerules[4]);
            label = gosub(360, Label::BeepSeparator);
            break;
        case Label::Line360:
            print(t.tonerules[5]);
            label = gosub(370, Label::BeepSeparator);
            break;
        case Label::Line370:
            print(t.tonerules[6]);
            label = gosub(380, Label::BeepSeparator);
            break;
        case Label::Line380:
            print(t.tonerules[7]);
            label = gosub(390, Label::BeepSeparator);
            break;
        case Label::Line390:
            print(t.tonerules[8]);
            // Returns through SpecialEntry, where tonegameseen is 2 by now, so the start signal
            // and the invitation to play follow.
            label = Label::SpecialEntry;
            break;

        case Label::ToneKeys: {
            tonekey = inkey();
            if (tonekey.empty()) break;
            bool note = false;
            for (const auto& [notekey, tone] : kNoteKeys) {
                // The size test comes first, so tonekey[0] is read only from a one-character
                // string, and longer key strings match no note.
                if (tonekey.size() == 1 && tonekey[0] == notekey) {
                    choice = tone;
                    note = true;
                    // Ends the search only; the switch case goes on below with note set.
                    break;
                }
            }
            if (note) {
                // The chosen tone sounds together with the octave below and two octaves above: for
                // 'a', 510, that is 255, 510, 1020 and 2040.
                tonehalf = choice / 2;
                tonedouble = choice * 2;
                tonequad = tonedouble * 2;
                playtones({tonehalf, choice, tonedouble, tonequad}, 2000, 1);
            } else if (tonekey == "/") {
                label = Label::ToneRules;
            } else if (tonekey == "+") {
                label = Label::Goodbye;
            } else if (tonekey == " ") {
                // Enters the sound game at its start, so the signal is heard and the hint and last
                // melody are reset.
                label = Label::SoundGame;
            }
            break;
        }

        // A subroutine called before the first rules question and on the first visit to the tone
        // game. Each pair is a tone and its octave; wave 5 is chosen once and kept by the later
        // calls.
        case Label::Fanfare:
            playtones({200, 400}, 150, 5);
            playtones({249, 498}, 150, 10);
            playtones({300, 600}, 150, 10);
            playtones({150, 300}, 150, 10);
            playtones({200, 400}, 220, 10);
            label = Label::Return;
            break;

        // A subroutine for entering either game: four short tones and a longer closing one.
        case Label::StartSignal:
            playtones({300}, 60, 0);
            playtones({350}, 60, 0);
            playtones({400}, 60, 0);
            playtones({180}, 60, 0);
            playtones({300}, 250, 0);
            label = Label::Return;
            break;

        // A subroutine that separates spoken texts with beeps and a pause. It overwrites counter,
        // in which its callers keep nothing across the call.
        case Label::BeepSeparator:
            counter = 1;
            do {
                beep();
            } while (fornext(counter, 1, 8));
            print(t.pause);
            label = Label::Return;
            break;

        case Label::Return: {
            stackpop(returnline, returnstack);
            // Set before the search, so an id missing from the table ends the program instead of
            // repeating this case.
            label = Label::End;
            for (const auto& [id, resume] : kReturnIds) {
                if (id == returnline) {
                    label = resume;
                    break;
                }
            }
            break;
        }

        // The loop condition stops before this case can run; it is here so that the switch names
        // all the labels.
        case Label::End:
            break;
        }
    }
}

} // namespace vkl
