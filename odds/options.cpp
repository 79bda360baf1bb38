/*
 * Turns the command line into a TOptions and writes the help text. Parsing runs in two passes: the
 * first walks the arguments, looks each one up by name in OptionRows, checks its value and lets
 * that row's Store write it into the options; the second starts once all arguments are read and
 * tests the command, the stray words and which options may go together. The second pass must wait
 * because the command and --card may stand anywhere among the arguments. The two passes share the
 * bits in Options.Given, one for each row by its position in the table. Bad input leaves as a
 * TUsageError, which main prints before it exits with status 2.
 */
#include "odds/options.h"

#include "cards/cards.h"
#include "odds/format.h"

#include <algorithm>
#include <array>
#include <sstream>
#include <string_view>

namespace {

// A whole number from 0 to Most in decimal digits alone.
std::optional<int64_t> WholeNumber(const std::string& Text, int64_t Most) {
    // Ten digits are at most 9999999999, which fits 64 bits, so std::stoll below cannot throw.
    // Leading zeros count towards the ten: "0000000005" is 5, while the same with one more zero is
    // refused. Signs and blanks fail the digit test.
    if (Text.empty() || Text.size() > 10 ||
        Text.find_first_not_of("0123456789") != std::string::npos) {
        return std::nullopt;
    }
    const int64_t Value = std::stoll(Text);
    // Too large a number and malformed text both come back as none; a lower bound is left to the
    // caller.
    return Value <= Most ? std::optional(Value) : std::nullopt;
}

// Nine pays, royal flush down to a pair, separated by commas.
TPayTable ParsePays(const std::string& Text) {
    // Starting with one empty field gives back() something to append to, and makes the number of
    // fields one more than the number of commas. Empty text is thus one empty field, and a
    // trailing comma adds an empty field at the end.
    std::vector<std::string> Fields{""};
    for (const char Char : Text) {
        if (Char == ',') {
            Fields.emplace_back();
        } else {
            Fields.back() += Char;
        }
    }
    // Tested before the loop below, whose index into Pays stays in range only for this many
    // fields.
    if (Fields.size() != CategoryCount - 1) {
        throw TUsageError{"--pays takes nine numbers, royal flush down to pair, not " +
                          std::to_string(Fields.size())};
    }
    TPayTable Pays{};
    for (size_t i = 0; i < Fields.size(); ++i) {
        // An empty field, as in "800,,25", is refused here too, since WholeNumber takes no empty
        // text.
        const auto Pay = WholeNumber(Fields[i], MostPay);
        if (!Pay) {
            throw TUsageError{"bad value '" + Shown(Fields[i]) + "' in --pays: each pay is a " +
                              "whole number from 0 to " + std::to_string(MostPay)};
        }
        // The list runs from the best hand down, the table from the lowest category up, so the
        // order is turned round: with ten categories the first field goes to index 9 and the ninth
        // to index 1. Index 0, "Nothing", is never written and keeps the 0 from the initializer.
        Pays[CategoryCount - 1 - i] = *Pay;
    }
    return Pays;
}

// The commands, and the bits by which an option names those that take it.
constexpr std::array<std::string_view, 6> Commands{"hand",     "table",  "game",
                                                   "strategy", "census", "rounds"};
// Each value is 1 shifted by the command's position in Commands: rounds is at position 5, so 32.
// Reordering Commands without changing these would attach options to the wrong commands. Census,
// at position 4, has no constant of its own and is reached through ForAll.
constexpr uint32_t ForHand = 1, ForTable = 2, ForGame = 4, ForStrategy = 8, ForRounds = 32;
// ForAll is the six command bits together, 1 + 2 + 4 + 8 + 16 + 32. ForHandCard is the next bit up
// and names no command, so code that turns bits into words has to treat it separately.
constexpr uint32_t ForAll = 63, ForHandCard = 64; // hand with --card

// The kind decides how ParseOptions tests a value before Store sees it. Cards are tested only for
// not being empty, and Pays not at all, because ParsePays does its own checking. Flag is the one
// kind that takes no value.
enum class TValueKind { Choice, Number, Cards, Pays, Flag };

// One option: what its value is, which commands take it and what else it needs. Parsing,
// the checks and the help all come from these.
struct TOptionRow {
    std::string_view Name;
    std::string_view Value; // as the help shows it; a choice's words between bars
    TValueKind Kind;
    int32_t Least; // a number's bounds
    int32_t Most;
    uint32_t For;
    // When not empty this must be the exact Name of another row: ParseOptions looks that row up
    // and uses it without testing that it was found.
    std::string_view Needs; // another option it is given with, if any
    std::string_view Gist;  // what it is, for an option that needs it
    std::string_view Help;  // "%R" stands for a number's bounds; a new line stays one
    // Number is the parsed number for a Number row, the position of the chosen word for a Choice
    // row and 0 for the other kinds. The lambdas capture nothing, which lets them convert to plain
    // function pointers in a constexpr table.
    void (*Store)(TOptions& Options, const std::string& Value, int32_t Number);
};

// The order of the help, and of the checks.
constexpr std::array<TOptionRow, 14> OptionRows{{
    {"--packs", "1|2", TValueKind::Choice, 0, 0, ForAll, "", "",
     "one pack of 52 cards (default) or two packs, 104 cards",
     [](TOptions& Options, const std::string&, int32_t Choice) { Options.Packs = Choice + 1; }},
    {"--rules", "game|standard", TValueKind::Choice, 0, 0, ForAll, "", "",
     "game (default): this game's rules, the suited A-2-3-4-5 is a flush;\n"
     "standard: it is a straight flush, as on most machines",
     [](TOptions& Options, const std::string&, int32_t Choice) {
         // Choice is the position of the word in "game|standard", so the order of the words in the
         // row and this test must change together.
         Options.Rules = Choice == 0 ? TRules::Game : TRules::Standard;
     }},
    {"--pays", "LIST", TValueKind::Pays, 0, 0,
     ForHand | ForTable | ForGame | ForStrategy | ForRounds, "", "",
     "what each hand pays per unit bet, royal flush, straight flush, four of a kind, full "
     "house, flush, straight, three of a kind, two pair, pair of jacks or better: nine whole "
     "numbers 0 to 1000000 separated by commas; default the game's 800,50,25,9,6,4,3,2,1",
     [](TOptions& Options, const std::string& Value, int32_t) { Options.Pays = ParsePays(Value); }},
    {"--seen", "\"CARDS\"", TValueKind::Cards, 0, 0, ForHand | ForTable, "", "",
     "cards known not to be in the rest of the deck: the other hands of the round and, for a "
     "player who keeps count, every card drawn since the last shuffle; may be given more than "
     "once",
     [](TOptions& Options, const std::string& Value, int32_t) { Options.Seen.push_back(Value); }},
    {"--left", "N", TValueKind::Number, 0, 104, ForHand | ForTable, "",
     "the cards left in the deck",
     "N cards are left in the deck before it is reshuffled, any N of the cards neither dealt "
     "nor seen; once they are drawn, the draw goes on from the whole reshuffled pack, every "
     "card of it",
     [](TOptions& Options, const std::string&, int32_t Number) { Options.Left = Number; }},
    // The most that four hands can draw before another.
    {"--before", "B", TValueKind::Number, 0, 20, ForHand, "--left", "",
     "B cards go to the hands before this one, %R; when B is N or more, the reshuffle comes "
     "before this hand draws",
     [](TOptions& Options, const std::string&, int32_t Number) { Options.Before = Number; }},
    {"--back", "\"CARDS\"", TValueKind::Cards, 0, 0, ForHand | ForTable, "--left", "",
     "cards of the hands dealt before the last reshuffle, which came in the middle of the "
     "deal: they are in the deck again; may be given more than once",
     [](TOptions& Options, const std::string& Value, int32_t) { Options.Back.push_back(Value); }},
    {"--threads", "N", TValueKind::Number, 1, 1024, ForGame | ForStrategy | ForRounds | ForHandCard,
     "", "", "threads to use, %R;\ndefault: one per processor",
     [](TOptions& Options, const std::string&, int32_t Number) { Options.Threads = Number; }},
    {"--lines", "L", TValueKind::Number, 1, 1024, ForStrategy | ForHandCard, "", "",
     "the best card of at most L lines, %R, above the last, to discard everything; "
     "default: as many as bring it closest to optimal play",
     [](TOptions& Options, const std::string&, int32_t Number) { Options.Lines = Number; }},
    {"--card", "", TValueKind::Flag, 0, 0, ForHand, "", "",
     "also the line of the strategy card this deal picks, for a fresh deck: the hold it "
     "keeps, its return here and how much less than the best hold that is",
     [](TOptions& Options, const std::string&, int32_t) { Options.Card = true; }},
    {"--hands", "H", TValueKind::Number, 1, 5, ForRounds, "", "",
     "the row of H hands only, %R; default: a row for each",
     [](TOptions& Options, const std::string&, int32_t Number) { Options.Hands = Number; }},
    {"--play", "fresh|card|seen|count", TValueKind::Choice, 0, 0, ForRounds, "", "",
     "how each hand chooses its hold: fresh (default), its best hold for a fresh deck, as "
     "game plays; card, the strategy card's; seen, its best with the other hands seen, as "
     "table advises; count, every card since the last shuffle known and how many are left, "
     "the round's holds chosen together, as table --left advises",
     [](TOptions& Options, const std::string&, int32_t Choice) {
         // The array lists the plays in the order of the words in the row's Value: "seen" is word
         // 2 and picks TPlay::Seen. A word added to one must be added to the other at the same
         // place.
         Options.Play = std::array{TPlay::Fresh, TPlay::Card, TPlay::Seen,
                                   TPlay::Count}[static_cast<size_t>(Choice)];
     }},
    {"--rounds", "N", TValueKind::Number, 1, 100000000, ForRounds, "", "",
     "simulate N rounds for each row, %R; seen and count are always simulated, by default "
     "200000 hands' worth, 200000 / H rounds",
     [](TOptions& Options, const std::string&, int32_t Number) { Options.Rounds = Number; }},
    {"--seed", "S", TValueKind::Number, 0, 2147483647, ForRounds, "", "",
     "the seed of a simulation's games, %R; default 1",
     [](TOptions& Options, const std::string&, int32_t Number) { Options.Seed = Number; }},
}};

// Gives the names for the command bits set in For, in the order of Commands. The loop ends with
// the last command, so the ForHandCard bit is passed over and callers add "hand --card"
// themselves.
std::vector<std::string_view> CommandsOf(uint32_t For) {
    std::vector<std::string_view> Names;
    for (size_t c = 0; c < Commands.size(); ++c) {
        // The shift binds tighter than the mask, so this tests bit c of For.
        if ((For >> c & 1) != 0) {
            Names.push_back(Commands[c]);
        }
    }
    return Names;
}

// "the hand and table commands, and hand --card": where an option may be given.
std::string ForText(uint32_t For) {
    const auto Names = CommandsOf(For);
    std::string Text;
    for (size_t i = 0; i < Names.size(); ++i) {
        // The first name is led by "the", the last by "and", those between by a comma; a lone name
        // counts as the first. The row of --pays gives "the hand, table, game, strategy and rounds
        // commands".
        Text += std::string(i == 0                  ? "the "
                            : i + 1 == Names.size() ? " and "
                                                    : ", ") +
                std::string(Names[i]);
    }
    if (!Names.empty()) {
        Text += Names.size() == 1 ? " command" : " commands";
    }
    if ((For & ForHandCard) != 0) {
        // A comma comes before "and" only when several names precede it: --lines gives "the
        // strategy command and hand --card", --threads gives "the game, strategy and rounds
        // commands, and hand --card".
        Text += Names.size() > 1 ? ", and hand --card" : " and hand --card";
    }
    return Text;
}

// The help's lines of the options, each text wrapped to 90 columns beside the names.
std::string OptionsHelp() {
    constexpr size_t Indent = 23;
    const std::string Margin = "\n" + std::string(Indent, ' ');
    std::string Help;
    for (const TOptionRow& Row : OptionRows) {
        std::string Head = "  " + std::string(Row.Name);
        Head += Row.Value.empty() ? "" : " " + std::string(Row.Value);
        // A head shorter than 23 characters is padded, which leaves at least one space before the
        // text. A longer one keeps a line to itself and the text starts on the next: "  --rules
        // game|standard" is exactly 23 long and so gets its own line.
        Help += Head.size() < Indent ? Pad(Head, Indent) : Head + Margin;
        std::vector<std::string> Where;
        // An option that every command takes passes 0 and gets no names, so its help has no
        // bracketed list unless it needs another option.
        for (const std::string_view Name : CommandsOf((Row.For & ForAll) == ForAll ? 0 : Row.For)) {
            Where.emplace_back(Name);
        }
        if ((Row.For & ForHandCard) != 0) {
            Where.emplace_back("hand --card");
        }
        if (!Row.Needs.empty()) {
            Where.push_back("with " + std::string(Row.Needs));
        }
        std::string Text;
        for (size_t i = 0; i < Where.size(); ++i) {
            // Joins the parts in one pair of brackets: --before gives "(hand, with --left) ". With
            // nothing in Where the loop adds no brackets at all.
            Text += (i == 0 ? "(" : ", ") + Where[i] + (i + 1 == Where.size() ? ") " : "");
        }
        Text += Row.Help;
        // Replaced before wrapping, so that lines are broken at their final length: for --before
        // "%R" becomes "0 to 20". Only the first "%R" is replaced, so a row's help can hold just
        // one.
        if (const size_t Range = Text.find("%R"); Range != std::string::npos) {
            Text.replace(Range, 2, std::to_string(Row.Least) + " to " + std::to_string(Row.Most));
        }
        Help += Wrapped(Text, Indent);
    }
    return Help;
}

} // namespace

