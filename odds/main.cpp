#include "analysis.h"
#include "notation.h"

#include <chrono>
#include <cstdio>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

const char* const Usage = R"(Usage:
  vantrel-odds hand "J0 J1 42 93 K3" [--packs 1|2] [--rules game|standard]
  vantrel-odds game [--packs 1|2] [--rules game|standard]
  vantrel-odds census [--packs 1|2] [--rules game|standard]

Exact expected returns of Vantrel's draw poker, per unit bet (a win includes the stake).

  hand     every hold of five dealt cards, best first, drawing from the rest of a fresh deck
  game     the whole game under optimal play: final categories, their share, the return
  census   every possible 5-card deal by category

Cards: rank 2-9, T, J, Q, K, A, then the suit number 0-3.
  --packs 1|2          one pack of 52 cards (default) or two packs, 104 cards
  --rules game|standard
                       game (default): this game's rules, the suited A-2-3-4-5 is a flush;
                       standard: it is a straight flush, as on most machines
  -h, --help           this text
)";

struct TOptions {
    std::string Command;
    std::vector<std::string> Words;
    int32_t Packs = 1;
    TRules Rules = TRules::Game;
};

struct TUsageError {
    std::string Message;
};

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
        std::optional<std::string> Value;
        if (const size_t Eq = Arg.find('='); Arg.rfind("--", 0) == 0 && Eq != std::string::npos) {
            Value = Arg.substr(Eq + 1);
            Arg.resize(Eq);
        }
        if (Arg == "--packs" || Arg == "--rules") {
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
            } else {
                throw TUsageError{"bad value '" + *Value + "' for " + Arg};
            }
        } else if (Arg.rfind("-", 0) == 0 && Arg.size() > 1) {
            throw TUsageError{"unknown option '" + Arg + "'"};
        } else if (Options.Command.empty()) {
            Options.Command = Arg;
        } else {
            Options.Words.push_back(Arg);
        }
    }
    if (Options.Command != "hand" && Options.Command != "game" && Options.Command != "census") {
        throw TUsageError{Options.Command.empty() ? "no command given"
                                                  : "unknown command '" + Options.Command + "'"};
    }
    if (Options.Command != "hand" && !Options.Words.empty()) {
        throw TUsageError{"unexpected argument '" + Options.Words[0] + "'"};
    }
    return Options;
}

TDeal ParseDeal(const TOptions& Options) {
    std::vector<std::string> Words;
    for (const std::string& Arg : Options.Words) {
        std::istringstream Stream(Arg);
        for (std::string Word; Stream >> Word;) {
            Words.push_back(Word);
        }
    }
    std::vector<TCard> Cards;
    for (const std::string& Word : Words) {
        const auto Card = ParseCard(Word);
        if (Card) {
            Cards.push_back(*Card);
        } else if (Word.size() != 2) {
            throw TUsageError{"'" + Word + "' is no card: a rank then a suit number, as in A3"};
        } else if (!ParseCard(std::string{Word[0], '0'})) {
            throw TUsageError{"'" + Word + "' has an unknown rank (2-9, T, J, Q, K or A)"};
        } else {
            throw TUsageError{"'" + Word + "' has an unknown suit (0 to 3)"};
        }
    }
    if (Cards.size() != 5) {
        throw TUsageError{"a hand is five cards, not " + std::to_string(Cards.size())};
    }
    std::map<int32_t, int32_t> Copies;
    TDeal Deal{};
    for (size_t i = 0; i < 5; ++i) {
        Deal[i] = CardType(Cards[i]);
        const int32_t Seen = ++Copies[Deal[i]];
        const std::string Name = CardText(Cards[i]);
        if (Seen > Options.Packs) {
            throw TUsageError{Options.Packs == 1
                                  ? Name + " is dealt twice, but one pack holds it once (--packs 2)"
                                  : Name + " is dealt " + std::to_string(Seen) +
                                        " times, but two packs hold it twice"};
        }
    }
    return Deal;
}

