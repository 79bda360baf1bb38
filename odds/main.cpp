#include "cards/notation.h"
#include "odds/analysis.h"
#include "odds/builtincards.h"
#include "odds/cardcache.h"
#include "odds/exact.h"
#include "odds/round.h"
#include "odds/rounds.h"
#include "odds/strategy.h"
#include "version.h"

#include <array>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <iostream>
#include <new>
#include <optional>
#include <pthread.h>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

struct TOptions {
    std::string Command;
    std::vector<std::string> Words;
    std::vector<std::string> Seen;
    std::vector<std::string> Back;
    int32_t Packs = 1;
    TRules Rules = TRules::Game;
    TPayTable Pays = GamePays();
    int32_t Threads = 0; // 0: one per processor
    std::optional<int32_t> Left;
    std::optional<int32_t> Before;
    std::optional<int32_t> Lines;
    bool Card = false;
    std::optional<int32_t> Hands;
    TPlay Play = TPlay::Fresh;
    std::optional<int32_t> Rounds;
    std::optional<int32_t> Seed;
    uint32_t Given = 0; // a bit for each option given, in the order of the table
};

struct TUsageError {
    std::string Message;
};

// An argument as it can be shown on a terminal: control characters and bytes that are no
// UTF-8 escaped, so a bad argument cannot drive the terminal.
std::string Shown(std::string_view Text) {
    static constexpr char Hex[] = "0123456789abcdef";
    std::string Result;
    const auto Escape = [&](unsigned char Byte) {
        Result += "\\x";
        Result += Hex[Byte >> 4];
        Result += Hex[Byte & 15];
    };
    for (size_t i = 0; i < Text.size();) {
        const auto Byte = static_cast<unsigned char>(Text[i]);
        if (Byte == '\\') {
            Result += "\\\\";
        } else if (Byte == '\n' || Byte == '\t' || Byte == '\r') {
            Result += Byte == '\n' ? "\\n" : Byte == '\t' ? "\\t" : "\\r";
        } else if (Byte < 0x20 || Byte == 0x7f) {
            Escape(Byte);
        } else if (Byte < 0x80) {
            Result += static_cast<char>(Byte);
        } else {
            // A well-formed sequence, shortest form, no surrogate, and not a C1 control.
            const size_t Length = Byte >= 0xc2 && Byte <= 0xdf   ? 2
                                  : Byte >= 0xe0 && Byte <= 0xef ? 3
                                  : Byte >= 0xf0 && Byte <= 0xf4 ? 4
                                                                 : 0;
            uint32_t Code = Length == 2 ? Byte & 0x1fu : Length == 3 ? Byte & 0x0fu : Byte & 7u;
            bool Good = Length != 0 && i + Length <= Text.size();
            for (size_t k = 1; Good && k < Length; ++k) {
                const auto Next = static_cast<unsigned char>(Text[i + k]);
                Good = (Next & 0xc0) == 0x80;
                Code = Code << 6 | (Next & 0x3fu);
            }
            const uint32_t Least = Length == 2 ? 0x80 : Length == 3 ? 0x800 : 0x10000;
            Good = Good && Code >= Least && Code <= 0x10ffff && (Code < 0xd800 || Code > 0xdfff) &&
                   Code > 0x9f;
            if (Good) {
                Result.append(Text.substr(i, Length));
                i += Length;
                continue;
            }
            Escape(Byte);
        }
        ++i;
    }
    return Result;
}

std::string Fraction(const TBigUInt& Numerator, const TBigUInt& Denominator) {
    const TBigUInt Divisor = Gcd(Numerator, Denominator);
    if (Divisor.IsZero()) {
        return "0";
    }
    const TBigUInt Lower = TBigUInt::DivMod(Denominator, Divisor).first;
    const std::string Upper = TBigUInt::DivMod(Numerator, Divisor).first.ToString();
    return Lower == TBigUInt(1) ? Upper : Upper + "/" + Lower.ToString();
}

std::string Fraction(const TFraction& Value) {
    return Fraction(Value.Numerator, Value.Denominator);
}

// Numerator / Denominator rounded half up to Places decimals, without floating point.
std::string Decimal(const TBigUInt& Numerator, const TBigUInt& Denominator, int Places) {
    TBigUInt Power = 1;
    for (int i = 0; i < Places; ++i) {
        Power = Power * 10;
    }
    const TBigUInt Scaled =
        TBigUInt::DivMod(Numerator * Power * 2 + Denominator, Denominator * 2).first;
    const auto [Whole, Part] = TBigUInt::DivMod(Scaled, Power);
    std::string Fractional = Part.ToString();
    Fractional.insert(0, static_cast<size_t>(Places) - Fractional.size(), '0');
    return Whole.ToString() + (Places > 0 ? "." + Fractional : "");
}

std::string Decimal(const TFraction& Value, int Places) {
    return Decimal(Value.Numerator, Value.Denominator, Places);
}

std::string Pad(std::string Text, size_t Width, bool Right = false) {
    if (Text.size() < Width) {
        Text.insert(Right ? 0 : Text.size(), Width - Text.size(), ' ');
    }
    return Text;
}

std::string Setting(const TOptions& Options) {
    std::string Pays;
    if (Options.Pays != GamePays()) {
        for (int32_t c = CategoryCount - 1; c > CatNothing; --c) {
            Pays += (Pays.empty() ? ", pays " : ",") +
                    std::to_string(Options.Pays[static_cast<size_t>(c)]);
        }
    }
    return std::string(Options.Packs == 1 ? "one pack" : "two packs") + ", " +
           (Options.Rules == TRules::Game ? "game rules" : "standard rules") + Pays;
}

// A whole number from 0 to Most in decimal digits alone.
std::optional<int64_t> WholeNumber(const std::string& Text, int64_t Most) {
    if (Text.empty() || Text.size() > 10 ||
        Text.find_first_not_of("0123456789") != std::string::npos) {
        return std::nullopt;
    }
    const int64_t Value = std::stoll(Text);
    return Value <= Most ? std::optional(Value) : std::nullopt;
}