// The suits' picture numbers come from the card model, so the help cannot drift from them.
std::string UsageText() {
    // The signs the shipped pictures draw, for a player who reads the cards off the screen.
    static const char* const Signs[] = {"a black club", "a red diamond", "a red heart",
                                        "a black spade"};
    std::string Suits;
    for (int32_t s = 0; s < 4; ++s) {
        // The same s is the suit in the card and the index into Signs, so the signs must stay in
        // the order of the suit numbers. Values 14 and 13 are the ace and the king.
        Suits += "    " + std::to_string(s) + ": " + PictureFileName(CardNumber(TCard{s, 14})) +
                 " (ace) to " + PictureFileName(CardNumber(TCard{s, 13})) + " (king), " + Signs[s] +
                 "\n";
    }
    // The raw string keeps its line breaks and blanks as typed, and a closing bracket directly
    // followed by a double quote would end it. The usage lines at the top are typed by hand: a new
    // row in OptionRows brings its own paragraph through OptionsHelp, but not its place in these
    // lines.
    return R"(Usage:
  vantrel-odds hand "J0 J1 42 93 K3" [--seen "CARDS"] [RESHUFFLE] [COMMON]
  vantrel-odds table "HAND"... [--seen "CARDS"] [RESHUFFLE] [COMMON]
  vantrel-odds game [--packs 1|2] [--rules game|standard] [--pays LIST] [--threads N]
  vantrel-odds strategy [--lines L] [--packs 1|2] [--rules game|standard] [--pays LIST]
                        [--threads N]
  vantrel-odds hand "J0 J1 42 93 K3" --card [--lines L] [--threads N] [...]
  vantrel-odds census [--packs 1|2] [--rules game|standard]
  vantrel-odds rounds [--hands H] [--play fresh|card|seen|count] [--rounds N] [--seed S]
                      [COMMON] [--threads N]
  vantrel-odds --help | --version
RESHUFFLE: --left N [--before B] [--back "CARDS"], --before for hand only
COMMON: [--packs 1|2] [--rules game|standard] [--pays LIST]

Exact expected returns of Vantrel's draw poker, per unit bet (a win includes the stake).

  hand     every distinct hold of five dealt cards, best first, drawing from the rest of
           the deck: the packs without the hand and without the cards given to --seen
  table    up to five hands dealt from one deck, each as one argument: for each hand its
           best hold with the other hands seen and, when a fresh deck suggests another
           hold, that hold, what it returns here and how much less that is; with --left,
           the holds of all hands chosen together
  game     one hand dealt from a full pack, freshly shuffled, that meets no reshuffle, under
           optimal play: final categories, their share, the return; not what the game pays
           as it deals (see rounds)
  strategy a strategy card for the game: kinds of hold, best first; keep the first
           that the deal offers (where it fits more than one hold, the lowest by rank,
           unless the line says otherwise); each line's return where the card picks it,
           and the card's return beside optimal
  census   every possible 5-card deal by category
  rounds   what the game pays as it deals: each round from where the last one stopped, the
           whole pack reshuffled, the table's cards too, when the deck runs out; a row for 1
           to 5 hands, computed (fresh, card) or simulated with the game's own deck

Cards: a rank 2-9, T, J, Q, K or A (lower case too), then a suit number 0-3: "A3", "t0".
The suit numbers are those of the game's card pictures, numbered 100 + 13 * suit + value
with the ace as 1; the pictures of each suit number, and the sign they draw, are
)" + Suits +
           "\n" + OptionsHelp() + R"(  -h, --help           this text
  --version            the version

