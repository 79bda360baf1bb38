#include "analysis.h"
#include "notation.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// The suits' picture numbers come from the card model, so the help cannot drift from them.
std::string UsageText() {
    std::string Suits;
    for (int32_t s = 0; s < 4; ++s) {
        Suits += "    " + std::to_string(s) + ": " + PictureFileName(CardNumber(TCard{s, 14})) +
                 " (ace) to " + PictureFileName(CardNumber(TCard{s, 13})) + " (king)\n";
    }
    return R"(Usage:
  vantrel-odds hand "J0 J1 42 93 K3" [--seen "CARDS"] [--packs 1|2] [--rules game|standard]
  vantrel-odds table "HAND" "HAND" ... [--packs 1|2] [--rules game|standard]
  vantrel-odds game [--packs 1|2] [--rules game|standard] [--threads N]
  vantrel-odds census [--packs 1|2] [--rules game|standard]
  vantrel-odds --help | --version

Exact expected returns of Vantrel's draw poker, per unit bet (a win includes the stake).

  hand     every distinct hold of five dealt cards, best first, drawing from the rest of
           the deck: the packs without the hand and without the cards given to --seen
  table    up to five hands dealt from one deck, each as one argument: for each hand its
           best hold with the other hands seen and, when a fresh deck suggests another
           hold, that hold, what it returns here and how much less that is
  game     the whole game under optimal play: final categories, their share, the return
  census   every possible 5-card deal by category

Cards: a rank 2-9, T, J, Q, K or A (lower case too), then a suit number 0-3: "A3", "t0".
The suit numbers are those of the game's card pictures, numbered 100 + 13 * suit + value
with the ace as 1; the pictures of each suit number are
)" + Suits +
           R"(
  --packs 1|2          one pack of 52 cards (default) or two packs, 104 cards
  --rules game|standard
                       game (default): this game's rules, the suited A-2-3-4-5 is a flush;
                       standard: it is a straight flush, as on most machines
  --seen "CARDS"       (hand) cards known not to be in the rest of the deck: the other
                       hands of the round and, for a player who keeps count, every card
                       drawn since the last shuffle; may be given more than once
  --threads N          (game) threads to use, 1 to 1024; default: one per processor
  -h, --help           this text
  --version            the version

Assumptions: the rest of the deck is well mixed, and no reshuffle happens in the middle of
the draw. The replacements drawn for the hands before this one are not known when its
holds are chosen, so they change nothing and the returns stay exact.

Exit status: 0 on success, 1 when the output cannot be written, 2 on a usage error.
)";
}