// Nine pays, royal flush down to a pair, separated by commas.
TPayTable ParsePays(const std::string& Text) {
    std::vector<std::string> Fields{""};
    for (const char Char : Text) {
        if (Char == ',') {
            Fields.emplace_back();
        } else {
            Fields.back() += Char;
        }
    }
    if (Fields.size() != CategoryCount - 1) {
        throw TUsageError{"--pays takes nine numbers, royal flush down to pair, not " +
                          std::to_string(Fields.size())};
    }
    TPayTable Pays{};
    for (size_t i = 0; i < Fields.size(); ++i) {
        const auto Pay = WholeNumber(Fields[i], MostPay);
        if (!Pay) {
            throw TUsageError{"bad value '" + Shown(Fields[i]) + "' in --pays: each pay is a " +
                              "whole number from 0 to " + std::to_string(MostPay)};
        }
        Pays[CategoryCount - 1 - i] = *Pay;
    }
    return Pays;
}

// The commands, and the bits by which an option names those that take it.
constexpr std::array<std::string_view, 6> Commands{"hand",     "table",  "game",
                                                   "strategy", "census", "rounds"};
constexpr uint32_t ForHand = 1, ForTable = 2, ForGame = 4, ForStrategy = 8, ForRounds = 32;
constexpr uint32_t ForAll = 63, ForHandCard = 64; // hand with --card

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
    std::string_view Needs; // another option it is given with, if any
    std::string_view Gist;  // what it is, for an option that needs it
    std::string_view Help;  // "%R" stands for a number's bounds; a new line stays one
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

std::vector<std::string_view> CommandsOf(uint32_t For) {
    std::vector<std::string_view> Names;
    for (size_t c = 0; c < Commands.size(); ++c) {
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
        Text += std::string(i == 0                  ? "the "
                            : i + 1 == Names.size() ? " and "
                                                    : ", ") +
                std::string(Names[i]);
    }
    if (!Names.empty()) {
        Text += Names.size() == 1 ? " command" : " commands";
    }
    if ((For & ForHandCard) != 0) {
        Text += Names.size() > 1 ? ", and hand --card" : " and hand --card";
    }
    return Text;
}

// The help's lines of the options, each text wrapped to 90 columns beside the names.
std::string OptionsHelp() {
    constexpr size_t Indent = 23, Width = 90;
    const std::string Margin = "\n" + std::string(Indent, ' ');
    std::string Help;
    for (const TOptionRow& Row : OptionRows) {
        std::string Head = "  " + std::string(Row.Name);
        Head += Row.Value.empty() ? "" : " " + std::string(Row.Value);
        Help += Head.size() < Indent ? Pad(Head, Indent) : Head + Margin;
        std::vector<std::string> Where;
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
            Text += (i == 0 ? "(" : ", ") + Where[i] + (i + 1 == Where.size() ? ") " : "");
        }
        Text += Row.Help;
        if (const size_t Range = Text.find("%R"); Range != std::string::npos) {
            Text.replace(Range, 2, std::to_string(Row.Least) + " to " + std::to_string(Row.Most));
        }
        // Words fill each line; a new line in the text starts one.
        std::istringstream Lines(Text);
        for (std::string Line; std::getline(Lines, Line); Help += Lines.eof() ? "" : Margin) {
            size_t Column = Indent;
            std::istringstream Words(Line);
            for (std::string Word; Words >> Word;) {
                if (Column > Indent && Column + 1 + Word.size() > Width) {
                    Help += Margin;
                    Column = Indent;
                }
                Help += (Column > Indent ? " " : "") + Word;
                Column += (Column > Indent ? 1 : 0) + Word.size();
            }
        }
        Help += "\n";
    }
    return Help;
}