void RunHand(const TOptions& Options) {
    const TDeal Deal = ParseDeal(Options);
    const auto Holds = AnalyzeDeal(Deal, Options.Packs, Options.Rules);
    std::string DealText;
    for (const int32_t Type : Deal) {
        DealText += (DealText.empty() ? "" : " ") + CardText(TypeCard(Type));
    }
    std::cout << "Deal " << DealText << " (" << Setting(Options) << "; drawing from "
              << CardsLeft(Options.Packs) << " cards)\n\n";
    std::cout << Pad("Hold", 16) << Pad("Expected return", 18, true) << "  Exact\n";
    for (const THold& Hold : Holds) {
        std::string Kept;
        for (size_t i = 0; i < 5; ++i) {
            if ((Hold.Mask >> i) & 1) {
                Kept += (Kept.empty() ? "" : " ") + CardText(TypeCard(Deal[i]));
            }
        }
        const auto PaySum = static_cast<TUInt128>(Hold.PaySum);
        const auto Draws = static_cast<TUInt128>(Hold.Draws);
        std::cout << Pad(Kept.empty() ? "(none)" : Kept, 16)
                  << Pad(Decimal(PaySum, Draws, 6), 18, true) << "  " << Fraction(PaySum, Draws)
                  << "\n";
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

void RunGame(const TOptions& Options) {
    TProgressBar Bar; // the clock starts before the table is built
    const TOddsTable Table(Options.Packs, Options.Rules);
    const TGameResult Game =
        Table.Game([&Bar](uint64_t Done, uint64_t Total) { Bar(Done, Total); });
    const TUInt128 All = static_cast<TUInt128>(Game.Deals) * static_cast<uint64_t>(Game.Scale);
    TUInt128 Returned = 0;
    std::cout << "Whole game under optimal play (" << Setting(Options) << ")\n"
              << Game.Deals << " deals in " << Game.Classes
              << " classes up to a renaming of suits; each deal's draws weighted to " << Game.Scale
              << "\n\n";
    std::cout << Pad("Category", 17) << Pad("Weighted count", 22, true)
              << Pad("Probability", 14, true) << Pad("Pay", 6, true)
              << Pad("Return share", 14, true) << "\n";
    for (int32_t c = CategoryCount - 1; c >= 0; --c) {
        const TUInt128 Count = Game.Finals[static_cast<size_t>(c)];
        const auto Pay = static_cast<uint32_t>(CategoryPay(c));
        Returned += Count * Pay;
        std::cout << Pad(std::string(CategoryName(c)), 17) << Pad(ToString(Count), 22, true)
                  << Pad(Decimal(Count, All, 10), 14, true) << Pad(std::to_string(Pay), 6, true)
                  << Pad(Decimal(Count * Pay, All, 10), 14, true) << "\n";
    }
    std::cout << Pad("Total", 17) << Pad(ToString(All), 22, true) << "\n\n"
              << "Return: " << Decimal(Returned * 100, All, 4) << "% = " << Fraction(Returned, All)
              << " = " << Decimal(Returned, All, 10) << "\n";
}

void RunCensus(const TOptions& Options) {
    const TCounts Counts = Census(Options.Packs, Options.Rules);
    const TUInt128 All = static_cast<TUInt128>(Choose(52 * Options.Packs, 5));
    std::cout << "Every 5-card deal (" << Setting(Options) << ")\n\n"
              << Pad("Category", 17) << Pad("Deals", 12, true) << Pad("Probability", 14, true)
              << "\n";
    for (int32_t c = CategoryCount - 1; c >= 0; --c) {
        const auto Count = static_cast<TUInt128>(Counts[static_cast<size_t>(c)]);
        std::cout << Pad(std::string(CategoryName(c)), 17) << Pad(ToString(Count), 12, true)
                  << Pad(Decimal(Count, All, 10), 14, true) << "\n";
    }
    std::cout << Pad("Total", 17) << Pad(ToString(All), 12, true) << "\n";
}

} // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "-h" || std::string(argv[i]) == "--help") {
            std::cout << Usage;
            return 0;
        }
    }
    try {
        const TOptions Options = ParseOptions(argc, argv);
        if (Options.Command == "hand") {
            RunHand(Options);
        } else if (Options.Command == "game") {
            RunGame(Options);
        } else {
            RunCensus(Options);
        }
    } catch (const TUsageError& Error) {
        std::cerr << "vantrel-odds: " << Error.Message << "\nTry 'vantrel-odds --help'.\n";
        return 2;
    }
    return 0;
}