Assumptions of hand and table: the rest of the deck is well mixed; the hands were dealt
with no reshuffle in the middle of the deal (where one came, the cards dealt before it are
in the deck again: --back names them, and N counts from it); and without --left no
reshuffle happens in the middle of the draw. The replacements drawn for the hands before
this one are not known when its holds are chosen, so only their number can change its
return; the returns stay exact. game takes one hand from a full pack, freshly shuffled, that
meets no reshuffle; rounds deals as the game does.

A counting player finds N so: after Game / New the deck is fresh with 52 or 104 cards left;
each card dealt or drawn takes one; at 0 the pack is reshuffled before the next card.

Files: hand --card answers at once for the game's own settings, one pack or two, whose
cards are built into the program. The card for other settings is made by its first hand
--card or strategy and kept in $XDG_CACHE_HOME/vantrel-odds (by default
~/.cache/vantrel-odds), a file for each setting and version of the program; one missing or
damaged is made again.

Exit status: 0 on success, 1 when the output cannot be written or memory runs out, 2 on a
usage error.
)";
}

// Options not given keep the values TOptions starts with. An option given twice is stored twice: a
// later number or choice replaces the earlier one, while --seen and --back add to their lists.
TOptions ParseOptions(int argc, char** argv) {
    TOptions Options;
    for (int i = 1; i < argc; ++i) {
        std::string Arg = argv[i];
        if (Arg.empty()) {
            throw TUsageError{"argument " + std::to_string(i) + " is empty"};
        }
        std::optional<std::string> Value;
        // Splits "--packs=2" at the first "=", so a value may itself contain one. Arguments that
        // do not start with "--" are left whole. Value stays unset when there is no "=", which
        // differs from "--packs=", where it is set but empty.
        if (const size_t Eq = Arg.find('='); Arg.rfind("--", 0) == 0 && Eq != std::string::npos) {
            Value = Arg.substr(Eq + 1);
            Arg.resize(Eq);
        }
        const auto Row = std::find_if(OptionRows.begin(), OptionRows.end(),
                                      [&](const TOptionRow& Each) { return Each.Name == Arg; });
        if (Row == OptionRows.end()) {
            // A lone "-" is let through as a word. The help and version options have no row here;
            // Run answers them before it calls this.
            if (Arg.rfind("-", 0) == 0 && Arg.size() > 1) {
                throw TUsageError{"unknown option '" + Shown(Arg) + "'"};
            }
            // The first word that is no option is the command, even when options come before it.
            // Later words are kept in order and judged once the command is known.
            if (Options.Command.empty()) {
                Options.Command = Arg;
            } else {
                Options.Words.push_back(Arg);
            }
            continue;
        }
        // The bit is the row's position in OptionRows, the same position the Given lambda below
        // tests. As 1u has 32 bits, the table can hold at most 32 rows under this scheme.
        Options.Given |= 1u << (Row - OptionRows.begin());
        if (Row->Kind == TValueKind::Flag) {
            // Tests whether a value was attached, not whether it has text, so "--card=" is refused
            // as well.
            if (Value) {
                throw TUsageError{Arg + " takes no value"};
            }
            Row->Store(Options, "", 0);
            continue;
        }
        if (!Value) {
            if (i + 1 == argc) {
                throw TUsageError{Arg + " needs a value"};
            }
            // Takes the next argument whatever it looks like and moves i past it, so that it is
            // not read again as an option or a word. In "--left --before" the text "--before"
            // becomes the value of --left and then fails as a number.
            Value = argv[++i];
        }
        int32_t Number = 0;
        // For a Cards row this is the whole test made here; the card text itself is stored unread.
        bool Good = !Value->empty();
        if (Row->Kind == TValueKind::Choice) {
            Good = false;
            std::istringstream Words{std::string(Row->Value)};
            // Number goes up after each word compared, the matching one included, and the step
            // after the loop takes that one back. For "standard" in "game|standard" it reaches 2
            // and ends as 1. Without a match it ends on the last word's position, but Good is then
            // false and the value is refused.
            for (std::string Word; !Good && std::getline(Words, Word, '|'); ++Number) {
                Good = Word == *Value;
            }
            --Number;
        } else if (Row->Kind == TValueKind::Number) {
            const auto Whole = WholeNumber(*Value, Row->Most);
            // WholeNumber has already applied the upper bound; this adds the lower one, so
            // "--threads 0" is refused.
            Good = Whole && *Whole >= Row->Least;
            // The 0 for a missing number is never stored, because Good is false then.
            Number = static_cast<int32_t>(Whole.value_or(0));
        } else if (Row->Kind == TValueKind::Pays) {
            // Even an empty list goes on to ParsePays, which reports one field instead of nine.
            Good = true; // its own errors say which pay is wrong
        }
        if (!Good) {
            throw TUsageError{"bad value '" + Shown(*Value) + "' for " + Arg};
        }
        Row->Store(Options, *Value, Number);
    }
    const std::string& Command = Options.Command;
    // Comes after the loop, so a bad option is reported ahead of a missing or unknown command.
    const auto Named = std::find(Commands.begin(), Commands.end(), Command);
    if (Named == Commands.end()) {
        throw TUsageError{Command.empty() ? "no command given"
                                          : "unknown command '" + Shown(Command) + "'"};
    }
    // For hand and table the further words are the cards, so they are passed on in Options.Words;
    // the other commands take none.
    if (Command != "hand" && Command != "table" && !Options.Words.empty()) {
        throw TUsageError{"unexpected argument '" + Shown(Options.Words[0]) + "'"};
    }
    // hand with --card has two bits, 1 + 64 = 65, and an option is allowed if its row shares
    // either. The row of --threads is 4 + 8 + 32 + 64 = 108: it shares nothing with plain hand, 1,
    // but shares 64 once --card is given.
    const uint32_t Context =
        1u << (Named - Commands.begin()) | (Command == "hand" && Options.Card ? ForHandCard : 0);
    const auto Given = [&](std::string_view Name) {
        for (size_t o = 0; o < OptionRows.size(); ++o) {
            if (OptionRows[o].Name == Name) {
                return (Options.Given >> o & 1) != 0;
            }
        }
        return false;
    };
    // Goes through the table and not the arguments, so with several misplaced options the one
    // reported is the first in the table, whatever order they were typed in.
    for (const TOptionRow& Row : OptionRows) {
        if (!Given(Row.Name)) {
            continue;
        }
        // Tested before Needs, so --before with table is told that it is for hand, not that --left
        // is missing.
        if ((Row.For & Context) == 0) {
            throw TUsageError{std::string(Row.Name) + " is for " + ForText(Row.For)};
        }
        if (!Row.Needs.empty() && !Given(Row.Needs)) {
            const auto Needed =
                std::find_if(OptionRows.begin(), OptionRows.end(),
                             [&](const TOptionRow& Each) { return Each.Name == Row.Needs; });
            // The text after the comma is the Gist of the option that is missing: "--before needs
            // --left, the cards left in the deck". A row that others name in Needs therefore has
            // to have a Gist.
            throw TUsageError{std::string(Row.Name) + " needs " + std::string(Row.Needs) + ", " +
                              std::string(Needed->Gist)};
        }
    }
    return Options;
}