// The suits' picture numbers come from the card model, so the help cannot drift from them.
std::string UsageText() {
    // The signs the shipped pictures draw, for a player who reads the cards off the screen.
    static const char* const Signs[] = {"a black club", "a red diamond", "a red heart",
                                        "a black spade"};
    std::string Suits;
    for (int32_t s = 0; s < 4; ++s) {
        Suits += "    " + std::to_string(s) + ": " + PictureFileName(CardNumber(TCard{s, 14})) +
                 " (ace) to " + PictureFileName(CardNumber(TCard{s, 13})) + " (king), " + Signs[s] +
                 "\n";
    }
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

TOptions ParseOptions(int argc, char** argv) {
    TOptions Options;
    for (int i = 1; i < argc; ++i) {
        std::string Arg = argv[i];
        if (Arg.empty()) {
            throw TUsageError{"argument " + std::to_string(i) + " is empty"};
        }
        std::optional<std::string> Value;
        if (const size_t Eq = Arg.find('='); Arg.rfind("--", 0) == 0 && Eq != std::string::npos) {
            Value = Arg.substr(Eq + 1);
            Arg.resize(Eq);
        }
        const auto Row = std::find_if(OptionRows.begin(), OptionRows.end(),
                                      [&](const TOptionRow& Each) { return Each.Name == Arg; });
        if (Row == OptionRows.end()) {
            if (Arg.rfind("-", 0) == 0 && Arg.size() > 1) {
                throw TUsageError{"unknown option '" + Shown(Arg) + "'"};
            }
            if (Options.Command.empty()) {
                Options.Command = Arg;
            } else {
                Options.Words.push_back(Arg);
            }
            continue;
        }
        Options.Given |= 1u << (Row - OptionRows.begin());
        if (Row->Kind == TValueKind::Flag) {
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
            Value = argv[++i];
        }
        int32_t Number = 0;
        bool Good = !Value->empty();
        if (Row->Kind == TValueKind::Choice) {
            Good = false;
            std::istringstream Words{std::string(Row->Value)};
            for (std::string Word; !Good && std::getline(Words, Word, '|'); ++Number) {
                Good = Word == *Value;
            }
            --Number;
        } else if (Row->Kind == TValueKind::Number) {
            const auto Whole = WholeNumber(*Value, Row->Most);
            Good = Whole && *Whole >= Row->Least;
            Number = static_cast<int32_t>(Whole.value_or(0));
        } else if (Row->Kind == TValueKind::Pays) {
            Good = true; // its own errors say which pay is wrong
        }
        if (!Good) {
            throw TUsageError{"bad value '" + Shown(*Value) + "' for " + Arg};
        }
        Row->Store(Options, *Value, Number);
    }
    const std::string& Command = Options.Command;
    const auto Named = std::find(Commands.begin(), Commands.end(), Command);
    if (Named == Commands.end()) {
        throw TUsageError{Command.empty() ? "no command given"
                                          : "unknown command '" + Shown(Command) + "'"};
    }
    if (Command != "hand" && Command != "table" && !Options.Words.empty()) {
        throw TUsageError{"unexpected argument '" + Shown(Options.Words[0]) + "'"};
    }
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
    for (const TOptionRow& Row : OptionRows) {
        if (!Given(Row.Name)) {
            continue;
        }
        if ((Row.For & Context) == 0) {
            throw TUsageError{std::string(Row.Name) + " is for " + ForText(Row.For)};
        }
        if (!Row.Needs.empty() && !Given(Row.Needs)) {
            const auto Needed =
                std::find_if(OptionRows.begin(), OptionRows.end(),
                             [&](const TOptionRow& Each) { return Each.Name == Row.Needs; });
            throw TUsageError{std::string(Row.Name) + " needs " + std::string(Row.Needs) + ", " +
                              std::string(Needed->Gist)};
        }
    }
    return Options;
}

// Every card in the words, which may hold several each.
std::vector<TCard> ParseCardWords(const std::vector<std::string>& Args) {
    std::vector<TCard> Cards;
    for (const std::string& Arg : Args) {
        std::istringstream Stream(Arg);
        for (std::string Word; Stream >> Word;) {
            std::string Upper = Word;
            if (Upper.size() == 2 && Upper[0] >= 'a' && Upper[0] <= 'z') {
                Upper[0] = static_cast<char>(Upper[0] - 'a' + 'A');
            }
            if (const auto Card = ParseCard(Upper)) {
                Cards.push_back(*Card);
            } else if (Word.size() != 2) {
                throw TUsageError{"'" + Shown(Word) +
                                  "' is no card: a rank then a suit number, as in A3"};
            } else if (!ParseCard(std::string{Upper[0], '0'})) {
                throw TUsageError{"'" + Shown(Word) +
                                  "' has an unknown rank (2-9, T, J, Q, K or A)"};
            } else {
                throw TUsageError{"'" + Shown(Word) + "' has an unknown suit (0 to 3)"};
            }
        }
    }
    return Cards;
}

TDeal DealOf(const std::vector<TCard>& Cards, const std::string& Which) {
    if (Cards.size() != 5) {
        throw TUsageError{Which + "a hand is five cards, not " + std::to_string(Cards.size())};
    }
    TDeal Deal{};
    for (size_t i = 0; i < 5; ++i) {
        Deal[i] = CardType(Cards[i]);
    }
    return Deal;
}

std::string CardsText(const TDeal& Deal, uint32_t Mask) {
    std::string Text;
    for (const int32_t Type : HeldCards(Deal, Mask)) {
        Text += (Text.empty() ? "" : " ") + CardText(TypeCard(Type));
    }
    return Text.empty() ? "(none)" : Text;
}

std::string Return(const THold& Hold) {
    return Decimal(static_cast<uint64_t>(Hold.PaySum), static_cast<uint64_t>(Hold.Draws), 6);
}

std::string Exact(const THold& Hold) {
    return Fraction(static_cast<uint64_t>(Hold.PaySum), static_cast<uint64_t>(Hold.Draws));
}

std::string CardCount(size_t Count) {
    return std::to_string(Count) + (Count == 1 ? " card" : " cards");
}

std::string SeenText(const std::vector<TCard>& Seen, const std::vector<TCard>& Back) {
    return (Seen.empty() ? "" : "; " + CardCount(Seen.size()) + " seen") +
           (Back.empty() ? "" : "; " + CardCount(Back.size()) + " dealt before the reshuffle");
}

std::vector<int32_t> TypesOf(const std::vector<TCard>& Cards) {
    std::vector<int32_t> Types;
    for (const TCard& Card : Cards) {
        Types.push_back(CardType(Card));
    }
    return Types;
}

// The cards left to draw from, or the usage error that the cards given make. A hand's own
// and seen cards are told apart by nobody, so a card too many there is dealt or seen.
TPool RestOfDeckOrError(const TOptions& Options, const std::vector<TCard>& Dealt,
                        const std::vector<TCard>& Seen, const std::vector<TCard>& Back, bool Hand) {
    auto Rest = RestOfDeck(Options.Packs, TypesOf(Dealt), TypesOf(Seen), TypesOf(Back));
    if (const auto* Pool = std::get_if<TPool>(&Rest)) {
        return *Pool;
    }
    const TDeckFault Fault = std::get<TDeckFault>(Rest);
    const std::string Name = CardText(TypeCard(Fault.Type));
    const std::string Where = Hand ? "the hand" : "the table";
    if (Fault.Kind == TDeckFault::TKind::Back) {
        throw TUsageError{"--back names " + Name + " more often than " + Where +
                          (Seen.empty() ? " holds it" : " and --seen hold it")};
    }
    const std::string Verb = Fault.Kind == TDeckFault::TKind::Seen || (Hand && !Seen.empty())
                                 ? "dealt or seen"
                                 : "dealt";
    // A reshuffle in the middle of the deal can deal a card again.
    const std::string Reshuffle = "after a reshuffle in the middle of the deal, --left and --back";
    throw TUsageError{Options.Packs == 1
                          ? Name + " is " + Verb +
                                " twice, but one pack holds it once (--packs 2; " + Reshuffle + ")"
                          : Name + " is " + Verb + " " + std::to_string(Options.Packs + 1) +
                                " times, but two packs hold it twice (" + Reshuffle + ")"};
}

// What the cards left in the deck are some of, for the header.
std::string UnknownsText(bool Table, const std::vector<TCard>& Seen,
                         const std::vector<TCard>& Back) {
    if (!Back.empty()) {
        return "neither dealt since the reshuffle nor seen";
    }
    if (Table) {
        return Seen.empty() ? "no hand holds" : "neither in a hand nor seen";
    }
    return Seen.empty() ? "not in the hand" : "neither in the hand nor seen";
}

// The cards left in the deck: some of those unknown, so no more than they are.
int32_t LeftIn(const TOptions& Options, int32_t Unknown, const std::string& Unknowns) {
    const int32_t Left = *Options.Left;
    if (Left > Unknown) {
        throw TUsageError{"--left " + std::to_string(Left) + " is more than the " +
                          CardCount(size_t(Unknown)) + " " + Unknowns};
    }
    return Left;
}

std::string CardLineText(const TOptions& Options, const TDeal& Deal,
                         const std::array<THold, 32>& Holds);

void RunHand(const TOptions& Options, std::ostream& Out) {
    const std::vector<TCard> Cards = ParseCardWords(Options.Words);
    const std::vector<TCard> Seen = ParseCardWords(Options.Seen);
    const std::vector<TCard> Back = ParseCardWords(Options.Back);
    const TDeal Deal = DealOf(Cards, "");
    const TPool Rest = RestOfDeckOrError(Options, Cards, Seen, Back, true);
    const int32_t Unknown = PoolSize(Rest);
    const TCategoryLookup Lookup(Options.Rules);
    std::array<THold, 32> Holds{};
    std::string Drawing;
    if (Options.Left) {
        const std::string Unknowns = UnknownsText(false, Seen, Back);
        const int32_t Left = LeftIn(Options, Unknown, Unknowns);
        const int32_t Before = Options.Before.value_or(0);
        const int32_t Remaining = Left - Before;
        Holds = HoldsByCardsLeft(Deal, Rest, Options.Packs, Lookup,
                                 Options.Pays)[size_t(std::clamp(Remaining, 0, 5))];
        std::sort(Holds.begin(), Holds.end(), HoldBefore);
        const std::string From = "the " + std::to_string(Unknown) + " " + Unknowns;
        const std::string Pack = "all " + std::to_string(52 * Options.Packs);
        Drawing =
            "; " + CardCount(size_t(Left)) + " left in the deck" +
            (Before == 0 ? "" : ", the hands before draw " + std::to_string(Before)) + ": " +
            (Remaining >= 5   ? "every card drawn comes from " + From
             : Remaining <= 0 ? "the reshuffle comes first, every card drawn comes from " + Pack
             : Remaining == 1 ? "the first card drawn comes from " + From + ", the others from " +
                                    Pack + " after the reshuffle"
                              : "the first " + CardCount(size_t(Remaining)) + " drawn come from " +
                                    From + ", the others from " + Pack + " after the reshuffle");
    } else {
        if (Unknown < 5) {
            throw TUsageError{"the hand and the seen cards leave " + std::to_string(Unknown) +
                              " cards to draw from, fewer than five"};
        }
        // The pool the hand was dealt from holds the hand.
        TPool Pool = Rest;
        for (const int32_t t : Deal) {
            ++Pool[static_cast<size_t>(t)];
        }
        Holds = AnalyzeDeal(Deal, Pool, Lookup, Options.Pays);
        Drawing = "; drawing from " + std::to_string(Unknown) + " cards";
    }
    Out << "Deal " << CardsText(Deal, 31) << " (" << Setting(Options) << SeenText(Seen, Back)
        << Drawing << ")\n\n";
    Out << Pad("Hold", 16) << Pad("Expected return", 18, true) << "  Exact\n";
    std::vector<std::vector<int32_t>> Listed;
    for (const THold& Hold : Holds) {
        auto Key = HoldKey(Deal, Hold.Mask);
        if (std::find(Listed.begin(), Listed.end(), Key) != Listed.end()) {
            continue;
        }
        Listed.push_back(std::move(Key));
        Out << Pad(CardsText(Deal, Hold.Mask), 16) << Pad(Return(Hold), 18, true) << "  "
            << Exact(Hold) << "\n";
    }
    if (Options.Card) {
        Out << CardLineText(Options, Deal, Holds);
    }
}

// The rows of a table's hands; a plan has a column for the cards drawn before each hand,
// and its other hold is the one best for the hand alone.
void WriteTableHands(const std::vector<TRoundHand>& Hands, bool Plan, std::ostream& Out) {
    const size_t Before = Plan ? 6 : 0;
    Out << Pad("Hand", 6) << Pad("Dealt", 16) << Pad("Hold", 16)
        << (Plan ? Pad("Before", Before, true) : "") << Pad("Expected return", 18, true)
        << "  Exact\n";
    for (size_t h = 0; h < Hands.size(); ++h) {
        const TRoundHand& Hand = Hands[h];
        Out << Pad(std::to_string(h + 1), 6) << Pad(CardsText(Hand.Deal, 31), 16)
            << Pad(CardsText(Hand.Deal, Hand.Hold.Mask), 16)
            << (Plan ? Pad(std::to_string(Hand.DrawnBefore), Before, true) : "")
            << Pad(Return(Hand.Hold), 18, true) << "  " << Exact(Hand.Hold) << "\n";
        if (Hand.Other) {
            Out << Pad("", 6) << Pad(Plan ? "alone:" : "fresh deck:", 16)
                << Pad(CardsText(Hand.Deal, Hand.Other->Mask), 16 + Before)
                << Pad(Return(*Hand.Other), 18, true) << "  " << Exact(*Hand.Other) << "  ("
                << Decimal(Hand.OtherLess, 6) << (Plan ? " less for the table)\n" : " less)\n");
        }
    }
}

void RunTable(const TOptions& Options, std::ostream& Out) {
    const size_t Count = Options.Words.size();
    if (Count == 0) {
        throw TUsageError{"table needs the hands, one argument each"};
    }
    if (Count > 5) {
        throw TUsageError{"a table has at most five hands, not " + std::to_string(Count)};
    }
    std::vector<TDeal> Deals;
    std::vector<TCard> Dealt;
    for (size_t h = 0; h < Count; ++h) {
        const std::vector<TCard> Hand = ParseCardWords({Options.Words[h]});
        Deals.push_back(DealOf(Hand, "hand " + std::to_string(h + 1) + ": "));
        Dealt.insert(Dealt.end(), Hand.begin(), Hand.end());
    }
    const std::vector<TCard> Seen = ParseCardWords(Options.Seen);
    const std::vector<TCard> Back = ParseCardWords(Options.Back);
    const TPool Rest = RestOfDeckOrError(Options, Dealt, Seen, Back, false);
    const int32_t Unknown = PoolSize(Rest);
    const std::string Unknowns = UnknownsText(true, Seen, Back);
    const TCategoryLookup Lookup(Options.Rules);
    Out << "Table of " << Count << (Count == 1 ? " hand" : " hands") << " (" << Setting(Options)
        << SeenText(Seen, Back);
    if (Options.Left) {
        const int32_t Left = LeftIn(Options, Unknown, Unknowns);
        const TRoundPlan Plan = PlanRound(Deals, Rest, Options.Packs, Left, Lookup, Options.Pays);
        Out << "; " << CardCount(size_t(Left)) << " left in the deck, any of the " << Unknown << " "
            << Unknowns << "; then all " << 52 * Options.Packs << " after the reshuffle)\n"
            << "The holds that together return the most, the hands drawing in order, and the\n"
            << "cards drawn before each hand; below a hand, when the hold best for it alone\n"
            << "differs, that hold, its return for the hand, and how much less the whole table\n"
            << "returns with it.\n\n";
        WriteTableHands(Plan.Hands, true, Out);
        Out << Pad("All hands", 44) << Pad(Decimal(Plan.Total, 6), 18, true) << "  "
            << Fraction(Plan.Total) << "\n";
        return;
    }
    if (Unknown < 5) {
        throw TUsageError{"the hands and the seen cards leave " + std::to_string(Unknown) +
                          " cards to draw from, fewer than five"};
    }
    Out << "; each hand draws from the " << Unknown << " cards " << Unknowns << ")\n"
        << "Each hand's best hold with the other hands seen; below it, when a fresh deck\n"
        << "suggests another hold, that hold, its return here and how much less it is.\n\n";
    WriteTableHands(RoundHolds(Deals, Rest, Options.Packs, Lookup, Options.Pays), false, Out);
}

// Set while a progress bar's line is open, so that an interrupt can end it.
volatile std::sig_atomic_t BarOpen = 0;

extern "C" void EndBarLine(int Signal) {
    if (BarOpen != 0) {
        const ssize_t Written = ::write(STDERR_FILENO, "\n", 1);
        static_cast<void>(Written); // nothing more to be done
    }
    std::signal(Signal, SIG_DFL);
    std::raise(Signal);
}

// Draws the bar on a terminal only, and once a run has taken a second, so quick runs stay
// quiet and a log gets no bar.
class TProgressBar {
public:
    void operator()(uint64_t Done, uint64_t Total) {
        const auto Elapsed = std::chrono::steady_clock::now() - Start;
        if (!Terminal || (Elapsed < std::chrono::seconds(1) && !Drawn)) {
            return;
        }
        if (!Drawn && std::signal(SIGINT, EndBarLine) == SIG_IGN) {
            std::signal(SIGINT, SIG_IGN); // a run that ignored interrupts goes on ignoring them
        }
        Drawn = true;
        BarOpen = 1;
        const uint64_t Width = 40;
        const uint64_t Filled = Done * Width / Total;
        std::fprintf(stderr, "\r[%s%s] %3u%%", std::string(Filled, '#').c_str(),
                     std::string(Width - Filled, '.').c_str(),
                     static_cast<unsigned>(Done * 100 / Total));
        if (Done == Total) {
            std::fputc('\n', stderr);
            BarOpen = 0;
        }
        std::fflush(stderr);
    }

private:
    std::chrono::steady_clock::time_point Start = std::chrono::steady_clock::now();
    bool Terminal = ::isatty(STDERR_FILENO) == 1;
    bool Drawn = false;
};

int32_t ThreadCount(const TOptions& Options) {
    return Options.Threads != 0
               ? Options.Threads
               : std::max(1, static_cast<int32_t>(std::thread::hardware_concurrency()));
}

void RunGame(const TOptions& Options, std::ostream& Out) {
    TProgressBar Bar; // the clock starts before the table is built
    const TGameOdds Odds(Options.Packs, Options.Rules, ThreadCount(Options), Options.Pays);
    const TGameResult Game = Odds.Game([&Bar](uint64_t Done, uint64_t Total) { Bar(Done, Total); });
    const TUInt128 All = static_cast<TUInt128>(Game.Deals) * static_cast<uint64_t>(Game.Scale);
    TUInt128 Returned = 0;
    Out << "One hand dealt from a full pack, freshly shuffled, that meets no reshuffle, under\n"
        << "optimal play (" << Setting(Options) << "); not what the game pays as it deals,\n"
        << "which the rounds command tells\n"
        << Game.Deals << " deals in " << Game.Classes
        << " classes up to a renaming of suits; each deal's draws weighted to " << Game.Scale
        << "\n\n";
    Out << Pad("Category", 17) << Pad("Weighted count", 22, true) << Pad("Probability", 14, true)
        << Pad("Pay", 6, true) << Pad("Return share", 14, true) << "\n";
    for (int32_t c = CategoryCount - 1; c >= 0; --c) {
        const TUInt128 Count = Game.Finals[static_cast<size_t>(c)];
        const auto Pay = static_cast<uint64_t>(Options.Pays[static_cast<size_t>(c)]);
        Returned += Count * Pay;
        Out << Pad(std::string(CategoryName(c)), 17) << Pad(TBigUInt(Count).ToString(), 22, true)
            << Pad(Decimal(Count, All, 10), 14, true) << Pad(std::to_string(Pay), 6, true)
            << Pad(Decimal(Count * Pay, All, 10), 14, true) << "\n";
    }
    Out << Pad("Total", 17) << Pad(TBigUInt(All).ToString(), 22, true) << "\n\n"
        << "Return: " << Decimal(Returned * 100, All, 4) << "% = " << Fraction(Returned, All)
        << " = " << Decimal(Returned, All, 10) << "\n";
}

TCardSettings CardSettings(const TOptions& Options) {
    return {Options.Packs, Options.Rules, Options.Pays, Options.Lines};
}

TStrategyCard MakeCard(const TOptions& Options) {
    TProgressBar Bar;
    return MakeCard(CardSettings(Options), ThreadCount(Options),
                    [&Bar](uint64_t Done, uint64_t Total) { Bar(Done, Total); });
}

// The lines of the card for the options: built in, kept from an earlier run, or made now.
std::vector<TLine> CardFor(const TOptions& Options) {
    const TFoundCard Found = FindCard(CardSettings(Options), BuiltinCards(), CardFolder(),
                                      [&] { return LinesOf(MakeCard(Options)); });
    if (!Found.Problem.empty()) {
        std::cerr << "vantrel-odds: " << Shown(Found.Problem) << "\n";
    }
    return Found.Lines;
}

std::string CardLineText(const TOptions& Options, const TDeal& Deal,
                         const std::array<THold, 32>& Holds) {
    const TKindContext Context = KindContext(Options.Rules, Options.Pays);
    const std::vector<TLine> Lines = CardFor(Options);
    const TCardPick Pick = PickByCard(Lines, Deal, Context);
    const THold& Best = Holds[0];
    const THold& Kept = *std::find_if(Holds.begin(), Holds.end(),
                                      [&](const THold& Hold) { return Hold.Mask == Pick.Mask; });
    const auto Draws = [](const THold& Hold) {
        return TBigUInt(static_cast<uint64_t>(Hold.Draws));
    };
    const auto Pays = [](const THold& Hold) {
        return TBigUInt(static_cast<uint64_t>(Hold.PaySum));
    };
    const TBigUInt High = Pays(Best) * Draws(Kept);
    const TBigUInt Low = Pays(Kept) * Draws(Best);
    const std::string Less =
        High == Low ? "(best)" : "(" + Decimal(High - Low, Draws(Best) * Draws(Kept), 6) + " less)";
    return "card  line " + std::to_string(Pick.Line + 1) + ", " +
           LineWords(Lines[Pick.Line], CardTie(Lines), Context) + ": " +
           CardsText(Deal, Pick.Mask) + "  " + Return(Kept) + "  " + Less + "\n";
}

void RunStrategy(const TOptions& Options, std::ostream& Out) {
    const TKindContext Context = KindContext(Options.Rules, Options.Pays);
    const TStrategyCard Card = MakeCard(Options);
    // Kept for hand --card, which then need not make it again.
    const std::string Folder = CardFolder();
    if (!Folder.empty() && !IsBuiltin(CardSettings(Options), BuiltinCards())) {
        if (const std::string Problem = KeepCard(CardSettings(Options), LinesOf(Card), Folder);
            !Problem.empty()) {
            std::cerr << "vantrel-odds: " << Shown(Problem) << "\n";
        }
    }
    const TTie Tie = CardTie(LinesOf(Card));
    std::vector<std::string> Words;
    size_t Width = 4;
    for (const TCardLine& Line : Card.Lines) {
        Words.push_back(LineWords(Line, Tie, Context));
        Width = std::max(Width, Words.back().size());
    }
    const TBigUInt Scale(static_cast<uint64_t>(Card.Scale));
    Out << CardHeading("Strategy card (" + Setting(Options) + ")", Tie, Card.SuitsDecide) << "\n"
        << Pad("Line", 6) << Pad("Hold", Width + 2) << Pad("Return", 12, true)
        << Pad("Deals", 11, true) << "\n";
    for (size_t i = 0; i < Card.Lines.size(); ++i) {
        const TCardLine& Line = Card.Lines[i];
        const std::string Return =
            Line.Deals == 0 ? "-" : Decimal(Line.Returned, TBigUInt(Line.Deals) * Scale, 6);
        Out << Pad(std::to_string(i + 1), 6) << Pad(Words[i], Width + 2) << Pad(Return, 12, true)
            << Pad(Decimal(Line.Deals * 100, Card.Deals, 4) + "%", 11, true) << "\n";
    }
    const TBigUInt All = TBigUInt(Card.Deals) * Scale;
    Out << "\ncard     " << Decimal(Card.Returned, All, 10) << " " << Fraction(Card.Returned, All)
        << "\noptimal  " << Decimal(Card.Optimal, All, 10) << " " << Fraction(Card.Optimal, All)
        << "\n";
}

void RunCensus(const TOptions& Options, std::ostream& Out) {
    const TCounts Counts = Census(Options.Packs, Options.Rules);
    const TUInt128 All = static_cast<TUInt128>(Choose(52 * Options.Packs, 5));
    Out << "Every 5-card deal (" << Setting(Options) << ")\n\n"
        << Pad("Category", 17) << Pad("Deals", 12, true) << Pad("Probability", 14, true) << "\n";
    for (int32_t c = CategoryCount - 1; c >= 0; --c) {
        const auto Count = static_cast<TUInt128>(Counts[static_cast<size_t>(c)]);
        Out << Pad(std::string(CategoryName(c)), 17) << Pad(TBigUInt(Count).ToString(), 12, true)
            << Pad(Decimal(Count, All, 10), 14, true) << "\n";
    }
    Out << Pad("Total", 17) << Pad(TBigUInt(All).ToString(), 12, true) << "\n";
}

std::string Percent(const TBigUInt& Part, const TBigUInt& Whole) {
    return Decimal(Part * 100, Whole, 2) + "%";
}

std::string Percent(int64_t Part, int64_t Whole) {
    return Percent(TBigUInt(static_cast<uint64_t>(Part)), TBigUInt(static_cast<uint64_t>(Whole)));
}

// Text in lines of at most 90 columns, broken between words.
std::string Wrapped(const std::string& Text) {
    std::string Result;
    size_t Column = 0;
    std::istringstream Words(Text);
    for (std::string Word; Words >> Word;) {
        // Columns, not bytes: a character of several bytes takes one.
        const auto Width = static_cast<size_t>(std::count_if(
            Word.begin(), Word.end(), [](char Byte) { return (Byte & 0xc0) != 0x80; }));
        if (Column > 0 && Column + 1 + Width > 90) {
            Result += "\n";
            Column = 0;
        }
        Result += (Column > 0 ? " " : "") + Word;
        Column += (Column > 0 ? 1 : 0) + Width;
    }
    return Result + "\n";
}

// A simulation without --rounds plays as many hands for each row.
constexpr int64_t DefaultHands = 200000;

void RunRounds(const TOptions& Options, std::ostream& Out) {
    const bool Computed =
        !Options.Rounds && (Options.Play == TPlay::Fresh || Options.Play == TPlay::Card);
    if (Computed && Options.Seed) {
        throw TUsageError{"--seed is for a simulation: with --rounds, or --play seen or count"};
    }
    TRoundsSetting Play{Options.Packs,       Options.Rules, Options.Pays, Options.Play, {},
                        ThreadCount(Options)};
    if (Options.Play == TPlay::Card) {
        Play.Card = CardFor(Options);
    }
    TProgressBar Bar;
    const TProgress Progress = [&Bar](uint64_t Done, uint64_t Total) { Bar(Done, Total); };
    const TRounds Rounds(Play);
    static constexpr std::array<std::string_view, 4> Plays{
        "fresh play: each hand keeps its best hold for a fresh deck, as game plays.",
        "card play: each hand keeps what the strategy card says.",
        "seen play: each hand keeps its best hold with the other hands of the round seen, as "
        "table advises.",
        "count play: every card since the last shuffle known, and how many are left, the "
        "round's holds chosen together, as table --left advises."};
    Out << Wrapped("Rounds as the game deals them (" + Setting(Options) + "), " +
                   std::string(Plays[static_cast<size_t>(Options.Play)]) +
                   " Each row: the return per unit bet of a hand, how it was found and how sure "
                   "it is; the rounds where the reshuffle comes in the deal and in the draw; the "
                   "hands that draw from a deck holding some of their own cards.")
        << "\n"
        << Pad("", 57) << "Reshuffle in\n"
        << Pad("Hands", 5) << Pad("Return", 10, true) << "  " << Pad("95% interval", 12) << "  "
        << Pad("Found", 26) << Pad("deal", 6, true) << Pad("draw", 8, true)
        << Pad("Own cards", 11, true) << "\n";
    const auto Line = [&](int32_t Count, const std::string& Return, const std::string& Within,
                          const std::string& Found, const std::string& Deal,
                          const std::string& Draw, const std::string& Own) {
        Out << Pad(std::to_string(Count), 5) << Pad(Return, 10, true) << "  "
            << (Within.empty() ? std::string(12, ' ') : "\u00b1 " + Pad(Within, 10)) << "  "
            << Pad(Found, 24) << Pad(Deal, 8, true) << Pad(Draw, 8, true) << Pad(Own, 11, true)
            << "\n";
    };
    std::vector<int32_t> Hands;
    for (int32_t h = Options.Hands.value_or(1); h <= Options.Hands.value_or(5); ++h) {
        Hands.push_back(h);
    }
    if (Computed) {
        const TRoundParts Parts = Rounds.Parts(Progress);
        for (const int32_t Count : Hands) {
            const TComputedRow Row = TRounds::Row(Parts, Count, Options.Packs);
            Line(Count, Decimal(Row.Return, 6), "", "computed",
                 Percent(Row.InDeal.Numerator, Row.InDeal.Denominator),
                 Percent(Row.InDraw.Numerator, Row.InDraw.Denominator),
                 Percent(Row.Own.Numerator, Row.Own.Denominator));
        }
        Out << "\n"
            << Wrapped("Computed from exact parts, each over every deal: the return of one hand "
                       "with r cards left in the deck before the reshuffle in its draw, and of "
                       "one whose first k cards were dealt before a reshuffle in the deal, so "
                       "that they are in the deck again. Assumed in putting them together: a "
                       "round starts with any number of cards left, 1 to " +
                       std::to_string(52 * Options.Packs) +
                       ", as likely as another; the numbers of cards the hands draw are "
                       "independent; and every shuffle mixes the pack completely.")
            << "\n"
            << Wrapped("One hand dealt whole, r cards left before the reshuffle in its draw "
                       "(0: every card drawn comes after it; 5: none comes, as game takes it):")
            << "  r  Return        Exact\n";
        for (size_t r = 0; r <= 5; ++r) {
            Out << "  " << r << "  " << Decimal(Parts.Left[r], 10) << "  "
                << Fraction(Parts.Left[r]) << "\n";
        }
        Out << Wrapped("One hand whose first k cards were dealt before a reshuffle in the deal, "
                       "the others after it:")
            << "  k  Return        Exact\n";
        for (size_t k = 1; k <= 4; ++k) {
            Out << "  " << k << "  " << Decimal(Parts.Back[k], 10) << "  "
                << Fraction(Parts.Back[k]) << "\n";
        }
        std::string Drawn = "Cards drawn by a hand dealt whole, 0 to 5:";
        for (size_t d = 0; d <= 5; ++d) {
            Drawn += (d == 0 ? " " : ", ") +
                     Percent(Parts.Draws[d].Numerator, Parts.Draws[d].Denominator);
        }
        Out << Wrapped(Drawn + ".");
        return;
    }
    // Without --rounds, as many hands for every row.
    std::vector<TRounds::TRequest> Requests;
    for (const int32_t Count : Hands) {
        Requests.push_back({Count, Options.Rounds ? int64_t{*Options.Rounds}
                                                  : (DefaultHands + Count - 1) / Count});
    }
    const int32_t Seed = Options.Seed.value_or(1);
    const std::vector<TSimulatedRow> Rows =
        Rounds.Simulate(Requests, static_cast<uint32_t>(Seed), Progress);
    for (const TSimulatedRow& Row : Rows) {
        char Return[32];
        char Within[32];
        std::snprintf(Return, sizeof Return, "%.6f", Row.Return);
        std::snprintf(Within, sizeof Within, "%.6f", Row.HalfWidth);
        Line(Row.Hands, Return, Row.Games > 1 ? Within : "",
             "simulated, " + std::to_string(Row.Rounds) + " rounds",
             Percent(Row.InDeal, Row.Rounds), Percent(Row.InDraw, Row.Rounds),
             Percent(Row.Own, Row.Rounds * Row.Hands));
    }
    const TSimulatedRow& First = Rows.front();
    Out << "\n"
        << Wrapped("Simulated with the game's own deck, shuffle and order of dealing, in games "
                   "of " +
                   std::to_string(TRounds::GameRounds) +
                   " rounds, each a new game whose generator is seeded from seed " +
                   std::to_string(Seed) +
                   ", its number of hands and its own number, and played first by fresh holds, "
                   "not counted, for 0.4 × " +
                   std::to_string(52 * Options.Packs) + "² / H rounds (" +
                   std::to_string(First.Warmup) + " with " + std::to_string(First.Hands) +
                   (First.Hands == 1 ? " hand" : " hands") +
                   "), so that its count has moved round the pack. Each hand is scored by the "
                   "exact expected pay of its hold given every "
                   "card seen since the last shuffle and how many are left; the interval is "
                   "95%, from the spread of the games' returns" +
                   (First.Games > 1 ? "." : ", and needs two games or more."));
    if (Options.Play == TPlay::Seen || Options.Play == TPlay::Count) {
        Out << Wrapped("This play cannot be computed hand by hand: its holds depend on the "
                       "other hands.");
    }
}

std::string Run(int argc, char** argv) {
    std::ostringstream Out;
    for (int i = 1; i < argc; ++i) {
        const std::string_view Arg = argv[i];
        if (Arg == "-h" || Arg == "--help") {
            return UsageText();
        }
        if (Arg == "--version") {
            return "vantrel-odds " VANTREL_VERSION "\n";
        }
    }
    const TOptions Options = ParseOptions(argc, argv);
    if (Options.Command == "hand") {
        RunHand(Options, Out);
    } else if (Options.Command == "table") {
        RunTable(Options, Out);
    } else if (Options.Command == "game") {
        RunGame(Options, Out);
    } else if (Options.Command == "strategy") {
        RunStrategy(Options, Out);
    } else if (Options.Command == "rounds") {
        RunRounds(Options, Out);
    } else {
        RunCensus(Options, Out);
    }
    if (!Out) {
        throw std::bad_alloc(); // a string stream fails only when its buffer cannot grow
    }
    return Out.str();
}

// Writes all of Text to standard output; false, with errno set, when it cannot.
bool WriteOut(std::string_view Text) {
    while (!Text.empty()) {
        const ssize_t Written = ::write(STDOUT_FILENO, Text.data(), Text.size());
        if (Written < 0 && errno == EINTR) {
            continue;
        }
        if (Written <= 0) {
            errno = Written == 0 ? EIO : errno;
            return false;
        }
        Text.remove_prefix(static_cast<size_t>(Written));
    }
    return true;
}

[[noreturn]] void OutOfMemory() {
    static constexpr char Message[] = "vantrel-odds: out of memory\n";
    const ssize_t Written = ::write(STDERR_FILENO, Message, sizeof Message - 1);
    static_cast<void>(Written); // nothing more to be done
    std::_Exit(1);
}

} // namespace