struct TOptions {
    std::string Command;
    std::vector<std::string> Words;
    std::vector<std::string> Seen;
    int32_t Packs = 1;
    TRules Rules = TRules::Game;
    int32_t Threads = 0; // 0: one per processor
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

std::string ToString(TUInt128 Value) {
    std::string Text;
    do {
        Text.insert(Text.begin(), static_cast<char>('0' + static_cast<int>(Value % 10)));
        Value /= 10;
    } while (Value != 0);
    return Text;
}

TUInt128 Gcd(TUInt128 A, TUInt128 B) {
    while (B != 0) {
        A %= B;
        std::swap(A, B);
    }
    return A;
}

std::string Fraction(TUInt128 Numerator, TUInt128 Denominator) {
    const TUInt128 Divisor = Gcd(Numerator, Denominator);
    if (Divisor == 0) {
        return "0";
    }
    if (Denominator / Divisor == 1) {
        return ToString(Numerator / Divisor);
    }
    return ToString(Numerator / Divisor) + "/" + ToString(Denominator / Divisor);
}

// Numerator / Denominator rounded half up to Places decimals, without floating point.
std::string Decimal(TUInt128 Numerator, TUInt128 Denominator, int Places) {
    TUInt128 Power = 1;
    for (int i = 0; i < Places; ++i) {
        Power *= 10;
    }
    const TUInt128 Scaled = (Numerator * Power * 2 + Denominator) / (Denominator * 2);
    std::string Fractional = ToString(Scaled % Power);
    Fractional.insert(0, static_cast<size_t>(Places) - Fractional.size(), '0');
    return ToString(Scaled / Power) + (Places > 0 ? "." + Fractional : "");
}

std::string Pad(std::string Text, size_t Width, bool Right = false) {
    if (Text.size() < Width) {
        Text.insert(Right ? 0 : Text.size(), Width - Text.size(), ' ');
    }
    return Text;
}

std::string Setting(const TOptions& Options) {
    return std::string(Options.Packs == 1 ? "one pack" : "two packs") + ", " +
           (Options.Rules == TRules::Game ? "game rules" : "standard rules");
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
        if (Arg == "--packs" || Arg == "--rules" || Arg == "--seen" || Arg == "--threads") {
            if (!Value) {
                if (i + 1 == argc) {
                    throw TUsageError{Arg + " needs a value"};
                }
                Value = argv[++i];
            }
            if (Arg == "--packs" && (*Value == "1" || *Value == "2")) {
                Options.Packs = *Value == "1" ? 1 : 2;
            } else if (Arg == "--rules" && (*Value == "game" || *Value == "standard")) {
                Options.Rules = *Value == "game" ? TRules::Game : TRules::Standard;
            } else if (Arg == "--seen" && !Value->empty()) {
                Options.Seen.push_back(*Value);
            } else if (Arg == "--threads" && !Value->empty() && Value->size() <= 4 &&
                       Value->find_first_not_of("0123456789") == std::string::npos &&
                       std::stoi(*Value) >= 1 && std::stoi(*Value) <= 1024) {
                Options.Threads = std::stoi(*Value);
            } else {
                throw TUsageError{"bad value '" + Shown(*Value) + "' for " + Arg};
            }
        } else if (Arg.rfind("-", 0) == 0 && Arg.size() > 1) {
            throw TUsageError{"unknown option '" + Shown(Arg) + "'"};
        } else if (Options.Command.empty()) {
            Options.Command = Arg;
        } else {
            Options.Words.push_back(Arg);
        }
    }
    const std::string& Command = Options.Command;
    if (Command != "hand" && Command != "table" && Command != "game" && Command != "census") {
        throw TUsageError{Command.empty() ? "no command given"
                                          : "unknown command '" + Shown(Command) + "'"};
    }
    if ((Command == "game" || Command == "census") && !Options.Words.empty()) {
        throw TUsageError{"unexpected argument '" + Shown(Options.Words[0]) + "'"};
    }
    if (!Options.Seen.empty() && Command != "hand") {
        throw TUsageError{"--seen is for the hand command"};
    }
    if (Options.Threads != 0 && Command != "game") {
        throw TUsageError{"--threads is for the game command"};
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

// Takes the cards out of the pool; a card it no longer holds is a usage error.
void TakeOut(TPool& Pool, const std::vector<TCard>& Cards, int32_t Packs, const char* Verb) {
    for (const TCard& Card : Cards) {
        int32_t& Left = Pool[static_cast<size_t>(CardType(Card))];
        --Left;
        if (Left < 0) {
            const std::string Name = CardText(Card);
            const int32_t Times = Packs - Left;
            throw TUsageError{Packs == 1 ? Name + " is " + Verb +
                                               " twice, but one pack holds it once (--packs 2)"
                                         : Name + " is " + Verb + " " + std::to_string(Times) +
                                               " times, but two packs hold it twice"};
        }
    }
}

std::string CardsText(const TDeal& Deal, uint32_t Mask) {
    std::string Text;
    for (size_t i = 0; i < 5; ++i) {
        if ((Mask >> i) & 1) {
            Text += (Text.empty() ? "" : " ") + CardText(TypeCard(Deal[i]));
        }
    }
    return Text.empty() ? "(none)" : Text;
}

// The cards kept, whichever copy: two holds with equal keys are one hold.
std::vector<int32_t> HoldKey(const TDeal& Deal, uint32_t Mask) {
    std::vector<int32_t> Key;
    for (size_t i = 0; i < 5; ++i) {
        if ((Mask >> i) & 1) {
            Key.push_back(Deal[i]);
        }
    }
    std::sort(Key.begin(), Key.end());
    return Key;
}

std::string Return(const THold& Hold) {
    return Decimal(static_cast<TUInt128>(Hold.PaySum), static_cast<TUInt128>(Hold.Draws), 6);
}

std::string Exact(const THold& Hold) {
    return Fraction(static_cast<TUInt128>(Hold.PaySum), static_cast<TUInt128>(Hold.Draws));
}

void RunHand(const TOptions& Options, std::ostream& Out) {
    const std::vector<TCard> Cards = ParseCardWords(Options.Words);
    const std::vector<TCard> Seen = ParseCardWords(Options.Seen);
    const TDeal Deal = DealOf(Cards, "");
    TPool Pool = FullPool(Options.Packs);
    std::vector<TCard> All = Cards;
    All.insert(All.end(), Seen.begin(), Seen.end());
    TakeOut(Pool, All, Options.Packs, Seen.empty() ? "dealt" : "dealt or seen");
    const int32_t Left = PoolSize(Pool);
    if (Left < 5) {
        throw TUsageError{"the hand and the seen cards leave " + std::to_string(Left) +
                          " cards to draw from, fewer than five"};
    }
    // The pool the hand was dealt from holds the hand.
    for (const TCard& Card : Cards) {
        ++Pool[static_cast<size_t>(CardType(Card))];
    }
    const auto Holds = AnalyzeDeal(Deal, Pool, TCategoryLookup(Options.Rules));
    const std::string SeenText = Seen.empty()
                                     ? ""
                                     : "; " + std::to_string(Seen.size()) +
                                           (Seen.size() == 1 ? " card" : " cards") + " seen";
    Out << "Deal " << CardsText(Deal, 31) << " (" << Setting(Options) << SeenText
        << "; drawing from " << Left << " cards)\n\n";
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
}

void RunTable(const TOptions& Options, std::ostream& Out) {
    const size_t Count = Options.Words.size();
    if (Count == 0) {
        throw TUsageError{"table needs the hands, one argument each"};
    }
    if (Count > 5) {
        throw TUsageError{"a table has at most five hands, not " + std::to_string(Count)};
    }
    std::vector<std::vector<TCard>> Hands;
    std::vector<TDeal> Deals;
    TPool Rest = FullPool(Options.Packs);
    for (size_t h = 0; h < Count; ++h) {
        Hands.push_back(ParseCardWords({Options.Words[h]}));
        Deals.push_back(DealOf(Hands[h], "hand " + std::to_string(h + 1) + ": "));
        TakeOut(Rest, Hands[h], Options.Packs, "dealt");
    }
    const TCategoryLookup Lookup(Options.Rules);
    const TPool Fresh = FullPool(Options.Packs);
    Out << "Table of " << Count << (Count == 1 ? " hand" : " hands") << " (" << Setting(Options)
        << "; each hand draws from the " << PoolSize(Rest) << " cards no hand holds)\n"
        << "Each hand's best hold with the other hands seen; below it, when a fresh deck\n"
        << "suggests another hold, that hold, its return here and how much less it is.\n\n";
    Out << Pad("Hand", 6) << Pad("Dealt", 16) << Pad("Hold", 16) << Pad("Expected return", 18, true)
        << "  Exact\n";
    // The hands are independent: one thread each.
    std::vector<std::array<THold, 32>> Seen(Count);
    std::vector<uint32_t> FreshMasks(Count);
    std::vector<std::thread> Workers;
    for (size_t h = 0; h < Count; ++h) {
        Workers.emplace_back([&, h] {
            TPool Pool = Rest;
            for (const TCard& Card : Hands[h]) {
                ++Pool[static_cast<size_t>(CardType(Card))];
            }
            Seen[h] = AnalyzeDeal(Deals[h], Pool, Lookup);
            FreshMasks[h] = AnalyzeDeal(Deals[h], Fresh, Lookup)[0].Mask;
        });
    }
    for (std::thread& Worker : Workers) {
        Worker.join();
    }
    for (size_t h = 0; h < Count; ++h) {
        const auto& Holds = Seen[h];
        const THold& Best = Holds[0];
        const uint32_t FreshMask = FreshMasks[h];
        Out << Pad(std::to_string(h + 1), 6) << Pad(CardsText(Deals[h], 31), 16)
            << Pad(CardsText(Deals[h], Best.Mask), 16) << Pad(Return(Best), 18, true) << "  "
            << Exact(Best) << "\n";
        if (HoldKey(Deals[h], FreshMask) != HoldKey(Deals[h], Best.Mask)) {
            const THold& Other = *std::find_if(Holds.begin(), Holds.end(),
                                               [&](const THold& H) { return H.Mask == FreshMask; });
            // Best - Other = (B.PaySum * O.Draws - O.PaySum * B.Draws) / (B.Draws * O.Draws).
            __extension__ using TInt128 = __int128;
            const TInt128 Numerator =
                TInt128(Best.PaySum) * Other.Draws - TInt128(Other.PaySum) * Best.Draws;
            const auto Denominator = static_cast<TUInt128>(TInt128(Best.Draws) * Other.Draws);
            Out << Pad("", 6) << Pad("fresh deck:", 16) << Pad(CardsText(Deals[h], FreshMask), 16)
                << Pad(Return(Other), 18, true) << "  " << Exact(Other) << "  ("
                << Decimal(static_cast<TUInt128>(Numerator), Denominator, 6) << " less)\n";
        }
    }
}

// Draws the bar only once a run has taken a second, so quick runs stay quiet.
class TProgressBar {
public:
    void operator()(uint64_t Done, uint64_t Total) {
        const auto Elapsed = std::chrono::steady_clock::now() - FStart;
        if (Elapsed < std::chrono::seconds(1) && !FShown) {
            return;
        }
        FShown = true;
        const uint64_t Width = 40;
        const uint64_t Filled = Done * Width / Total;
        std::fprintf(stderr, "\r[%s%s] %3u%%", std::string(Filled, '#').c_str(),
                     std::string(Width - Filled, '.').c_str(),
                     static_cast<unsigned>(Done * 100 / Total));
        if (Done == Total) {
            std::fputc('\n', stderr);
        }
        std::fflush(stderr);
    }

private:
    std::chrono::steady_clock::time_point FStart = std::chrono::steady_clock::now();
    bool FShown = false;
};

void RunGame(const TOptions& Options, std::ostream& Out) {
    TProgressBar Bar; // the clock starts before the table is built
    const int32_t Threads =
        Options.Threads != 0
            ? Options.Threads
            : std::max(1, static_cast<int32_t>(std::thread::hardware_concurrency()));
    const TOddsTable Table(Options.Packs, Options.Rules, Threads);
    const TGameResult Game =
        Table.Game([&Bar](uint64_t Done, uint64_t Total) { Bar(Done, Total); });
    const TUInt128 All = static_cast<TUInt128>(Game.Deals) * static_cast<uint64_t>(Game.Scale);
    TUInt128 Returned = 0;
    Out << "Whole game under optimal play (" << Setting(Options) << ")\n"
        << Game.Deals << " deals in " << Game.Classes
        << " classes up to a renaming of suits; each deal's draws weighted to " << Game.Scale
        << "\n\n";
    Out << Pad("Category", 17) << Pad("Weighted count", 22, true) << Pad("Probability", 14, true)
        << Pad("Pay", 6, true) << Pad("Return share", 14, true) << "\n";
    for (int32_t c = CategoryCount - 1; c >= 0; --c) {
        const TUInt128 Count = Game.Finals[static_cast<size_t>(c)];
        const auto Pay = static_cast<uint32_t>(CategoryPay(c));
        Returned += Count * Pay;
        Out << Pad(std::string(CategoryName(c)), 17) << Pad(ToString(Count), 22, true)
            << Pad(Decimal(Count, All, 10), 14, true) << Pad(std::to_string(Pay), 6, true)
            << Pad(Decimal(Count * Pay, All, 10), 14, true) << "\n";
    }
    Out << Pad("Total", 17) << Pad(ToString(All), 22, true) << "\n\n"
        << "Return: " << Decimal(Returned * 100, All, 4) << "% = " << Fraction(Returned, All)
        << " = " << Decimal(Returned, All, 10) << "\n";
}

void RunCensus(const TOptions& Options, std::ostream& Out) {
    const TCounts Counts = Census(Options.Packs, Options.Rules);
    const TUInt128 All = static_cast<TUInt128>(Choose(52 * Options.Packs, 5));
    Out << "Every 5-card deal (" << Setting(Options) << ")\n\n"
        << Pad("Category", 17) << Pad("Deals", 12, true) << Pad("Probability", 14, true) << "\n";
    for (int32_t c = CategoryCount - 1; c >= 0; --c) {
        const auto Count = static_cast<TUInt128>(Counts[static_cast<size_t>(c)]);
        Out << Pad(std::string(CategoryName(c)), 17) << Pad(ToString(Count), 12, true)
            << Pad(Decimal(Count, All, 10), 14, true) << "\n";
    }
    Out << Pad("Total", 17) << Pad(ToString(All), 12, true) << "\n";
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
    } else {
        RunCensus(Options, Out);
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

} // namespace

int main(int argc, char** argv) {
    // A closed pipe is then a failed write, reported as one, not a silent death.
    std::signal(SIGPIPE, SIG_IGN);
    std::string Text;
    try {
        Text = Run(argc, argv);
    } catch (const TUsageError& Error) {
        std::cerr << "vantrel-odds: " << Error.Message << "\nTry 'vantrel-odds --help'.\n";
        return 2;
    }
    if (!WriteOut(Text)) {
        std::cerr << "vantrel-odds: cannot write the output: " << std::strerror(errno) << "\n";
        return 1;
    }
    return 0;
}