int main(int argc, char** argv) {
    // A closed pipe is then a failed write, reported as one, not a silent death.
    std::signal(SIGPIPE, SIG_IGN);
    // With memory so short that not even the exception for it can be made, the run-time
    // library ends the program with no exception active: that is running out of memory too.
    std::set_terminate([] {
        if (!std::current_exception()) {
            OutOfMemory();
        }
        std::abort();
    });
    // The work threads need little stack; the default of 8 MiB each would take the room of
    // the tables under a memory limit, and every thread started would make the game fail.
    pthread_attr_t Threads;
    if (pthread_attr_init(&Threads) == 0) {
        pthread_attr_setstacksize(&Threads, size_t{256} << 10);
        pthread_setattr_default_np(&Threads);
        pthread_attr_destroy(&Threads);
    }
    std::string Text;
    try {
        Text = Run(argc, argv);
    } catch (const TUsageError& Error) {
        std::cerr << "vantrel-odds: " << Error.Message << "\nTry 'vantrel-odds --help'.\n";
        return 2;
    } catch (const std::bad_alloc&) {
        OutOfMemory();
    }
    if (!WriteOut(Text)) {
        std::cerr << "vantrel-odds: cannot write the output: " << std::strerror(errno) << "\n";
        return 1;
    }
    return 0;
}
